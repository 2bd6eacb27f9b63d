/*
 * Converts a block between its 128 words and 1024 little-endian bytes, and renders those bytes as
 * hex for display.
 */
#include "encengine/kdfalt/Block.h"

#include "encengine/foundation/Pack.h"
#include "encengine/kdfalt/Util.h"

namespace encengine::argon2 {

void Block::fromBytes(const ByteArray& input) {
    checkRange(input, 0, Constants::ARGON2_BLOCK_SIZE);
    // Word i comes from bytes 8i to 8i + 7, so bytes past the first 1024 are ignored.
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = Pack::loadLE64(input.data() + 8 * i);
}

ByteArray Block::toBytes() const {
    ByteArray result(Constants::ARGON2_BLOCK_SIZE);
    for (std::size_t i = 0; i < v.size(); ++i)
        Pack::storeLE64(v[i], result.data() + 8 * i);
    return result;
}

std::string Block::toString() const {
    return Util::bytesToHexString(toBytes());
}

}  // namespace encengine::argon2
