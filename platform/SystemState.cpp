#include "platform/SystemState.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "encengine/foundation/Exceptions.h"

namespace platform {

namespace {

std::int64_t nanosOf(clockid_t clock) noexcept {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

std::int64_t SystemState::currentTimeMillis() noexcept {
    return nanosOf(CLOCK_REALTIME) / 1000000;
}

std::int64_t SystemState::nanoTime() noexcept {
    return nanosOf(CLOCK_MONOTONIC);
}

std::int64_t SystemState::currentThreadId() noexcept {
    return static_cast<std::int64_t>(syscall(SYS_gettid));
}

std::int64_t SystemState::freeMemory() {
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages < 0 || pageSize < 0) {
        throw encengine::RuntimeError(std::string("free memory unknown: ") + std::strerror(errno));
    }
    return static_cast<std::int64_t>(pages) * pageSize;
}

std::int32_t SystemState::identityHash(const void* object) noexcept {
    return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(object));
}

}  // namespace platform
