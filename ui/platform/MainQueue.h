#pragma once
// The main (GUI) thread as a queue of work: widgets, timers and animations live there, so workers
// hand their results to it.

#include <functional>

namespace ui::platform {

class MainQueue {
public:
    // The calling thread is the GUI thread.
    static bool isCurrent();
    // Runs work on the GUI thread at a later turn of its event loop, from any thread (the GUI
    // thread included), in the order of the calls.
    static void async(std::function<void()> work);
    // Runs work on the GUI thread and returns when it has run. Called on the GUI thread, it runs
    // work at once: waiting for itself would never end. A worker must not call it while the GUI
    // thread waits for that worker.
    static void sync(const std::function<void()>& work);

    MainQueue() = delete;
};

}  // namespace ui::platform
