#include "encengine/steganography/F5Embedding.h"

#include <algorithm>
#include <vector>

#include "encengine/foundation/Exceptions.h"
#include "encengine/steganography/CoeffWrapper.h"
#include "encengine/steganography/F5RandomPW.h"
#include "encengine/steganography/KeyedPermutation.h"

namespace encengine {

namespace {

// The payload as a bit stream: each byte XOR the next key-stream byte, bit 0 first. A byte is
// fetched (and a key-stream byte drawn) only when its first bit is needed.
class PayloadBits {
public:
    PayloadBits(const ByteArray& data, F5RandomPW& random) : data(data), random(random) {}

    // The next bit, or -1 once the payload has ended.
    int next() {
        if (bitsLeft == 0) {
            if (read == data.size()) return -1;
            current = (u8(data[read++]) ^ random.getNextByte()) & 0xFF;
            bitsLeft = 8;
        }
        const int bit = current & 1;
        current >>= 1;
        --bitsLeft;
        return bit;
    }

private:
    const ByteArray& data;
    F5RandomPW& random;
    std::size_t read = 0;
    int current = 0;
    int bitsLeft = 0;
};

// How far ahead of the walk coefficients are fetched.
constexpr int kLookAhead = 16;

inline bool usable(const IntArray& c, int p) { return (p & 63) != 0 && c[static_cast<std::size_t>(p)] != 0; }

// Moves a coefficient one step toward zero; returns the new value.
inline std::int32_t shrink(std::int32_t& v) { return v > 0 ? --v : ++v; }

}  // namespace

std::int64_t F5Embedding::expectedCapacity(const IntArray& coefficients) {
    std::int64_t zeros = 0;
    std::int64_t ones = 0;
    for (std::size_t p = 0; p < coefficients.size(); ++p) {
        if ((p & 63) == 0) continue;
        const std::int32_t v = coefficients[p];
        if (v == 0) ++zeros;
        if (v == 1 || v == -1) ++ones;
    }
    const auto n = static_cast<std::int64_t>(coefficients.size());
    return n - n / 64 - zeros - ones + static_cast<std::int64_t>(0.49 * static_cast<double>(ones));
}

int F5Embedding::chooseK(std::int64_t expected, std::int64_t length) {
    for (int i = 1; i <= 7; ++i) {
        const std::int64_t n = (std::int64_t{1} << i) - 1;
        const std::int64_t u = expected * i / n;
        const std::int64_t bytes = (u - u % n) / 8;
        if (bytes == 0 || bytes < length + 4) return i - 1;
    }
    return 7;
}

int F5Embedding::embed(IntArray& coefficients, const ByteArray& key, const ByteArray& payload) {
    KeyedPermutation keyed(key, static_cast<int>(coefficients.size()));
    return embed(coefficients, keyed, payload);
}

int F5Embedding::embed(IntArray& coefficients, KeyedPermutation& keyed, const ByteArray& payload) {
    const int total = static_cast<int>(coefficients.size());
    if (keyed.size() != total) {
        throw InvalidStateError("permutation of " + std::to_string(keyed.size()) + " for " +
                                std::to_string(total) + " coefficients");
    }
    const std::int64_t expected = expectedCapacity(coefficients);

    keyed.finish();
    F5RandomPW& random = keyed.random();
    const std::span<const std::int32_t> order = keyed.permutation().order();
    // The walk visits the coefficients in permuted order: a coefficient a fixed distance ahead
    // is fetched into the cache while the current ones are looked at.
    const auto position = [&order, &coefficients, total](int i) {
        if (i + kLookAhead < total) __builtin_prefetch(coefficients.data() + order[static_cast<std::size_t>(i + kLookAhead)]);
        return order[static_cast<std::size_t>(i)];
    };

    const std::int64_t length = std::min<std::int64_t>(static_cast<std::int64_t>(payload.size()), MAX_LENGTH);
    const int k = chooseK(expected, length);
    const int n = k == 0 ? 1 : (1 << k) - 1;

    // Status word: length in bits 0-22, k in bits 24-26, masked by four signed key-stream bytes.
    std::uint32_t word = static_cast<std::uint32_t>(length) | (static_cast<std::uint32_t>(k) << 24);
    for (int shift = 0; shift < 32; shift += 8) {
        word ^= static_cast<std::uint32_t>(random.getNextByte()) << shift;
    }

    PayloadBits bits(payload, random);
    int statusBits = 0;
    const auto nextBit = [&]() { return statusBits < 32 ? static_cast<int>((word >> statusBits++) & 1) : bits.next(); };

    if (n == 1) {
        // One bit per usable coefficient; a shrunk coefficient passes its bit on.
        int bit = nextBit();
        for (int i = 0; i < total && bit >= 0; ++i) {
            const int p = position(i);
            if (!usable(coefficients, p)) continue;
            std::int32_t& v = coefficients[static_cast<std::size_t>(p)];
            if (CoeffWrapper::f5Bit(v) != bit && shrink(v) == 0) continue;
            bit = nextBit();
        }
        return n;
    }

    // Matrix code. The status word first, one bit per usable coefficient.
    int t = 0;
    while (statusBits < 32) {
        if (t >= total) return n;  // the positions ran out inside the status word
        const int p = position(t++);
        if (!usable(coefficients, p)) continue;
        std::int32_t& v = coefficients[static_cast<std::size_t>(p)];
        const int bit = static_cast<int>((word >> statusBits) & 1);
        if (CoeffWrapper::f5Bit(v) != bit && shrink(v) == 0) continue;
        ++statusBits;
    }

    std::vector<int> slots(static_cast<std::size_t>(n));
    for (;;) {
        // A group of k payload bits, bit 0 first; a short last group is padded with zeros.
        int group = 0;
        bool last = false;
        for (int b = 0; b < k; ++b) {
            const int bit = bits.next();
            if (bit < 0) {
                last = true;
                break;
            }
            group |= bit << b;
        }
        // Fill a codeword from t; after a shrinkage the zeroed coefficient is skipped and the
        // codeword reaches one coefficient further.
        int end;
        for (;;) {
            int j = t;
            int filled = 0;
            while (filled < n) {
                if (j >= total) return n;  // capacity exhausted
                const int p = position(j++);
                if (usable(coefficients, p)) slots[static_cast<std::size_t>(filled++)] = p;
            }
            end = j;
            int hash = 0;
            for (int s = 1; s <= n; ++s) {
                if (CoeffWrapper::f5Bit(coefficients[static_cast<std::size_t>(slots[static_cast<std::size_t>(s - 1)])]) == 1) {
                    hash ^= s;
                }
            }
            const int d = hash ^ group;
            if (d == 0) break;
            std::int32_t& v = coefficients[static_cast<std::size_t>(slots[static_cast<std::size_t>(d - 1)])];
            if (shrink(v) != 0) break;
        }
        t = end;
        if (last) return n;
    }
}

}  // namespace encengine
