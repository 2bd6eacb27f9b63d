#include "encengine/steganography/F5RandomPW.h"

#include <system_error>

#include "encengine/foundation/Exceptions.h"
#include "encengine/steganography/Blake2bHash.h"

namespace encengine {

F5RandomPW::F5RandomPW(const ByteArray& key) : drg(Blake2bHash::Digest::newInstance()) {
    static_assert(alignof(F5RandomPW) == 64);
    // The key is the only seed: no time, counter or system randomness.
    drg.addSeedMaterial(key);
    for (ByteArray& chunk : chunks)
        chunk.resize(static_cast<std::size_t>(kRefill) * kRefillsPerChunk);
    // The worker starts at once, so that the first chunks are ready while the reader prepares.
    try {
        worker = std::thread(&F5RandomPW::produce, this);
    } catch (const std::system_error&) {
        synchronous = true;  // same bytes, made on demand
    }
}

F5RandomPW::~F5RandomPW() {
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    changed.notify_all();
    if (worker.joinable()) worker.join();
    for (ByteArray& chunk : chunks)
        secureWipe(chunk);
}

void F5RandomPW::fillChunk(ByteArray& chunk) {
    // Each refill is one nextBytes call of 512 bytes: a fresh state at its start, eight whole
    // states in all.
    for (int r = 0; r < kRefillsPerChunk; ++r)
        drg.nextBytes(chunk, r * kRefill, kRefill);
}

void F5RandomPW::produce() {
    for (;;) {
        std::size_t slot;
        {
            std::unique_lock<std::mutex> guard(lock);
            changed.wait(guard, [this] { return stopping || produced < consumed + kChunks; });
            if (stopping) return;
            slot = static_cast<std::size_t>(produced % kChunks);
        }
        try {
            fillChunk(chunks[slot]);
        } catch (const Exception&) {
            std::lock_guard<std::mutex> guard(lock);
            failure = std::current_exception();
            changed.notify_all();
            return;
        }
        {
            std::lock_guard<std::mutex> guard(lock);
            ++produced;
        }
        changed.notify_all();
    }
}

void F5RandomPW::refill() {
    if (refillsLeft == 0) {
        if (synchronous) {
            fillChunk(chunks[0]);
            buffer = chunks[0].data();
            refillsLeft = kRefillsPerChunk;
        } else {
            std::unique_lock<std::mutex> guard(lock);
            if (holding) {
                ++consumed;  // the worker may reuse that slot now
                changed.notify_all();
            }
            changed.wait(guard, [this] { return produced > consumed || failure; });
            if (produced <= consumed) std::rethrow_exception(failure);
            holding = true;
            buffer = chunks[static_cast<std::size_t>(consumed % kChunks)].data();
            refillsLeft = kRefillsPerChunk;
        }
    } else {
        buffer += kRefill;
    }
    --refillsLeft;
    bufferCounter = 0;
}

}  // namespace encengine
