/*
 * Converts bytes to and from hexadecimal text and integers to and from little-endian bytes for the
 * Argon2 code. Encoding and packing are handed to Blake2b's hex helper and to Pack.
 */
#include "encengine/kdfalt/Util.h"

#include "encengine/foundation/Pack.h"
#include "encengine/kdfalt/Blake2b.h"

namespace encengine::argon2 {

namespace {

int digit(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string Util::bytesToHexString(const ByteArray& bytes) {
    return Blake2b::Engine::LittleEndian::toHexStr(bytes);
}

ByteArray Util::hexStringToByteArray(const std::string& text) {
    // An odd length gets one extra byte whose second digit is missing. For "abc", size 2 is
    // allocated, and at i = 1 index 3 is checked against length 3 and refused.
    ByteArray bytes((text.size() + 1) / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        checkIndex(text.size(), static_cast<std::int64_t>(2 * i + 1));
        // A non-digit gives −1 here; for example, "g0" yields 16 × (−1) + 0 = −16.
        bytes[i] = static_cast<std::int8_t>(16 * digit(text[2 * i]) + digit(text[2 * i + 1]));
    }
    return bytes;
}

std::int64_t Util::littleEndianBytesToLong(const ByteArray& bytes) {
    return Pack::littleEndianToLong(bytes, 0);
}

ByteArray Util::intToLittleEndianBytes(std::int32_t a) {
    return Pack::intToLittleEndian(a);
}

ByteArray Util::longToLittleEndianBytes(std::int64_t a) {
    return Pack::longToLittleEndian(a);
}

}  // namespace encengine::argon2
