#include "system/LargeBuffers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

void LargeBuffers::adviseHugePages(void* data, std::size_t bytes) noexcept {
#ifdef MADV_HUGEPAGE
    if (data == nullptr || bytes < kAdviceThreshold) return;
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    if (page == 0 || (page & (page - 1)) != 0) return;
    // The whole pages the range touches: the advice applies to the mapping, never to the bytes,
    // so neighbours sharing the first or last page lose nothing.
    const auto first = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes + page - 1) & ~(page - 1);
    // A refusal (no huge pages configured, an old kernel) leaves ordinary pages: nothing to do.
    (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace platform
