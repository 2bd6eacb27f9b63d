#include "encengine/steganography/Permutation.h"

#include <utility>

namespace encengine {

Permutation::Permutation(int size, F5RandomPW& random, const std::atomic<bool>* cancelled) : shuffled(static_cast<std::size_t>(size > 0 ? size : 0)) {
    for (int i = 0; i < size; ++i) shuffled[static_cast<std::size_t>(i)] = i;
    // The last draw has max 1: it always gives 0 and still takes its four bytes.
    // The draws do not depend on the array, so a batch of them is made first and its targets
    // fetched into the cache while the swaps, still in order, wait for them.
    constexpr int kBatch = 32;
    std::int32_t* a = shuffled.data();
    int targets[kBatch];
    for (int m = size; m >= 1;) {
        if (cancelled != nullptr && cancelled->load(std::memory_order_relaxed)) {
            shuffled.clear();
            return;
        }
        const int count = m < kBatch ? m : kBatch;
        for (int j = 0; j < count; ++j) {
            targets[j] = random.getNextValue(m - j);
            __builtin_prefetch(a + targets[j], 1);
        }
        for (int j = 0; j < count; ++j, --m) std::swap(a[targets[j]], a[m - 1]);
    }
}

int Permutation::getShuffled(int i) const {
    checkIndex(shuffled.size(), i);
    return shuffled[static_cast<std::size_t>(i)];
}

}  // namespace encengine
