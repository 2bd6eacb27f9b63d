// The stream form shared by the text codecs: bytes in, encoded or decoded bytes out.
#pragma once

#include <string>

#include "encengine/foundation/OutputStream.h"
#include "encengine/foundation/Types.h"

namespace encengine {

class Encoder {
public:
    virtual ~Encoder() = default;
    // Writes the encoded form of data[off, off + length) to out; returns the characters written.
    virtual int encode(const ByteArray& data, int off, int length, OutputStream& out) const = 0;
    // Writes the bytes that data[off, off + length) stands for to out; returns how many.
    virtual int decode(const ByteArray& data, int off, int length, OutputStream& out) const = 0;
    // The same for a text.
    virtual int decode(const std::u16string& data, OutputStream& out) const = 0;
};

}  // namespace encengine
