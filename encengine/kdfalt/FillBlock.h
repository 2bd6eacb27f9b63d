// The compression function G of Argon2 (RFC 9106, 3.5).
#pragma once

#include "encengine/kdfalt/Block.h"

namespace encengine::argon2 {

class FillBlock final {
public:
    FillBlock() = delete;

    // current = G(X, Y), or current ^= G(X, Y) when withXor. current may be X or Y: both are
    // read before it is written.
    static void fillBlock(const Block& X, const Block& Y, Block& current, bool withXor);
};

}  // namespace encengine::argon2
