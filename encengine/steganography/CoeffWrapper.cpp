/*
 * Builds the packed pairs of zero and F5-bit words from byte flags, from ready words, or from
 * blocks of coefficients, and reads entries back with a range check; the zero word comes first in
 * each pair.
 */
#include "encengine/steganography/CoeffWrapper.h"

#include <utility>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Types.h"

namespace encengine {

namespace {

std::size_t groupsOf(int size) {
    checkArrayLength(size);
    // Rounds up to whole groups: 65 entries give 2 groups, so 4 words.
    return (static_cast<std::size_t>(size) + 63) / 64;
}

}  // namespace

CoeffWrapper::CoeffWrapper(const Flags& bits, const Flags& nulls, int size)
    : words(2 * groupsOf(size)), size(size) {
    const auto n = static_cast<std::size_t>(size);
    if (bits.size() < n || nulls.size() < n) {
        throw IndexError("coefficient flags hold fewer than " + std::to_string(size) + " entries");
    }
    for (std::size_t i = 0; i < n; ++i) {
        // Entry 70 lands in bit 6 of words 2 and 3; the vector starts zeroed, so OR suffices.
        words[2 * (i / 64)] |= static_cast<std::uint64_t>(nulls[i] != 0) << (i % 64);
        words[2 * (i / 64) + 1] |= static_cast<std::uint64_t>(bits[i] != 0) << (i % 64);
    }
}

CoeffWrapper::CoeffWrapper(Words packed, int size) : words(std::move(packed)), size(size) {
    if (words.size() < 2 * groupsOf(size)) {
        throw IndexError("coefficient words hold fewer than " + std::to_string(size) + " entries");
    }
}

namespace {

template <typename Coefficient>
void pack(const Coefficient* coefficients, std::uint64_t* pair) noexcept {
    std::uint64_t zero = 0;
    std::uint64_t bit = 0;
    // The F5 bit of v != 0 is the low bit of v, flipped for v < 0; for v = 0 it is not used.
#pragma GCC unroll 64
    for (unsigned i = 0; i < 64; ++i) {
        // Widening through int32 first sign-extends int16 values, so bit 31 is the sign for both
        // types.
        const auto v = static_cast<std::uint32_t>(static_cast<std::int32_t>(coefficients[i]));
        zero |= static_cast<std::uint64_t>(v == 0) << i;
        // v >> 31 is 1 only for negatives, flipping the low bit: -1 gives 0, -2 gives 1, 3 gives
        // 1.
        bit |= static_cast<std::uint64_t>((v ^ (v >> 31)) & 1u) << i;
    }
    pair[0] = zero;
    pair[1] = bit;
}

}  // namespace

void CoeffWrapper::packBlock(const std::int32_t* coefficients, std::uint64_t* pair) noexcept {
    pack(coefficients, pair);
}

void CoeffWrapper::packBlock(const std::int16_t* coefficients, std::uint64_t* pair) noexcept {
    pack(coefficients, pair);
}

int CoeffWrapper::getBit(int i) const {
    checkIndex(static_cast<std::size_t>(size), i);
    return bitAt(static_cast<std::size_t>(i));
}

}  // namespace encengine
