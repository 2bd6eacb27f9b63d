#include "encengine/steganography/Permutation.h"

#include <string>
#include <utility>

#include "encengine/foundation/Exceptions.h"

namespace encengine {

Permutation::Permutation(int size, F5RandomPW& random, const std::atomic<bool>* cancelled) {
    if (size < 1) return;
    const std::size_t n = static_cast<std::size_t>(size);
    shuffled.reset(static_cast<std::int32_t*>(std::malloc(n * sizeof(std::int32_t))));
    if (!shuffled) {
        throw RuntimeError("Not enough memory for the F5 permutation of " + std::to_string(size) +
                           " coefficients (" + std::to_string((n * sizeof(std::int32_t)) >> 20) +
                           " MiB)");
    }
    std::int32_t* a = shuffled.get();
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
