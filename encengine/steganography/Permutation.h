// The key-dependent order in which the F5 embedder and extractor visit the coefficients: a
// Fisher-Yates shuffle of 0 ... size - 1 drawn from the key stream.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "encengine/foundation/Types.h"
#include "encengine/steganography/F5RandomPW.h"

namespace encengine {

class Permutation {
public:
    // Draws exactly `size` values (4 x size stream bytes); a size below 1 draws nothing. When
    // `cancelled` is given and turns true meanwhile, it stops early and stays empty.
    // RuntimeError when the memory for the array cannot be had.
    Permutation(int size, F5RandomPW& random, const std::atomic<bool>* cancelled = nullptr);

    // IndexError outside 0 ... size - 1.
    int getShuffled(int i) const;
    int size() const noexcept { return count; }
    // The whole order, for loops that check their bounds themselves.
    std::span<const std::int32_t> order() const noexcept {
        return {shuffled.get(), static_cast<std::size_t>(count)};
    }

private:
    struct Free {
        void operator()(std::int32_t* p) const noexcept { std::free(p); }
    };
    // Allocated without the value-initialisation of a vector, so that it is written once.
    std::unique_ptr<std::int32_t[], Free> shuffled;
    int count = 0;
};

}  // namespace encengine
