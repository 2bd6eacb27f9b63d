// The platform's thread interruption: each thread has a flag that any thread may set through
// the handle the owner gives out; the owner reads and clears it at points where it can stop.
#pragma once

#include <atomic>
#include <memory>

namespace platform {

class ThreadInterruption final {
public:
    // The calling thread's flag. The handle stays valid after the thread ends.
    static std::shared_ptr<ThreadInterruption> current();

    // Asks the owning thread to stop; callable from any thread.
    void interrupt() noexcept { flag.store(true, std::memory_order_release); }
    // Whether the flag is set, leaving it as it is.
    bool isInterrupted() const noexcept { return flag.load(std::memory_order_acquire); }
    // Reads and clears the calling thread's flag.
    static bool interrupted();

private:
    std::atomic<bool> flag{false};
};

}  // namespace platform
