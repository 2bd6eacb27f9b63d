// A buffer in front of another output stream, for the encoder's byte-at-a-time writes.
#pragma once

#include <cstdint>
#include <vector>

#include "encengine/foundation/OutputStream.h"

namespace encengine {

class BufferedOutputStream final : public OutputStream {
public:
    explicit BufferedOutputStream(OutputStream& out, std::size_t size = 64 * 1024);

    void write(int b) override {
        if (count == buffer.size()) flushBuffer();
        buffer[count++] = static_cast<std::int8_t>(b);
    }
    void write(const ByteArray& b, int off, int len) override;
    using OutputStream::write;
    // Passes the buffered bytes on and flushes the wrapped stream.
    void flush() override;
    // Flushes, then closes the wrapped stream; that close runs even when the flush failed.
    void close() override;

private:
    void flushBuffer();

    OutputStream& out;
    ByteArray buffer;
    std::size_t count = 0;
};

}  // namespace encengine
