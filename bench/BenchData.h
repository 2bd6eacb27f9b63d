// Inputs the benchmark programs share: reproducible pseudo-random bytes.
#pragma once

#include <cstddef>
#include <random>

#include "encengine/foundation/Types.h"

namespace encengine::bench {

inline ByteArray randomBytes(std::size_t n, unsigned seed) {
    ByteArray bytes(n);
    std::mt19937 rng(seed);
    for (auto& b : bytes)
        b = static_cast<std::int8_t>(rng());
    return bytes;
}

}  // namespace encengine::bench
