// F5 embedding into the quantised coefficients of a steganogram, before they are entropy-coded.
// Coefficients are visited in the key's permuted order; only non-zero AC coefficients carry
// bits, and a change only ever lowers a magnitude by one. The first 32 bits are the masked
// status word (payload length and matrix parameter k); when the payload is small enough,
// matrix encoding hides k bits in 2^k - 1 coefficients with at most one change, shrinkage aside.
#pragma once

#include <cstdint>

#include "encengine/foundation/Types.h"

namespace encengine {

class KeyedPermutation;

class F5Embedding {
public:
    // Largest payload length the status word can announce (23 bits).
    static constexpr int MAX_LENGTH = 0x7FFFFF;

    // Hides `payload` in `coefficients` (the steganogram layout: 64 natural-order entries per
    // block, entry 0 of each block its DC coefficient) under `key`. Returns n, the codeword
    // length (1 for k = 0 or 1). A payload that does not fit is embedded as far as it goes;
    // the extractor then reports the shortfall.
    static int embed(ShortArray& coefficients, const ByteArray& key, const ByteArray& payload);
    // The same with the key's permutation drawn already, or being drawn (its size must be the
    // coefficient count, else InvalidStateError); waits for it first.
    static int embed(ShortArray& coefficients, KeyedPermutation& keyed, const ByteArray& payload);

    // Capacity estimate in bits: the non-DC coefficients of magnitude 2 or more, plus 49 % of
    // those of magnitude 1.
    static std::int64_t expectedCapacity(const ShortArray& coefficients);

    // The matrix parameter k (0 ... 7) for a payload of `length` bytes: the largest k whose
    // estimated capacity still holds the payload and the status word. 0 means it does not fit.
    static int chooseK(std::int64_t expected, std::int64_t length);
};

}  // namespace encengine
