#include "encengine/steganography/F5Embedding.h"

#include <algorithm>
#include <array>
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

// The walk's view of the coefficients: per block of 64, a word whose bit i tells whether entry
// i can carry a bit (an AC coefficient that is not zero) and a word of their F5 bits. The walk
// jumps across the whole picture at every step; these 1.5 MB (for 2560 x 1600) stay in the
// processor's cache, where the coefficients would not, and a coefficient itself is only read
// to be changed.
class Carrier {
public:
    explicit Carrier(ShortArray& coefficients)
        : coefficients(coefficients), words(2 * ((coefficients.size() + 63) / 64)) {
        const std::size_t whole = coefficients.size() / 64;
        for (std::size_t b = 0; b < whole; ++b)
            CoeffWrapper::packBlock(coefficients.data() + 64 * b, words.data() + 2 * b);
        if (const std::size_t rest = coefficients.size() % 64; rest != 0) {
            std::array<std::int16_t, 64> last{};  // reads as zeros beyond the end
            std::copy(coefficients.end() - static_cast<std::ptrdiff_t>(rest), coefficients.end(),
                      last.begin());
            CoeffWrapper::packBlock(last.data(), words.data() + 2 * whole);
        }
        for (std::size_t w = 0; w < words.size(); w += 2) {
            words[w] = ~words[w] & ~std::uint64_t{1};  // not zero, and not the DC entry 0
        }
    }

    // Positions p are indices of the coefficient array, never negative.
    bool usable(int p) const noexcept { return ((pair(p)[0] >> lane(p)) & 1) != 0; }
    int bit(int p) const noexcept { return static_cast<int>((pair(p)[1] >> lane(p)) & 1); }
    void prefetch(int p) const noexcept { __builtin_prefetch(pair(p)); }

    // Moves coefficient p one step toward zero; false when it has become zero.
    bool shrink(int p) noexcept {
        std::int16_t& v = coefficients[static_cast<std::size_t>(p)];
        v = static_cast<std::int16_t>(v > 0 ? v - 1 : v + 1);
        std::uint64_t* flags = words.data() + 2 * (static_cast<std::size_t>(p) / 64);
        const std::uint64_t mask = std::uint64_t{1} << lane(p);
        if (v == 0) {
            flags[0] &= ~mask;
            return false;
        }
        flags[1] = CoeffWrapper::f5Bit(v) != 0 ? flags[1] | mask : flags[1] & ~mask;
        return true;
    }

private:
    const std::uint64_t* pair(int p) const noexcept {
        return words.data() + 2 * (static_cast<std::size_t>(p) / 64);
    }
    static unsigned lane(int p) noexcept { return static_cast<unsigned>(p) % 64; }

    ShortArray& coefficients;
    std::vector<std::uint64_t> words;
};

// How far ahead of the walk the flags are fetched.
constexpr int kLookAhead = 16;

}  // namespace

std::int64_t F5Embedding::expectedCapacity(const ShortArray& coefficients) {
    // Counted over every entry (a loop without branches), then the DC entries taken out.
    std::int64_t zeros = 0;
    std::int64_t ones = 0;
    for (const std::int16_t v : coefficients) {
        zeros += v == 0;
        ones += (v == 1) | (v == -1);
    }
    for (std::size_t p = 0; p < coefficients.size(); p += 64) {
        const std::int16_t v = coefficients[p];
        zeros -= v == 0;
        ones -= (v == 1) | (v == -1);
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

int F5Embedding::embed(ShortArray& coefficients, const ByteArray& key, const ByteArray& payload) {
    KeyedPermutation keyed(key, static_cast<int>(coefficients.size()));
    return embed(coefficients, keyed, payload);
}

int F5Embedding::embed(ShortArray& coefficients, KeyedPermutation& keyed, const ByteArray& payload) {
    const int total = static_cast<int>(coefficients.size());
    if (keyed.size() != total) {
        throw InvalidStateError("permutation of " + std::to_string(keyed.size()) + " for " +
                                std::to_string(total) + " coefficients");
    }
    const std::int64_t expected = expectedCapacity(coefficients);

    Carrier carrier(coefficients);

    keyed.finish();
    F5RandomPW& random = keyed.random();
    const std::span<const std::int32_t> order = keyed.permutation().order();
    // The walk visits the coefficients in permuted order: the flags of the one a fixed distance
    // ahead are fetched while the current ones are looked at.
    const auto position = [&order, &carrier, total](int i) {
        if (i + kLookAhead < total)
            carrier.prefetch(order[static_cast<std::size_t>(i + kLookAhead)]);
        return order[static_cast<std::size_t>(i)];
    };

    const std::int64_t length =
        std::min<std::int64_t>(static_cast<std::int64_t>(payload.size()), MAX_LENGTH);
    const int k = chooseK(expected, length);
    const int n = k == 0 ? 1 : (1 << k) - 1;

    // Status word: length in bits 0-22, k in bits 24-26, masked by four signed key-stream bytes.
    std::uint32_t word = static_cast<std::uint32_t>(length) | (static_cast<std::uint32_t>(k) << 24);
    for (int shift = 0; shift < 32; shift += 8) {
        word ^= static_cast<std::uint32_t>(random.getNextByte()) << shift;
    }

    PayloadBits bits(payload, random);
    int statusBits = 0;
    const auto nextBit = [&]() {
        return statusBits < 32 ? static_cast<int>((word >> statusBits++) & 1) : bits.next();
    };

    if (n == 1) {
        // One bit per usable coefficient; a shrunk coefficient passes its bit on.
        int bit = nextBit();
        for (int i = 0; i < total && bit >= 0; ++i) {
            const int p = position(i);
            if (!carrier.usable(p)) continue;
            if (carrier.bit(p) != bit && !carrier.shrink(p)) continue;
            bit = nextBit();
        }
        return n;
    }

    // Matrix code. The status word first, one bit per usable coefficient.
    int t = 0;
    while (statusBits < 32) {
        if (t >= total) return n;  // the positions ran out inside the status word
        const int p = position(t++);
        if (!carrier.usable(p)) continue;
        const int bit = static_cast<int>((word >> statusBits) & 1);
        if (carrier.bit(p) != bit && !carrier.shrink(p)) continue;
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
                if (carrier.usable(p)) slots[static_cast<std::size_t>(filled++)] = p;
            }
            end = j;
            int hash = 0;
            for (int s = 1; s <= n; ++s) {
                if (carrier.bit(slots[static_cast<std::size_t>(s - 1)]) == 1) hash ^= s;
            }
            const int d = hash ^ group;
            if (d == 0) break;
            if (carrier.shrink(slots[static_cast<std::size_t>(d - 1)])) break;
        }
        t = end;
        if (last) return n;
    }
}

}  // namespace encengine
