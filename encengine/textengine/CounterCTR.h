// The counter block of one counter-mode member of a cipher cascade: a private copy of the
// nonce piece it starts from, and big-endian counter arithmetic on such blocks.
#pragma once

#include <cstdint>

#include "encengine/foundation/Types.h"

namespace encengine {

class CounterCTR final {
public:
    explicit CounterCTR(const ByteArray& counter) : counter(counter) {}

    // The stored block itself.
    ByteArray& getCounter() noexcept { return counter; }
    const ByteArray& getCounter() const noexcept { return counter; }
    // counter = add(counter, bigIntegerToByteArray(n, counter length)).
    void add(std::int64_t n);

    // a + b byte by byte from the last index of a to the first, both unsigned, the carry out
    // of the first byte dropped; b must be at least as long as a (IndexError otherwise) and
    // only its first a.size() bytes count.
    static ByteArray add(const ByteArray& a, const ByteArray& b);
    // The minimal two's-complement big-endian bytes of value, left-padded with zeros to a
    // multiple of length when their count is not one. Length 0 is an ArithmeticError
    // "/ by zero".
    static ByteArray bigIntegerToByteArray(std::int64_t value, std::int32_t length);
    static ByteArray getByteArrayCopy(const ByteArray& bytes) { return bytes; }

private:
    ByteArray counter;
};

}  // namespace encengine
