#include "encengine/kdfalt/FillBlock.h"

#include "encengine/kdfalt/Functions.h"

namespace encengine::argon2 {

void FillBlock::fillBlock(const Block& X, const Block& Y, Block& current, bool withXor) {
    // Two scratch blocks on the stack: R = X ^ Y and Z = P applied to the rows, then the columns, of R.
    Block R = X;
    R.xorWith(Y);
    Block Z = R;
    for (int i = 0; i < 8; ++i) {
        const int r = 16 * i;
        Functions::roundFunction(Z, r, r + 1, r + 2, r + 3, r + 4, r + 5, r + 6, r + 7, r + 8, r + 9, r + 10,
                                 r + 11, r + 12, r + 13, r + 14, r + 15);
    }
    for (int i = 0; i < 8; ++i) {
        const int c = 2 * i;
        Functions::roundFunction(Z, c, c + 1, c + 16, c + 17, c + 32, c + 33, c + 48, c + 49, c + 64, c + 65,
                                 c + 80, c + 81, c + 96, c + 97, c + 112, c + 113);
    }
    if (withXor) {
        current.xorBlocks(R, Z, current);
    } else {
        current.xorBlocks(R, Z);
    }
}

}  // namespace encengine::argon2
