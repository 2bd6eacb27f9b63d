// Seed bytes from thread-scheduling jitter: a worker thread increments a counter as fast as it
// can while the caller samples it.
#pragma once

#include <atomic>
#include <cstdint>

#include "encengine/foundation/Types.h"

namespace encengine {

class ThreadedSeedGenerator {
public:
    // One sampling run: the worker's loop (run) and the sampler (generateSeed).
    class SeedGenerator {
    public:
        SeedGenerator() = default;
        SeedGenerator(const SeedGenerator&) = delete;
        SeedGenerator& operator=(const SeedGenerator&) = delete;

        // The worker: increments counter until stop is set.
        void run();
        // numBytes bytes: in fast mode one sample each (its low 8 bits), otherwise eight samples
        // each (their lowest bits, the earliest in the most significant position). The worker
        // runs only within this call: it is started here and joined before the call returns,
        // also when the call fails. A negative numBytes raises NegativeArraySizeError before
        // any thread starts; a worker the system cannot start raises RuntimeError (its cause
        // the std::system_error).
        ByteArray generateSeed(int numBytes, bool fast);

    private:
        std::atomic<std::int32_t> counter{0};
        std::atomic<bool> stop{false};
    };

    ThreadedSeedGenerator() = default;

    // A fresh SeedGenerator's generateSeed.
    ByteArray generateSeed(int numBytes, bool fast);
};

}  // namespace encengine
