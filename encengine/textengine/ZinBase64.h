// The base-64 form of current encrypted texts (see ZinBase64Encoder), as whole-array calls.
// The array forms wrap every failure in EncoderException or DecoderException; the stream forms
// pass the encoder's failures through.
#pragma once

#include <string>

#include "encengine/foundation/OutputStream.h"
#include "encengine/foundation/Types.h"

namespace encengine {

class ZinBase64 final {
public:
    ZinBase64() = delete;

    static ByteArray encode(const ByteArray& data);
    static int encode(const ByteArray& data, OutputStream& out);
    // Appends the characters to a text.
    static void encode(const ByteArray& data, std::u16string& out);
    // The number of characters of the encoding of `length` bytes.
    static std::size_t encodedLength(std::size_t length) noexcept;

    // ASCII bytes; a length that is not a multiple of four is padded with "." first, so white
    // space must be removed before the call.
    static ByteArray decode(const ByteArray& data);
    // The same, decoded in the array's own memory (room for the padding avoids moving it).
    static ByteArray decode(ByteArray&& data);
    static int decode(const ByteArray& data, OutputStream& out);
    // A text must already be a multiple of four characters with its "." padding.
    static ByteArray decode(const std::u16string& data);
    static int decode(const std::u16string& data, OutputStream& out);
};

}  // namespace encengine
