// The F5 key stream: a digest-based generator over BLAKE2b-512, seeded once with the F5 key
// and read byte by byte in 512-byte refills. The embedder and the extractor must draw from it
// in the same order with the same arithmetic; stored steganograms depend on every detail, the
// signed bytes of getNextValue included.
//
// The generator is a serial chain of digests, the costliest part of a steganogram, so a worker
// thread, started with the stream, computes the refills ahead of the reader (a few chunks, or
// as far as the reader has said it will certainly read). The bytes are the same as when each
// refill is made on demand: refill r is always the generator's r-th nextBytes of 512 bytes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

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

    // Lets the worker run ahead of the reader up to `bytes` from the start of the stream, when
    // that is further than its usual few chunks: for a reader that knows it will read at least
    // that much (the permutation of n coefficients reads 4 n bytes) but cannot start yet. Only
    // ever raises the bound, and never beyond 32 MiB ahead of the reader (about 120 ms of
    // stream, enough to cover the decoding of a large photograph). When memory runs short, the
    // worker stays within its few chunks.
    void produceAhead(std::int64_t bytes);

    // The next stream byte as a signed value, -128 ... 127. Every byte of every refill is handed
    // out, so the stream is the generator's successive 64-byte states, nothing skipped.
    int getNextByte() {
        if (bufferCounter < 511) {
            ++bufferCounter;
        } else {
            refill();
        }
        return buffer[bufferCounter];
    }

    // A value 0 ... max - 1 from the next four bytes; max must be at least 1.
    int getNextValue(int max) {
        if (bufferCounter <= 507) {  // all four bytes in the current refill
            const std::int8_t* b = buffer + bufferCounter + 1;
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
        const auto v = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(b0) | (static_cast<std::uint32_t>(b1) << 8) |
            (static_cast<std::uint32_t>(b2) << 16) | (static_cast<std::uint32_t>(b3) << 24));
        int r = v % max;
        if (r < 0) r += max;
        return r;
    }

private:
    static constexpr int kRefill = 512;
    // 128 KiB chunks: the reader of a whole permutation waits for the worker at most 190 times
    // for a 2560 x 1600 picture. Twelve of them (1.5 MiB, about 6 ms of stream) let the worker
    // run on while the permutation's array is first written, on fresh pages.
    static constexpr int kRefillsPerChunk = 256;
    static constexpr std::size_t kChunkBytes = static_cast<std::size_t>(kRefill) * kRefillsPerChunk;
    static constexpr int kChunks = 12;
    static constexpr std::uint64_t kMaxAheadChunks = 256;

    // Points buffer at the next refill, waiting for the worker when it is behind.
    void refill();
    void fillChunk(ByteArray& chunk);
    void produce();
    // A chunk buffer for the worker: a spare one, else a new one; empty when none can be had.
    ByteArray takeSpare(std::unique_lock<std::mutex>& guard);
    // Keeps a chunk the reader is done with for reuse, or wipes and frees it.
    void giveBack(ByteArray chunk);

    // The reader's fields and the generator (written by the worker) live on separate cache
    // lines, so that neither thread's writes slow the other down.
    alignas(64) const std::int8_t* buffer = nullptr;
    int bufferCounter = 511;  // so that the first request refills
    alignas(64) DigestRandomGenerator drg;

    // Chunks of refills, written by the worker and read in order: `ready` holds those made and
    // not yet read, `reading` the one the reader is in, `spare` buffers to reuse (at most
    // kChunks, made by the constructor, so that the usual look-ahead needs no allocation).
    // `produced` and `consumed` count chunks; `ahead` is the bound of produceAhead in chunks.
    ByteArray reading;
    int refillsLeft = 0;  // in the chunk being read
    bool holding = false;
    std::deque<ByteArray> ready;
    std::vector<ByteArray> spare;
    std::uint64_t produced = 0;
    std::uint64_t consumed = 0;
    std::uint64_t ahead = 0;
    bool memoryShort = false;  // a chunk beyond the usual look-ahead could not be allocated
    alignas(64) bool stopping = false;
    bool synchronous = false;  // no worker thread could be started
    std::exception_ptr failure;
    std::mutex lock;
    std::condition_variable changed;
    std::thread worker;
};

}  // namespace encengine
