// What the steganogram reader keeps of each quantised DCT coefficient: whether it is zero and,
// if not, its F5 bit. Entries follow the scan: blocks in scan order, zig-zag order inside each.
//
// The flags are packed two bits to the entry (1.5 MB for a 2560 x 1600 picture), so that the
// extractor's walk, which jumps across the whole picture at every step, finds them in the
// processor's cache.
#pragma once

#include <cstdint>
#include <vector>

namespace encengine {

class CoeffWrapper {
public:
    using Flags = std::vector<std::uint8_t>;
    // Per group of 64 entries (one block), two words: bit i of the first is set when entry
    // 64 g + i is zero, bit i of the second is its F5 bit.
    using Words = std::vector<std::uint64_t>;

    // The F5 bit of a non-zero coefficient: v mod 2 for v > 0, 1 - (|v| mod 2) for v < 0,
    // so 1 -> 1, 2 -> 0, -1 -> 0, -2 -> 1.
    static constexpr int f5Bit(std::int32_t v) noexcept { return v > 0 ? (v & 1) : ((v & 1) ^ 1); }

    // Keeps the first `size` entries of both arrays (which must hold that many): a non-zero
    // null flag marks a zero coefficient, a non-zero bit flag an F5 bit of 1.
    CoeffWrapper(const Flags& bits, const Flags& nulls, int size);
    // From packed words, at least two per started group of 64 entries.
    CoeffWrapper(Words words, int size);

    // The two words of one block of 64 coefficients (the bit of a zero coefficient is 0).
    static void packBlock(const std::int32_t* coefficients, std::uint64_t* words) noexcept;
    static void packBlock(const std::int16_t* coefficients, std::uint64_t* words) noexcept;

    int getSize() const noexcept { return size; }
    // -1 for a zero coefficient, else its F5 bit; IndexError outside 0 ... size - 1.
    int getBit(int i) const;
    // The same without the range check, for callers that have checked i.
    int bitAt(std::size_t i) const noexcept {
        const std::uint64_t* pair = words.data() + 2 * (i / 64);
        const unsigned b = static_cast<unsigned>(i % 64);
        return ((pair[0] >> b) & 1) != 0 ? -1 : static_cast<int>((pair[1] >> b) & 1);
    }
    // Asks the cache for entry i, which bitAt will read soon (i unchecked; never faults).
    void prefetch(std::size_t i) const noexcept { __builtin_prefetch(words.data() + 2 * (i / 64)); }

private:
    Words words;
    int size;
};

}  // namespace encengine
