/*
 * Out-of-line checks and conversions behind Types.h: range and index errors with their messages,
 * the negative-length check, a zeroing that explicit_bzero keeps in place, and saturating double
 * conversions.
 */
#include "encengine/foundation/Types.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "encengine/foundation/Exceptions.h"

namespace encengine {

void raiseRangeError(std::size_t size, std::int64_t off, std::int64_t len) {
    throw IndexError("range [" + std::to_string(off) + ", " + std::to_string(off) + " + " +
                     std::to_string(len) + ") out of bounds for length " + std::to_string(size));
}

void checkIndex(std::size_t size, std::int64_t index) {
    // Negative indices are caught first, so the unsigned comparison only has to reject indices at
    // or past size.
    if (index < 0 || static_cast<std::uint64_t>(index) >= static_cast<std::uint64_t>(size)) {
        throw IndexError("Index " + std::to_string(index) + " out of bounds for length " +
                         std::to_string(size));
    }
}

void checkArrayLength(std::int64_t length) {
    if (length < 0) throw NegativeArraySizeError(std::to_string(length));
}

void secureWipe(void* data, std::size_t size) noexcept {
    // explicit_bzero is never elided, even when the memory is dead afterwards.
    if (size != 0) explicit_bzero(data, size);
}

std::int32_t doubleToInt(double value) noexcept {
    if (std::isnan(value)) return 0;
    // Example: 3e9 saturates to 2147483647, -3.7 truncates to -3, and NaN gives 0.
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::int64_t doubleToLong(double value) noexcept {
    if (std::isnan(value)) return 0;
    // This literal is 2^63 as a double, so every value at or above 2^63 saturates. The cast below
    // only sees values in range.
    if (value >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

}  // namespace encengine
