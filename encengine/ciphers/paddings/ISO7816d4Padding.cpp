/*
 * Marks the end of the data with 0x80 followed by zeros, and finds that marker again by scanning
 * back from the end of the block.
 */
#include "encengine/ciphers/paddings/ISO7816d4Padding.h"

#include <algorithm>

#include "encengine/foundation/Exceptions.h"

namespace encengine {

int ISO7816d4Padding::addPadding(ByteArray& in, int inOff) {
    checkIndex(in.size(), inOff);
    in[static_cast<std::size_t>(inOff)] = static_cast<std::int8_t>(0x80);
    std::fill(in.begin() + inOff + 1, in.end(), std::int8_t{0});
    return static_cast<int>(in.size()) - inOff;
}

int ISO7816d4Padding::padCount(const ByteArray& in) {
    if (in.empty()) throw InvalidCipherTextException("pad block corrupted");
    // Skips trailing zeros, stopping at index 0. E.g. 0x80 at index 12 of 16 bytes gives 4, while
    // an all-zero block ends on a zero at index 0 and is rejected.
    std::size_t count = in.size() - 1;
    while (count > 0 && in[count] == 0)
        --count;
    if (in[count] != static_cast<std::int8_t>(0x80)) {
        throw InvalidCipherTextException("pad block corrupted");
    }
    return static_cast<int>(in.size() - count);
}

}  // namespace encengine
