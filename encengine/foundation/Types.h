// The engine's value model: signed bytes, 32-bit ints and 64-bit longs with wrap-around,
// and arrays that carry their length and are range-checked where an operation starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace encengine {

using ByteArray = std::vector<std::int8_t>;
using ShortArray = std::vector<std::int16_t>;
using IntArray = std::vector<std::int32_t>;
using LongArray = std::vector<std::int64_t>;
using BoolArray = std::vector<bool>;
// Text is a sequence of UTF-16 units; a char array is the same thing.
using CharArray = std::u16string;

// An array that may be absent, or that the engine keeps shared with its caller.
using ByteArrayPtr = std::shared_ptr<ByteArray>;

// The IndexError of checkRange, out of line.
[[noreturn]] void raiseRangeError(std::size_t size, std::int64_t off, std::int64_t len);

// Raises IndexError unless [off, off + len) lies inside an array of `size` elements.
// Offsets and lengths arrive as 32-bit ints; the sum is formed in 64 bits so it cannot wrap.
// Inline: the modes run it several times for every message.
inline void checkRange(std::size_t size, std::int64_t off, std::int64_t len) {
    if (off < 0 || len < 0 ||
        static_cast<std::uint64_t>(off) + static_cast<std::uint64_t>(len) >
            static_cast<std::uint64_t>(size)) {
        raiseRangeError(size, off, len);
    }
}

template <typename Array>
inline void checkRange(const Array& array, std::int64_t off, std::int64_t len) {
    checkRange(array.size(), off, len);
}

// Raises IndexError unless 0 <= index < size.
void checkIndex(std::size_t size, std::int64_t index);

// Raises NegativeArraySizeError for a negative length, as allocating such an array would.
void checkArrayLength(std::int64_t length);

// Zero-fills memory in a way the optimiser may not remove, for key material.
void secureWipe(void* data, std::size_t size) noexcept;

template <typename T>
inline void secureWipe(std::vector<T>& data) noexcept {
    if (!data.empty()) secureWipe(data.data(), data.size() * sizeof(T));
}

inline void secureWipe(std::u16string& data) noexcept {
    if (!data.empty()) secureWipe(data.data(), data.size() * sizeof(char16_t));
}

// Double to 32-bit int with the engine's rules: NaN gives 0, values out of range saturate,
// everything else truncates toward zero.
std::int32_t doubleToInt(double value) noexcept;
std::int64_t doubleToLong(double value) noexcept;

// Unsigned view of a signed byte.
constexpr std::int32_t u8(std::int8_t b) noexcept {
    return b & 0xFF;
}

}  // namespace encengine
