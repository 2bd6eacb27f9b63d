/*
 * Samples a counter that a second thread increments as fast as it can, and turns the sampling into
 * bytes. The counter and the stop flag are members shared by both threads. generateSeed resets
 * them, starts the worker through startWorker, and waits each time until the counter has moved
 * before taking its low bits. A Worker guard sets stop and joins the thread whenever the sampling
 * scope ends.
 */
#include "encengine/foundation/ThreadedSeedGenerator.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "encengine/foundation/Exceptions.h"

namespace encengine {

namespace {

// Stops and joins the worker however the sampling ends.
class Worker {
public:
    Worker(std::atomic<bool>& stop, std::thread thread) : stop(stop), thread(std::move(thread)) {}
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    ~Worker() {
        stop.store(true);
        thread.join();
    }

private:
    std::atomic<bool>& stop;
    std::thread thread;
};

// The worker, or the engine's error when the system has no thread to give.
std::thread startWorker(ThreadedSeedGenerator::SeedGenerator& generator) {
    try {
        return std::thread(&ThreadedSeedGenerator::SeedGenerator::run, &generator);
    } catch (const std::system_error& e) {
        throw RuntimeError(std::string("cannot start the seed generator's thread: ") + e.what(),
                           std::current_exception());
    }
}

}  // namespace

void ThreadedSeedGenerator::SeedGenerator::run() {
    while (!stop.load())
        counter.fetch_add(1);
}

ByteArray ThreadedSeedGenerator::SeedGenerator::generateSeed(int numBytes, bool fast) {
    checkArrayLength(numBytes);
    ByteArray result(static_cast<std::size_t>(numBytes));
    counter.store(0);
    stop.store(false);
    // stop must be false before the thread starts, or run would return at once. The guard is
    // destroyed only after the result has been built.
    const Worker worker(stop, startWorker(*this));

    const std::int64_t samples = fast ? numBytes : 8 * static_cast<std::int64_t>(numBytes);
    std::int32_t last = 0;
    for (std::int64_t i = 0; i < samples; ++i) {
        // counter and last both start at 0, so the first sample waits for at least one increment.
        // The 1 ms sleeps let scheduling decide how far the counter moves between samples.
        while (counter.load() == last)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        last = counter.load();
        if (fast) {
            result[static_cast<std::size_t>(i)] = static_cast<std::int8_t>(last);
        } else {
            std::int8_t& byte = result[static_cast<std::size_t>(i / 8)];
            // Each sample shifts the byte left and adds one bit. Example: the bits 1,0,1,1,0,0,1,0
            // give 0b10110010, stored as -78.
            byte = static_cast<std::int8_t>((byte << 1) | (last & 1));
        }
    }
    return result;
}

ByteArray ThreadedSeedGenerator::generateSeed(int numBytes, bool fast) {
    SeedGenerator generator;
    return generator.generateSeed(numBytes, fast);
}

}  // namespace encengine
