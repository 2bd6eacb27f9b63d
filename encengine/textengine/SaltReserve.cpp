/*
 * Draws generator seeds on a worker thread and hands each to one take. The worker and the takes
 * share seed, failure, takers and ahead under one mutex and wake each other through one condition
 * variable. A take waits for a seed or a failure and clears it, which makes drawDue true again.
 */
#include "encengine/textengine/SaltReserve.h"

#include <system_error>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/ThreadedSeedGenerator.h"

namespace encengine {

namespace {

ByteArray drawSeed() {
    return ThreadedSeedGenerator().generateSeed(SaltReserve::kSeedBytes, true);
}

}  // namespace

SaltReserve::SaltReserve() {
    try {
        worker = std::thread(&SaltReserve::work, this);
    } catch (const std::system_error&) {
        // No thread to be had: take draws on its caller's thread.
    }
}

SaltReserve::~SaltReserve() {
    {
        const std::lock_guard<std::mutex> guard(mutex);
        stopping = true;
    }
    changed.notify_all();
    if (worker.joinable()) worker.join();
    if (seed) secureWipe(*seed);
}

bool SaltReserve::drawDue() const {
    return !seed && !failure && (ahead || takers > 0);
}

void SaltReserve::work() {
    std::unique_lock<std::mutex> lock(mutex);
    // The first draw waits until a take arrives, kHoldOff passes or stopping is set.
    changed.wait_for(lock, kHoldOff, [this] { return stopping || takers > 0; });
    while (!stopping) {
        if (drawDue()) {
            // The lock is released during the draw, so takes can register and ready() can answer
            // meanwhile.
            lock.unlock();
            ByteArray drawn;
            std::exception_ptr failed;
            try {
                drawn = drawSeed();
            } catch (const Exception&) {
                failed = std::current_exception();
            }
            lock.lock();
            // After a failure, ahead stays false, so the worker draws again only once takers > 0.
            ahead = !failed;
            if (failed) {
                failure = failed;
            } else {
                seed = std::move(drawn);
            }
            changed.notify_all();
        }
        changed.wait(lock, [this] { return stopping || drawDue(); });
    }
}

ByteArray SaltReserve::take() {
    std::unique_lock<std::mutex> lock(mutex);
    if (!worker.joinable()) {
        lock.unlock();
        return drawSeed();
    }
    ++takers;
    changed.notify_all();
    changed.wait(lock, [this] { return seed.has_value() || failure; });
    --takers;
    if (failure) {
        const std::exception_ptr failed = failure;
        // Clearing the failure lets drawDue hold again; other waiting takes go back to waiting for
        // the next draw.
        failure = nullptr;
        changed.notify_all();
        std::rethrow_exception(failed);
    }
    ByteArray taken = std::move(*seed);
    seed.reset();
    changed.notify_all();
    return taken;
}

bool SaltReserve::ready() const {
    const std::lock_guard<std::mutex> guard(mutex);
    return seed.has_value();
}

}  // namespace encengine
