#pragma once
// The process-wide queue for long work off the GUI thread: a thread pool whose threads run at
// high priority. Work may run side by side; the job queues of JobRunner.h keep theirs in order.

#include <functional>
#include <memory>

class QThreadPool;

namespace ui::platform {

class GlobalQueue {
public:
    static GlobalQueue& highPriority();

    void async(std::function<void()> work);

    // Waits for the work given so far (the queue lives until the program ends).
    ~GlobalQueue();

private:
    GlobalQueue();
    std::unique_ptr<QThreadPool> pool;
};

}  // namespace ui::platform
