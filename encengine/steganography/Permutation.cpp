#include "encengine/steganography/Permutation.h"

#include <string>
#include <utility>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Platform.h"

namespace encengine {

namespace {

// Large arrays start on a 2 MiB boundary, so that huge pages can back them from the first
// byte; the advice then covers only whole huge pages inside the array, and its tail stays on
// ordinary pages, so that no page beyond the array's last byte is ever taken.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

void* allocate(std::size_t bytes) {
    if (bytes < platform::LargeBuffers::kAdviceThreshold) return std::malloc(bytes);
    void* p = std::aligned_alloc(kHugePage, (bytes + kHugePage - 1) / kHugePage * kHugePage);
    if (p != nullptr) platform::LargeBuffers::adviseHugePages(p, bytes / kHugePage * kHugePage);
    return p;
}

}  // namespace

Permutation::Permutation(int size, F5RandomPW& random, const std::atomic<bool>* cancelled) {
    if (size < 1) return;
    const std::size_t n = static_cast<std::size_t>(size);
    shuffled.reset(static_cast<std::int32_t*>(allocate(n * sizeof(std::int32_t))));
    if (!shuffled) {
        throw RuntimeError("Not enough memory for the F5 permutation of " + std::to_string(size) +
                           " coefficients (" + std::to_string((n * sizeof(std::int32_t)) >> 20) +
                           " MiB)");
    }
    std::int32_t* a = shuffled.get();
    // Backed by huge pages where the system has them (see allocate): 24 MB of fresh 4 KiB
    // pages take six thousand page faults, which on a virtual machine cost more than the
    // shuffle itself.
    // One pass writes the identity (fresh pages are mapped by one write fault each; a first
    // access by the shuffle, a read, would map the shared zero page and then take a second
    // fault that flushes the TLB of every processor running this process's threads).
    for (std::size_t i = 0; i < n; ++i)
        a[i] = static_cast<std::int32_t>(i);
    // The last draw has max 1: it always gives 0 and still takes its four bytes.
    // The draws do not depend on the array, so a batch of them is made first and its targets
    // fetched into the cache while the swaps, still in order, wait for them.
    constexpr int kBatch = 32;
    int targets[kBatch];
    for (int m = size; m >= 1;) {
        if (cancelled != nullptr && cancelled->load(std::memory_order_relaxed)) {
            shuffled.reset();
            return;
        }
        const int batch = m < kBatch ? m : kBatch;
        for (int j = 0; j < batch; ++j) {
            targets[j] = random.getNextValue(m - j);
            __builtin_prefetch(a + targets[j], 1);
        }
        for (int j = 0; j < batch; ++j, --m)
            std::swap(a[targets[j]], a[m - 1]);
    }
    count = size;
}

int Permutation::getShuffled(int i) const {
    checkIndex(static_cast<std::size_t>(count), i);
    return shuffled[static_cast<std::size_t>(i)];
}

}  // namespace encengine
