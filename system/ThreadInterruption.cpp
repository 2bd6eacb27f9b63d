/*
 * Gives each thread one flag, made on its first current() call and handed out shared;
 * interrupted() reads and clears it atomically.
 */
#include "system/ThreadInterruption.h"

namespace platform {

std::shared_ptr<ThreadInterruption> ThreadInterruption::current() {
    thread_local const std::shared_ptr<ThreadInterruption> own =
        std::make_shared<ThreadInterruption>();
    return own;
}

bool ThreadInterruption::interrupted() {
    return current()->flag.exchange(false, std::memory_order_acq_rel);
}

}  // namespace platform
