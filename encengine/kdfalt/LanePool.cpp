/*
 * Runs submitted tasks on worker threads that share one mutex-guarded deque and condition
 * variable. submit wraps a task in a packaged_task, queues it and wakes one worker, and workers
 * take tasks from the front until stopping is set. shutdownNow sets stopping, discards queued
 * tasks and joins the threads.
 */
#include "encengine/kdfalt/LanePool.h"

#include <system_error>

#include "encengine/kdfalt/Argon2Exception.h"

namespace encengine::argon2 {

LanePool::LanePool(int threads) {
    this->threads.reserve(static_cast<std::size_t>(threads > 0 ? threads : 0));
    for (int i = 0; i < threads; ++i) {
        try {
            this->threads.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // Only a refusal of the first thread is fatal; a later one leaves the started threads
            // running.
            if (this->threads.empty()) {
                throw Argon2Exception("cannot start the threads to fill the lanes",
                                      std::current_exception());
            }
            break;
        }
    }
}

LanePool::~LanePool() {
    shutdownNow();
}

std::future<void> LanePool::submit(std::function<void()> task) {
    std::packaged_task<void()> packaged(std::move(task));
    std::future<void> done = packaged.get_future();
    {
        const std::lock_guard<std::mutex> lock(mutex);
        queue.push_back(std::move(packaged));
    }
    ready.notify_one();
    return done;
}

void LanePool::shutdownNow() noexcept {
    std::deque<std::packaged_task<void()>> dropped;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        // Swapping empties the queue under the lock; the dropped tasks are destroyed on return,
        // after the joins, and their futures then report a broken promise.
        dropped.swap(queue);
    }
    ready.notify_all();
    for (std::thread& thread : threads) {
        if (thread.joinable()) thread.join();
    }
    threads.clear();
}

void LanePool::work() {
    for (;;) {
        std::packaged_task<void()> task;
        {
            std::unique_lock<std::mutex> lock(mutex);
            ready.wait(lock, [this] { return stopping || !queue.empty(); });
            // Stopping is checked before the queue, so no task starts after shutdownNow.
            if (stopping) return;
            task = std::move(queue.front());
            queue.pop_front();
        }
        // A failing task stores its exception in its future.
        task();
    }
}

}  // namespace encengine::argon2
