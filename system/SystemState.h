// The moment's system state, as the entropy text and the memory figures read it: clocks,
// thread, memory and object identities.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

class SystemState {
public:
    SystemState() = delete;

    // Wall-clock time in milliseconds since 1970-01-01 00:00 UTC.
    static std::int64_t currentTimeMillis() noexcept;
    // A monotonic clock in nanoseconds from an arbitrary origin.
    static std::int64_t nanoTime() noexcept;
    // The calling thread's identifier in the system's thread facility.
    static std::int64_t currentThreadId() noexcept;
    // Free physical memory in bytes: free pages times the page size. std::system_error when
    // the system does not say.
    static std::int64_t freeMemory();
    // Bytes this process can still allocate without the system swapping or refusing: the
    // memory the kernel counts as available (free pages plus what it can reclaim, such as the
    // page cache), less when the process's address-space or data limit leaves less room.
    // -1 when the system does not say.
    static std::int64_t availableMemory();
    // An object's identity hash: its address cut to a signed 32-bit value.
    static std::int32_t identityHash(const void* object) noexcept;

    // Bytes of the C heap this process has in use: allocated small blocks and mapped large ones.
    static std::uint64_t heapInUse() noexcept;
    // The process's address-space limit in bytes; none when it is unlimited or unknown.
    static std::optional<std::uint64_t> addressSpaceLimit() noexcept;
    // The machine's physical memory in bytes; none when the system does not say.
    static std::optional<std::uint64_t> physicalMemory() noexcept;
};

}  // namespace platform
