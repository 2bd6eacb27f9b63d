#include "encengine/steganography/Permutation.h"

#include <new>


namespace encengine {

Permutation::Permutation(int size, F5RandomPW& random, const std::atomic<bool>* cancelled) {
    if (size < 1) return;
    shuffled.reset(static_cast<std::int32_t*>(std::calloc(static_cast<std::size_t>(size), sizeof(std::int32_t))));
    if (!shuffled) throw std::bad_alloc();
    // The shuffle runs from the top: step m swaps entry m - 1 with a drawn entry below it, after
    // which entry m - 1 is final. Entries not yet final hold their value minus their index, so
    // that the zeroed array is the identity without a pass to fill it; final ones hold the value.
    // The last draw has max 1: it always gives 0 and still takes its four bytes.
    // The draws do not depend on the array, so a batch of them is made first and its targets
    // fetched into the cache while the swaps, still in order, wait for them.
    constexpr int kBatch = 32;
    std::int32_t* a = shuffled.get();
    int targets[kBatch];
    for (int m = size; m >= 1;) {
        if (cancelled != nullptr && cancelled->load(std::memory_order_relaxed)) {
            shuffled.reset();
            return;
        }
        const int n = m < kBatch ? m : kBatch;
        for (int j = 0; j < n; ++j) {
            targets[j] = random.getNextValue(m - j);
            __builtin_prefetch(a + targets[j], 1);
        }
        for (int j = 0; j < n; ++j, --m) {
            const int t = targets[j];
            const std::int32_t top = a[m - 1] + (m - 1);
            const std::int32_t drawn = a[t] + t;
            a[t] = top - t;    // when t is m - 1 itself, the next store overwrites this one
            a[m - 1] = drawn;  // final
        }
    }
    count = size;
}

int Permutation::getShuffled(int i) const {
    checkIndex(static_cast<std::size_t>(count), i);
    return shuffled[static_cast<std::size_t>(i)];
}

}  // namespace encengine
