/*
 * Reads clocks, the thread id, memory figures and limits from Linux and glibc calls. No figure is
 * kept between calls: each call asks the system again.
 */
#include "platform/SystemState.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform {

namespace {

// Seconds and nanoseconds are folded into one signed 64-bit count, which holds about 292 years of
// nanoseconds.
std::int64_t nanosOf(clockid_t clock) noexcept {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

std::int64_t SystemState::currentTimeMillis() noexcept {
    // The integer division drops the sub-millisecond part.
    return nanosOf(CLOCK_REALTIME) / 1000000;
}

std::int64_t SystemState::nanoTime() noexcept {
    return nanosOf(CLOCK_MONOTONIC);
}

std::int64_t SystemState::currentThreadId() noexcept {
    // The kernel's id of the calling thread, taken by a direct system call.
    return static_cast<std::int64_t>(syscall(SYS_gettid));
}

std::int64_t SystemState::freeMemory() {
    // sysconf leaves errno as it was for a figure it does not know.
    errno = 0;
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // A result below zero means the figure is missing, whether through an error or because it is
    // not known.
    if (pages < 0 || pageSize < 0) {
        throw std::system_error(errno != 0 ? errno : ENOSYS, std::generic_category(),
                                "free memory unknown");
    }
    // The product is formed in 64 bits.
    return static_cast<std::int64_t>(pages) * pageSize;
}

std::int32_t SystemState::identityHash(const void* object) noexcept {
    // Only the address's low 32 bits remain, so two addresses that differ only above them give the
    // same value.
    return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(object));
}

std::uint64_t SystemState::heapInUse() noexcept {
    const struct mallinfo2 info = mallinfo2();
    // The in-use bytes of ordinary chunks plus those of blocks that were mapped separately.
    return static_cast<std::uint64_t>(info.uordblks) + info.hblkhd;
}

std::optional<std::uint64_t> SystemState::addressSpaceLimit() noexcept {
    struct rlimit limit {};
    // Both a failed query and no limit at all give nullopt.
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

std::optional<std::uint64_t> SystemState::physicalMemory() noexcept {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // A zero or negative figure is taken as unknown.
    if (pages <= 0 || pageSize <= 0) return std::nullopt;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

}  // namespace platform
