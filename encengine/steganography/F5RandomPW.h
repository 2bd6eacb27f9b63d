// The F5 key stream: a digest-based generator over BLAKE2b-512, seeded once with the F5 key
// and read byte by byte through a 512-byte buffer. The embedder and the extractor must draw
// from it in the same order with the same arithmetic; stored steganograms depend on every
// detail, the signed bytes of getNextValue included.
#pragma once

#include <cstdint>

#include "encengine/foundation/DigestRandomGenerator.h"
#include "encengine/foundation/Types.h"

namespace encengine {

class F5RandomPW {
public:
    // Any key length, the empty key included.
    explicit F5RandomPW(const ByteArray& key);
    ~F5RandomPW();
    F5RandomPW(const F5RandomPW&) = delete;
    F5RandomPW& operator=(const F5RandomPW&) = delete;

    // The next stream byte as a signed value, -128 ... 127. Every byte of every refill is handed
    // out, so the stream is the generator's successive 64-byte states, nothing skipped.
    int getNextByte() {
        if (bufferCounter < 511) {
            ++bufferCounter;
        } else {
            drg.nextBytes(buffer);
            bufferCounter = 0;
        }
        return buffer[static_cast<std::size_t>(bufferCounter)];
    }

    // A value 0 ... max - 1 from the next four bytes; max must be at least 1.
    int getNextValue(int max) {
        if (bufferCounter <= 507) {  // all four bytes in the current refill
            const std::int8_t* b = buffer.data() + bufferCounter + 1;
            bufferCounter += 4;
            return valueOf(b[0], b[1], b[2], b[3], max);
        }
        const int b0 = getNextByte();
        const int b1 = getNextByte();
        const int b2 = getNextByte();
        return valueOf(b0, b1, b2, getNextByte(), max);
    }

    // The composition of getNextValue: the four signed bytes, widened with their signs, OR-ed
    // together at shifts 0, 8, 16 and 24 (so a negative byte sets every bit above it), then the
    // remainder of max, truncated toward zero and lifted into 0 ... max - 1.
    static int valueOf(int b0, int b1, int b2, int b3, int max) {
        const auto v = static_cast<std::int32_t>(static_cast<std::uint32_t>(b0) | (static_cast<std::uint32_t>(b1) << 8) |
                                                 (static_cast<std::uint32_t>(b2) << 16) |
                                                 (static_cast<std::uint32_t>(b3) << 24));
        int r = v % max;
        if (r < 0) r += max;
        return r;
    }

private:
    DigestRandomGenerator drg;
    ByteArray buffer;
    int bufferCounter = 512;
};

}  // namespace encengine
