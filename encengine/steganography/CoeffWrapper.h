// What the steganogram reader keeps of each quantised DCT coefficient: whether it is zero and,
// if not, its F5 bit. Entries follow the scan: blocks in scan order, zig-zag order inside each.
#pragma once

#include <cstdint>
#include <vector>

namespace encengine {

class CoeffWrapper {
public:
    using Flags = std::vector<std::uint8_t>;

    // The F5 bit of a non-zero coefficient: v mod 2 for v > 0, 1 - (|v| mod 2) for v < 0,
    // so 1 -> 1, 2 -> 0, -1 -> 0, -2 -> 1.
    static constexpr int f5Bit(std::int32_t v) noexcept { return v > 0 ? (v & 1) : ((v & 1) ^ 1); }

    // Keeps the first `size` entries of both arrays (which must hold that many).
    CoeffWrapper(Flags bits, Flags nulls, int size);

    int getSize() const noexcept { return size; }
    // -1 for a zero coefficient, else its F5 bit; IndexError outside 0 ... size - 1.
    int getBit(int i) const;
    // The same without the range check, for callers that have checked i.
    int bitAt(std::size_t i) const noexcept { return nulls[i] ? -1 : bits[i]; }
    // Asks the cache for entry i, which bitAt will read soon (i unchecked; never faults).
    void prefetch(std::size_t i) const noexcept {
        __builtin_prefetch(nulls.data() + i);
        __builtin_prefetch(bits.data() + i);
    }

private:
    Flags bits;
    Flags nulls;
    int size;
};

}  // namespace encengine
