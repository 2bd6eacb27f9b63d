// Reads a byte array front to back; the JPEG decoder's view of a whole file held in memory.
#pragma once

#include <cstdint>

#include "encengine/foundation/Types.h"

namespace encengine {

class ByteArrayInputStream {
public:
    explicit ByteArrayInputStream(ByteArray data) : data(std::move(data)) {}

    // The next byte as 0 ... 255, or -1 at the end of the data.
    int read() noexcept {
        if (pos >= data.size()) return -1;
        return u8(data[pos++]);
    }
    // The bytes not yet read (available() of them), for a reader that takes several at once
    // and then skips them.
    const std::uint8_t* next() const noexcept {
        return reinterpret_cast<const std::uint8_t*>(data.data()) + pos;
    }
    // Passes over n <= available() bytes.
    void skip(std::size_t n) noexcept { pos += n; }
    // Bytes not yet read.
    std::int64_t available() const noexcept { return static_cast<std::int64_t>(data.size() - pos); }
    std::size_t position() const noexcept { return pos; }
    // Moves to an absolute position; raises IndexError past the end of the data.
    void seek(std::size_t position);
    // Drops the data; reads return -1 afterwards.
    void close() noexcept;

private:
    ByteArray data;
    std::size_t pos = 0;
};

}  // namespace encengine
