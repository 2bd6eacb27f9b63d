#include "encengine/steganography/Permutation.h"

#include <utility>

namespace encengine {

Permutation::Permutation(int size, F5RandomPW& random) : shuffled(static_cast<std::size_t>(size > 0 ? size : 0)) {
    for (int i = 0; i < size; ++i) shuffled[static_cast<std::size_t>(i)] = i;
    // The last draw has max 1: it always gives 0 and still takes its four bytes.
    for (int m = size; m >= 1; --m) {
        const int r = random.getNextValue(m);
        std::swap(shuffled[static_cast<std::size_t>(r)], shuffled[static_cast<std::size_t>(m - 1)]);
    }
}

int Permutation::getShuffled(int i) const {
    checkIndex(shuffled.size(), i);
    return shuffled[static_cast<std::size_t>(i)];
}

}  // namespace encengine
