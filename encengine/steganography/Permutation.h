// The key-dependent order in which the F5 embedder and extractor visit the coefficients: a
// Fisher-Yates shuffle of 0 ... size - 1 drawn from the key stream.
#pragma once

#include <atomic>

#include "encengine/foundation/Types.h"
#include "encengine/steganography/F5RandomPW.h"

namespace encengine {

class Permutation {
public:
    // Draws exactly `size` values (4 x size stream bytes); a size below 1 draws nothing. When
    // `cancelled` is given and turns true meanwhile, it stops early and stays empty.
    Permutation(int size, F5RandomPW& random, const std::atomic<bool>* cancelled = nullptr);

    // IndexError outside 0 ... size - 1.
    int getShuffled(int i) const;
    int size() const noexcept { return static_cast<int>(shuffled.size()); }
    // The whole order, for loops that check their bounds themselves.
    const IntArray& order() const noexcept { return shuffled; }

private:
    IntArray shuffled;
};

}  // namespace encengine
