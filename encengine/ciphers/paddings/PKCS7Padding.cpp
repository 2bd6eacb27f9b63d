/*
 * Fills the pad with copies of its length. On removal it checks that the last byte is a length
 * from 1 to the block size and that that many trailing bytes equal it.
 */
#include "encengine/ciphers/paddings/PKCS7Padding.h"

#include <algorithm>

#include "encengine/foundation/Exceptions.h"

namespace encengine {

int PKCS7Padding::addPadding(ByteArray& in, int inOff) {
    checkIndex(in.size(), inOff);
    // E.g. data ending at inOff 13 of a 16-byte block gives three bytes of 3.
    const int code = static_cast<int>(in.size()) - inOff;
    std::fill(in.begin() + inOff, in.end(), static_cast<std::int8_t>(code));
    return code;
}

int PKCS7Padding::padCount(const ByteArray& in) {
    const int length = static_cast<int>(in.size());
    if (length == 0) throw InvalidCipherTextException("pad block corrupted");
    // Read unsigned, so a last byte of 0xF0 gives 240 and is rejected in a 16-byte block.
    const int count = u8(in[static_cast<std::size_t>(length - 1)]);
    if (count == 0 || count > length) throw InvalidCipherTextException("pad block corrupted");
    // Every pad byte is looked at, so the time does not tell where a mismatch was.
    int diff = 0;
    for (int i = length - count; i < length; ++i)
        diff |= u8(in[static_cast<std::size_t>(i)]) ^ count;
    if (diff != 0) throw InvalidCipherTextException("pad block corrupted");
    return count;
}

}  // namespace encengine
