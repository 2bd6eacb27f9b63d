/*
 * Allocates, wipes and frees the 64-byte-aligned buffer of WorkingMemory. A size the constructor
 * refuses leaves the buffer null and size 0 instead of throwing. release leaves the object empty,
 * and freeing a null pointer does nothing.
 */
#include "encengine/kdfalt/WorkingMemory.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <limits>

#include "encengine/foundation/Types.h"

namespace encengine {

WorkingMemory::WorkingMemory(std::uint64_t count, std::size_t elementSize, bool zeroed) noexcept {
    if (elementSize == 0 || count == 0) return;
    // Refuses a product that would exceed 64 bits, for example 2^60 elements of 1024 bytes.
    if (count > std::numeric_limits<std::uint64_t>::max() / elementSize) return;
    const std::uint64_t total = count * elementSize;
    if (total > physicalMemory() || total > std::numeric_limits<std::size_t>::max()) return;
    // 64-byte alignment keeps every 1 KiB block on whole cache lines.
    const std::size_t rounded =
        (static_cast<std::size_t>(total) + 63) & ~static_cast<std::size_t>(63);
    memory = std::aligned_alloc(64, rounded);
    if (memory == nullptr) return;
    size = static_cast<std::size_t>(total);
    if (zeroed) std::memset(memory, 0, size);
}

WorkingMemory::~WorkingMemory() {
    std::free(memory);
}

void WorkingMemory::wipe() noexcept {
    if (memory != nullptr) secureWipe(memory, size);
}

void WorkingMemory::release(bool wipeFirst) noexcept {
    if (wipeFirst) wipe();
    std::free(memory);
    memory = nullptr;
    size = 0;
}

std::uint64_t WorkingMemory::physicalMemory() noexcept {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // When sysconf cannot tell, there is no physical-memory bound.
    if (pages <= 0 || pageSize <= 0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

}  // namespace encengine
