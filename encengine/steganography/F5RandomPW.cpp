#include "encengine/steganography/F5RandomPW.h"

#include <new>
#include <system_error>

#include "encengine/foundation/Exceptions.h"
#include "encengine/steganography/Blake2bHash.h"

namespace encengine {

F5RandomPW::F5RandomPW(const ByteArray& key) : drg(Blake2bHash::Digest::newInstance()) {
    static_assert(alignof(F5RandomPW) == 64);
    // The key is the only seed: no time, counter or system randomness.
    drg.addSeedMaterial(key);
    spare.resize(kChunks);
    for (ByteArray& chunk : spare)
        chunk.resize(kChunkBytes);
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
    secureWipe(reading);
    for (ByteArray& chunk : ready)
        secureWipe(chunk);
    for (ByteArray& chunk : spare)
        secureWipe(chunk);
}

void F5RandomPW::produceAhead(std::int64_t bytes) {
    if (bytes <= 0) return;
    const auto chunks = static_cast<std::uint64_t>(bytes) / kChunkBytes;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (chunks <= ahead) return;
        ahead = chunks;
    }
    changed.notify_all();
}

void F5RandomPW::fillChunk(ByteArray& chunk) {
    // Each refill is one nextBytes call of 512 bytes: a fresh state at its start, eight whole
    // states in all.
    for (int r = 0; r < kRefillsPerChunk; ++r)
        drg.nextBytes(chunk, r * kRefill, kRefill);
}

ByteArray F5RandomPW::takeSpare(std::unique_lock<std::mutex>& guard) {
    if (!spare.empty()) {
        ByteArray chunk = std::move(spare.back());
        spare.pop_back();
        return chunk;
    }
    // Beyond the usual look-ahead: a chunk of its own, allocated outside the lock.
    guard.unlock();
    ByteArray chunk;
    try {
        chunk.resize(kChunkBytes);
    } catch (const std::bad_alloc&) {
        chunk = ByteArray();
    }
    guard.lock();
    if (chunk.empty()) memoryShort = true;
    return chunk;
}

void F5RandomPW::giveBack(ByteArray chunk) {
    if (spare.size() < static_cast<std::size_t>(kChunks)) {
        spare.push_back(std::move(chunk));
    } else {
        secureWipe(chunk);
    }
}

void F5RandomPW::produce() {
    for (;;) {
        ByteArray chunk;
        {
            std::unique_lock<std::mutex> guard(lock);
            // The usual look-ahead, and further when the reader allowed it; once memory ran
            // short, only into buffers the reader gave back.
            const auto mayProduce = [this] {
                const bool usual =
                    produced < consumed + kChunks && (!memoryShort || !spare.empty());
                const bool allowed =
                    !memoryShort && produced < ahead && produced < consumed + kMaxAheadChunks;
                return stopping || usual || allowed;
            };
            changed.wait(guard, mayProduce);
            if (stopping) return;
            chunk = takeSpare(guard);
            if (chunk.empty()) continue;
        }
        try {
            fillChunk(chunk);
        } catch (const Exception&) {
            std::lock_guard<std::mutex> guard(lock);
            failure = std::current_exception();
            changed.notify_all();
            return;
        }
        {
            std::lock_guard<std::mutex> guard(lock);
            ready.push_back(std::move(chunk));
            ++produced;
        }
        changed.notify_all();
    }
}

void F5RandomPW::refill() {
    if (refillsLeft == 0) {
        if (synchronous) {
            if (reading.empty()) reading.resize(kChunkBytes);
            fillChunk(reading);
        } else {
            std::unique_lock<std::mutex> guard(lock);
            if (holding) {
                giveBack(std::move(reading));  // the worker may reuse that buffer now
                ++consumed;
                changed.notify_all();
            }
            changed.wait(guard, [this] { return !ready.empty() || failure; });
            if (ready.empty()) std::rethrow_exception(failure);
            reading = std::move(ready.front());
            ready.pop_front();
            holding = true;
        }
        buffer = reading.data();
        refillsLeft = kRefillsPerChunk;
    } else {
        buffer += kRefill;
    }
    --refillsLeft;
    bufferCounter = 0;
}

}  // namespace encengine
