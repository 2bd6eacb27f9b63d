// The decimal form of encrypted texts: the bytes, behind a marker byte 0x01 that keeps their
// leading zeros, read as one big-endian number and written in decimal. The conversion runs on
// GMP, whose divide-and-conquer radix conversion keeps long texts near-linear.
#pragma once

#include <string>
#include <string_view>

#include "encengine/foundation/Types.h"

namespace encengine {

class ZinBase10 final {
public:
    ZinBase10() = delete;

    static std::u16string encode(const ByteArray& data);
    // Reads an optionally signed decimal number (ASCII digits) and returns its minimal
    // two's-complement big-endian bytes without the first byte. A text that is no decimal
    // number raises NumberFormatError.
    static ByteArray decode(std::u16string_view text);

    static const ByteArray& marker();
};

}  // namespace encengine
