// Hexadecimal text and little-endian integer conversions of the Argon2 implementation.
#pragma once

#include <string>

#include "encengine/foundation/Types.h"

namespace encengine::argon2 {

class Util final {
public:
    Util() = delete;

    // Lower-case, two digits per byte.
    static std::string bytesToHexString(const ByteArray& bytes);
    // Byte i from characters 2i and 2i + 1, digits of either case. A character that is no
    // hexadecimal digit counts as -1; an odd length raises IndexError at the missing digit.
    static ByteArray hexStringToByteArray(const std::string& text);
    // The first 8 bytes (IndexError when there are fewer).
    static std::int64_t littleEndianBytesToLong(const ByteArray& bytes);
    static ByteArray intToLittleEndianBytes(std::int32_t a);
    static ByteArray longToLittleEndianBytes(std::int64_t a);
    // The int's 32 bits as the low half of a long, the high half zero.
    static std::int64_t intToLong(std::int32_t x) noexcept {
        return static_cast<std::int64_t>(static_cast<std::uint32_t>(x));
    }
};

}  // namespace encengine::argon2
