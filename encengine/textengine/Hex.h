// Lower-case hexadecimal text of bytes (see HexEncoder). Every failure is wrapped in
// EncoderException or DecoderException.
#pragma once

#include <string>

#include "encengine/foundation/OutputStream.h"
#include "encengine/foundation/Types.h"

namespace encengine {

class Hex final {
public:
    Hex() = delete;

    static std::u16string toHexString(const ByteArray& data);
    static std::u16string toHexString(const ByteArray& data, int off, int length);

    static ByteArray encode(const ByteArray& data);
    static ByteArray encode(const ByteArray& data, int off, int length);
    static int encode(const ByteArray& data, OutputStream& out);
    static int encode(const ByteArray& data, int off, int length, OutputStream& out);

    static ByteArray decode(const ByteArray& data);
    static ByteArray decode(const std::u16string& data);
    static int decode(const std::u16string& data, OutputStream& out);
};

}  // namespace encengine
