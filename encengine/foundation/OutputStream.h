// A byte sink, and the in-memory one the engine writes encodings into.
#pragma once

#include "encengine/foundation/Types.h"

namespace encengine {

class OutputStream {
public:
    virtual ~OutputStream() = default;
    // Writes the low 8 bits of b.
    virtual void write(int b) = 0;
    virtual void write(const ByteArray& b, int off, int len);
    void write(const ByteArray& b) { write(b, 0, static_cast<int>(b.size())); }
    virtual void flush() {}
    virtual void close() {}
};

class ByteArrayOutputStream final : public OutputStream {
public:
    ByteArrayOutputStream() = default;
    explicit ByteArrayOutputStream(std::size_t capacity) { buffer.reserve(capacity); }

    void write(int b) override { buffer.push_back(static_cast<std::int8_t>(b)); }
    void write(const ByteArray& b, int off, int len) override;
    using OutputStream::write;

    ByteArray toByteArray() const { return buffer; }
    // Hands the bytes over without a copy; the stream is empty afterwards.
    ByteArray take() noexcept { return std::move(buffer); }
    int size() const noexcept { return static_cast<int>(buffer.size()); }
    void reset() noexcept { buffer.clear(); }

private:
    ByteArray buffer;
};

}  // namespace encengine
