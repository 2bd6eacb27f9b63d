#pragma once
// The process-wide queue for long work off the GUI thread (steganogram export and import): a
// thread pool whose threads run at high priority. Work may run side by side; callers that need
// one at a time keep it so themselves.

#include <functional>
#include <memory>

class QThreadPool;

namespace ui::platform {

class GlobalQueue {
public:
    static GlobalQueue& highPriority();

    void async(std::function<void()> work);
    // Blocks until every piece of work given so far has run (program end, tests).
    void waitUntilIdle();
    // The calling thread is one of this queue's.
    bool isCurrent() const;

    ~GlobalQueue();

private:
    GlobalQueue();
    std::unique_ptr<QThreadPool> pool;
};

}  // namespace ui::platform
