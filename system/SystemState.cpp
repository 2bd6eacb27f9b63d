/*
 * Reads the clocks, the kernel's thread id, heap use and memory figures directly from the system,
 * through clock_gettime, sysconf, getrlimit, mallinfo2 and the /proc files. availableMemory()
 * combines MemAvailable from /proc/meminfo with the room left under the process's address-space
 * and data limits, and keeps the smallest known figure. None of the functions keeps state between
 * calls.
 */
#include "system/SystemState.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <system_error>

namespace platform {

namespace {

std::int64_t nanosOf(clockid_t clock) noexcept {
    timespec ts{};
    clock_gettime(clock, &ts);
    // Seconds are scaled to nanoseconds in 64 bits before the fraction is added, so 2 s and 5 ns
    // give 2000000005.
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// A "Name:   value kB" line of /proc/meminfo in bytes, -1 when there is none.
std::int64_t meminfoBytes(const std::string& name) {
    std::ifstream in("/proc/meminfo");
    std::string key;
    std::int64_t kib = 0;
    std::string unit;
    while (in >> key >> kib) {
        std::getline(in, unit);
        // getline drops the rest of the line, unit included, so the next read starts at a key; the
        // name must match whole, colon and all.
        if (key == name + ":") return kib * 1024;
    }
    return -1;
}

// Room left under a resource limit for a use of `used` bytes; -1 without a limit.
std::int64_t roomUnder(int resource, std::int64_t used) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return -1;
    // Clamped at 0, so a use already over the soft limit leaves no room instead of a negative
    // figure.
    return std::max<std::int64_t>(0, static_cast<std::int64_t>(limit.rlim_cur) - used);
}

}  // namespace

std::int64_t SystemState::currentTimeMillis() noexcept {
    // Integer division truncates: 1500999999 ns gives 1500 ms.
    return nanosOf(CLOCK_REALTIME) / 1000000;
}

std::int64_t SystemState::nanoTime() noexcept {
    return nanosOf(CLOCK_MONOTONIC);
}

std::int64_t SystemState::currentThreadId() noexcept {
    return static_cast<std::int64_t>(syscall(SYS_gettid));
}

std::int64_t SystemState::freeMemory() {
    // sysconf leaves errno as it was for a figure it does not know.
    errno = 0;
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages < 0 || pageSize < 0) {
        // An errno still 0 means sysconf set none, so ENOSYS is reported.
        throw std::system_error(errno != 0 ? errno : ENOSYS, std::generic_category(),
                                "free memory unknown");
    }
    return static_cast<std::int64_t>(pages) * pageSize;
}

std::int64_t SystemState::availableMemory() {
    std::int64_t room = meminfoBytes("MemAvailable");
    // proc(5): the sizes of the whole address space and of the data segment, in pages.
    std::int64_t pages[6] = {};
    std::ifstream statm("/proc/self/statm");
    for (std::int64_t& p : pages)
        statm >> p;
    // The limits apply only when all six fields were read; otherwise room stays MemAvailable's
    // figure or -1.
    if (statm) {
        const std::int64_t pageSize = sysconf(_SC_PAGESIZE);
        for (const std::int64_t limited : {roomUnder(RLIMIT_AS, pages[0] * pageSize),
                                           roomUnder(RLIMIT_DATA, pages[5] * pageSize)}) {
            // A known limit replaces an unknown figure, and of two known figures the smaller is
            // kept: 8 GiB available with 4 GiB allowed and 1 GiB used gives 3 GiB.
            if (limited >= 0) room = room < 0 ? limited : std::min(room, limited);
        }
    }
    return room;
}

std::int32_t SystemState::identityHash(const void* object) noexcept {
    // Keeps the address's low 32 bits, so 0x7ffd12345678 gives 0x12345678.
    return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(object));
}

std::uint64_t SystemState::heapInUse() noexcept {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<std::uint64_t>(info.uordblks) + info.hblkhd;
}

std::optional<std::uint64_t> SystemState::addressSpaceLimit() noexcept {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

std::optional<std::uint64_t> SystemState::physicalMemory() noexcept {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return std::nullopt;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

}  // namespace platform
