// Collects single output bytes in a small buffer and hands them to an OutputStream in chunks,
// so that a codec pays one virtual call per few thousand bytes instead of one per byte.
#pragma once

#include "encengine/foundation/OutputStream.h"
#include "encengine/foundation/Types.h"

namespace encengine {

class ChunkedWriter final {
public:
    explicit ChunkedWriter(OutputStream& out) : out(out), buffer(kChunk) {}
    ChunkedWriter(const ChunkedWriter&) = delete;
    ChunkedWriter& operator=(const ChunkedWriter&) = delete;

    void put(int b) {
        if (used == kChunk) flush();
        buffer[used++] = static_cast<std::int8_t>(b);
    }
    // Hands over what is buffered; call it before returning and before raising a failure, so
    // the stream holds everything produced up to that point.
    void flush() {
        if (used != 0) out.write(buffer, 0, used);
        used = 0;
    }

private:
    static constexpr int kChunk = 4096;
    OutputStream& out;
    ByteArray buffer;
    int used = 0;
};

}  // namespace encengine
