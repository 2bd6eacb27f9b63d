// A fixed pool of worker threads that run submitted tasks in order of submission and report
// each task's end through a future.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace encengine::argon2 {

class LanePool {
public:
    // Starts the threads; when the system refuses some of them the pool works with fewer, and
    // when it refuses all, Argon2Exception is raised.
    explicit LanePool(int threads);
    LanePool(const LanePool&) = delete;
    LanePool& operator=(const LanePool&) = delete;
    // shutdownNow.
    ~LanePool();

    std::future<void> submit(std::function<void()> task);
    // Drops the tasks not yet started (their futures report a broken promise), lets the
    // running ones finish and joins every thread.
    void shutdownNow() noexcept;
    int size() const noexcept { return static_cast<int>(threads.size()); }

private:
    void work();

    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::packaged_task<void()>> queue;
    bool stopping = false;
    std::vector<std::thread> threads;
};

}  // namespace encengine::argon2
