/*
 * Holds written bytes in one buffer and hands them to the wrapped stream in batches through
 * flushBuffer, which flush, close and overflowing writes call.
 */
#include "encengine/steganography/BufferedOutputStream.h"

#include <algorithm>

#include "encengine/foundation/Exceptions.h"

namespace encengine {

// A size of 0 still gets a one-byte buffer, so write(int) always has room after a flush.
BufferedOutputStream::BufferedOutputStream(OutputStream& out, std::size_t size)
    : out(out), buffer(std::max<std::size_t>(size, 1)) {}

void BufferedOutputStream::flushBuffer() {
    if (count == 0) return;
    const int n = static_cast<int>(count);
    count = 0;  // the bytes are handed over (or lost with the failure) either way
    out.write(buffer, 0, n);
}

void BufferedOutputStream::write(const ByteArray& b, int off, int len) {
    checkRange(b, off, len);
    // A block at least as large as the buffer skips it: earlier bytes go first, keeping order.
    if (static_cast<std::size_t>(len) >= buffer.size()) {
        flushBuffer();
        out.write(b, off, len);
        return;
    }
    if (static_cast<std::size_t>(len) > buffer.size() - count) flushBuffer();
    std::copy(b.begin() + off, b.begin() + off + len,
              buffer.begin() + static_cast<std::ptrdiff_t>(count));
    count += static_cast<std::size_t>(len);
}

void BufferedOutputStream::flush() {
    flushBuffer();
    out.flush();
}

void BufferedOutputStream::close() {
    try {
        flush();
    } catch (const Exception&) {
        out.close();
        throw;
    }
    out.close();
}

}  // namespace encengine
