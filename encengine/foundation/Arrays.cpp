/*
 * Implements the out-of-line comparison and hashing of Arrays: a constant-time byte comparison
 * with its pointer form for absent arrays, and 32-bit running hashes for byte, char16, int, long
 * and short arrays. The flat hashes share one template seeded with len + 1 that walks from the
 * last element to the first, while nested arrays combine their inner hashes.
 */
#include "encengine/foundation/Arrays.h"

namespace encengine {

bool Arrays::constantTimeAreEqual(const ByteArray& a, const ByteArray& b) noexcept {
    // The same object is equal at once, and a length mismatch returns early, so only equal-length
    // arrays get the full scan.
    if (&a == &b) return true;
    if (a.size() != b.size()) return false;
    // The differences are ORed together without branching on content, so every byte of
    // equal-length arrays is read.
    unsigned nonEqual = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        nonEqual |= static_cast<unsigned>(a[i] ^ b[i]);
    return nonEqual == 0;
}

bool Arrays::constantTimeAreEqual(const ByteArray* a, const ByteArray* b) noexcept {
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    return constantTimeAreEqual(*a, *b);
}

namespace {

template <typename Array, typename Value>
std::int32_t runningHash(const Array& data, int off, int len, Value value) {
    checkRange(data, off, len);
    // Unsigned, so h * 257 wraps modulo 2^32; an empty range returns 1.
    std::uint32_t h = static_cast<std::uint32_t>(len) + 1;
    // The condition i-- > 0 visits off + len - 1 down to off, and runs no times when len is 0.
    for (int i = len; i-- > 0;)
        h = (h * 257u) ^ value(data[static_cast<std::size_t>(off + i)]);
    return static_cast<std::int32_t>(h);
}

}  // namespace

std::int32_t Arrays::hashCode(const ByteArray& data, int off, int len) {
    // A byte contributes its sign-extended value.
    return runningHash(data, off, len,
                       [](std::int8_t v) { return static_cast<std::uint32_t>(std::int32_t{v}); });
}

std::int32_t Arrays::hashCode(const std::u16string& data) {
    return runningHash(data, 0, static_cast<int>(data.size()),
                       [](char16_t v) { return static_cast<std::uint32_t>(v); });
}

std::int32_t Arrays::hashCode(const IntArray& data, int off, int len) {
    return runningHash(data, off, len,
                       [](std::int32_t v) { return static_cast<std::uint32_t>(v); });
}

std::int32_t Arrays::hashCode(const LongArray& data, int off, int len) {
    checkRange(data, off, len);
    std::uint32_t h = static_cast<std::uint32_t>(len) + 1;
    for (int i = len; i-- > 0;) {
        const auto v = static_cast<std::uint64_t>(data[static_cast<std::size_t>(off + i)]);
        // Each word contributes its low half, then its high half; a range of one zero word gives
        // ((2 * 257) * 257), which is 132098.
        h = (h * 257u) ^ static_cast<std::uint32_t>(v);
        h = (h * 257u) ^ static_cast<std::uint32_t>(v >> 32);
    }
    return static_cast<std::int32_t>(h);
}

std::int32_t Arrays::hashCode(const ShortArray& data) {
    return runningHash(data, 0, static_cast<int>(data.size()),
                       [](std::int16_t v) { return static_cast<std::uint32_t>(v & 0xFF); });
}

namespace {

template <typename Outer>
std::int32_t nestedHash(const Outer& data) {
    std::uint32_t h = 0;
    for (const auto& inner : data) {
        // Here the parts are added rather than XORed, and the start is 0, so an empty outer array
        // hashes to 0.
        h = h * 257u + static_cast<std::uint32_t>(Arrays::hashCode(inner));
    }
    return static_cast<std::int32_t>(h);
}

}  // namespace

std::int32_t Arrays::hashCode(const std::vector<IntArray>& data) {
    return nestedHash(data);
}
std::int32_t Arrays::hashCode(const std::vector<ShortArray>& data) {
    return nestedHash(data);
}
std::int32_t Arrays::hashCode(const std::vector<std::vector<ShortArray>>& data) {
    return nestedHash(data);
}

}  // namespace encengine
