/*
 * Adds integers to a big-endian counter block. The integer becomes its shortest two's-complement
 * bytes, left-padded with zeros to the block's length, and is added byte by byte with the carry
 * running toward index 0. Each add replaces the stored block with a new array.
 */
#include "encengine/textengine/CounterCTR.h"

#include "encengine/foundation/Exceptions.h"

namespace encengine {

void CounterCTR::add(std::int64_t n) {
    counter = add(counter, bigIntegerToByteArray(n, static_cast<std::int32_t>(counter.size())));
}

ByteArray CounterCTR::add(const ByteArray& a, const ByteArray& b) {
    if (b.size() < a.size()) {
        checkIndex(b.size(), static_cast<std::int64_t>(a.size()) - 1);
    }
    ByteArray sum(a.size());
    int carry = 0;
    for (std::size_t i = a.size(); i-- > 0;) {
        const int s = u8(a[i]) + u8(b[i]) + carry;
        sum[i] = static_cast<std::int8_t>(s);
        carry = s >> 8;
    }
    return sum;
}

ByteArray CounterCTR::bigIntegerToByteArray(std::int64_t value, std::int32_t length) {
    // Minimal two's complement: drop leading bytes that only repeat the sign of the next one.
    ByteArray bytes(8);
    for (int i = 0; i < 8; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<std::int8_t>(value >> (56 - 8 * i));
    std::size_t first = 0;
    // For example, 255 is 00..00 FF: bytes[6] is 0 and bytes[7] is negative, so the loop stops at
    // 6 and leaves {00, FF}.
    while (first < 7 && ((bytes[first] == 0 && bytes[first + 1] >= 0) ||
                         (bytes[first] == -1 && bytes[first + 1] < 0))) {
        ++first;
    }
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(first));
    if (length == 0) throw ArithmeticError("/ by zero");
    const auto count = static_cast<std::int32_t>(bytes.size());
    const std::int32_t r = count % length;  // truncating, so r >= 0 whatever the sign of length
    if (r < 1) return bytes;
    // With 2 bytes and a 16-byte counter, r = 2 and size = 16, so the bytes land at the end of a
    // 16-byte array.
    const std::int64_t size = static_cast<std::int64_t>(count) + length - r;
    checkArrayLength(size);
    ByteArray out(static_cast<std::size_t>(size));
    checkRange(out, size - count, count);
    std::copy(bytes.begin(), bytes.end(), out.end() - count);
    return out;
}

}  // namespace encengine
