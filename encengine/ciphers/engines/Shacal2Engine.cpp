#include "encengine/ciphers/engines/Shacal2Engine.h"

#include <atomic>
#include <bit>

#include "encengine/ciphers/engines/BlockCipherChecks.h"
#include "encengine/foundation/CpuFeatures.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/Pack.h"
#include "encengine/foundation/Sha256Common.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ENCENGINE_SHACAL2_X86 1
#endif

namespace encengine {

namespace {

using sha256::K;

// FIPS 180-4, 4.1.2 (the SHA-256 functions; SHACAL-2 runs its rounds as a cipher).
using sha256::Sum0;
using sha256::Sum1;
using sha256::Theta0;
using sha256::Theta1;

inline std::uint32_t Ch(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return (x & y) ^ (~x & z);
}
inline std::uint32_t Maj(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return (x & y) ^ (x & z) ^ (y & z);
}

#if ENCENGINE_SHACAL2_X86
// Intel SHA extensions: two rounds per instruction, on the state split into the words A, B, E, F
// and C, D, G, H. The schedule already holds W[i] + K[i], the instruction's message input.
// Independent blocks share each step, so one block's rounds fill the other's wait.
template <int N>
__attribute__((target("sha,ssse3,sse4.1"))) void encryptWithShaInstructions(
    const std::uint32_t* wk, const std::int8_t* const* in, std::int8_t* const* out) noexcept {
    const __m128i byteSwap = _mm_set_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3);
    __m128i abef[N], cdgh[N];
    for (int n = 0; n < N; ++n) {
        // a b c d and e f g h as native words, lowest lane first; then the lanes of each pair
        // swapped, and the halves regrouped.
        __m128i abcd =
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in[n])), byteSwap);
        __m128i efgh = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(in[n] + 16)), byteSwap);
        abcd = _mm_shuffle_epi32(abcd, 0xB1);      // b a d c
        efgh = _mm_shuffle_epi32(efgh, 0xB1);      // f e h g
        abef[n] = _mm_unpacklo_epi64(efgh, abcd);  // f e b a: A in the top lane
        cdgh[n] = _mm_unpackhi_epi64(efgh, abcd);  // h g d c
    }
    for (int i = 0; i < Shacal2Engine::ROUNDS; i += 4) {
        const __m128i message = _mm_loadu_si128(reinterpret_cast<const __m128i*>(wk + i));
        const __m128i upper = _mm_shuffle_epi32(message, 0x0E);
        for (int n = 0; n < N; ++n)
            cdgh[n] = _mm_sha256rnds2_epu32(cdgh[n], abef[n], message);
        for (int n = 0; n < N; ++n)
            abef[n] = _mm_sha256rnds2_epu32(abef[n], cdgh[n], upper);
    }
    for (int n = 0; n < N; ++n) {
        const __m128i abcd = _mm_shuffle_epi8(
            _mm_shuffle_epi32(_mm_unpackhi_epi64(abef[n], cdgh[n]), 0xB1), byteSwap);
        const __m128i efgh = _mm_shuffle_epi8(
            _mm_shuffle_epi32(_mm_unpacklo_epi64(abef[n], cdgh[n]), 0xB1), byteSwap);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[n]), abcd);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[n] + 16), efgh);
    }
}

bool detectShaInstructions() {
    return CpuFeatures::get().sha;
}
#else
bool detectShaInstructions() {
    return false;
}
#endif

std::atomic<bool>& hardwareRoundsEnabled() {
    static std::atomic<bool> enabled{detectShaInstructions()};
    return enabled;
}

}  // namespace

bool Shacal2Engine::hardwareRoundsAvailable() {
    return detectShaInstructions();
}

void Shacal2Engine::setHardwareRoundsEnabled(bool enabled) {
    hardwareRoundsEnabled().store(enabled && detectShaInstructions());
}

Shacal2Engine::~Shacal2Engine() {
    secureWipe(workingKey.data(), sizeof workingKey);
}

void Shacal2Engine::init(bool forEncryption, const CipherParametersPtr& params) {
    const auto* key = dynamic_cast<const KeyParameter*>(params.get());
    if (key == nullptr) throw InvalidArgumentError("only simple KeyParameter expected.");
    setKey(key->getKey());
    this->forEncryption = forEncryption;
    keyed = true;
}

void Shacal2Engine::setKey(const ByteArray& key) {
    if (key.size() < 16 || key.size() > 64 || key.size() % 8 != 0) {
        throw InvalidArgumentError("Shacal2-key must be 16 - 64 bytes and multiple of 8");
    }
    // FIPS 180-4, 6.2.2 step 1, with the key as the message block (zero-padded to 64 bytes).
    std::array<std::uint32_t, ROUNDS> W{};
    for (std::size_t i = 0; i < key.size() / 4; ++i)
        W[i] = Pack::loadBE32(key.data() + 4 * i);
    for (int t = 16; t < ROUNDS; ++t) {
        W[t] = Theta1(W[t - 2]) + W[t - 7] + Theta0(W[t - 15]) + W[t - 16];
    }
    for (int t = 0; t < ROUNDS; ++t)
        workingKey[t] = W[t] + K[t];
    secureWipe(W.data(), sizeof W);
}

void Shacal2Engine::requireKeyed() const {
    if (!keyed) throw InvalidStateError("Shacal2 not initialised");
}

int Shacal2Engine::processBlock(const ByteArray& in, int inOff, ByteArray& out, int outOff) {
    return processChecked(in, inOff, out, outOff);
}

template <int N>
void Shacal2Engine::processLanes(const std::int8_t* const* in,
                                 std::int8_t* const* out) const noexcept {
    if (forEncryption) {
        encryptBlocks<N>(in, out);
    } else {
        for (int n = 0; n < N; ++n)
            decryptBlock(in[n], out[n]);
    }
}

template <int N>
void Shacal2Engine::encryptBlocks(const std::int8_t* const* in,
                                  std::int8_t* const* out) const noexcept {
#if ENCENGINE_SHACAL2_X86
    if (hardwareRoundsEnabled().load(std::memory_order_relaxed)) {
        encryptWithShaInstructions<N>(workingKey.data(), in, out);
        return;
    }
#endif
    std::uint32_t s[N][8];
    for (int n = 0; n < N; ++n) {
        for (int i = 0; i < 8; ++i)
            s[n][i] = Pack::loadBE32(in[n] + 4 * i);
    }
    // FIPS 180-4, 6.2.2 steps 2-3; the words rename themselves instead of moving: in round t,
    // a is s[(8 - t) % 8], b is s[(9 - t) % 8], and so on.
    const std::uint32_t* wk = workingKey.data();
    auto round = [&](int a, int b, int c, int d, int e, int f, int g, int h, int t) {
        for (int n = 0; n < N; ++n) {
            std::uint32_t* v = s[n];
            const std::uint32_t t1 = v[h] + Sum1(v[e]) + Ch(v[e], v[f], v[g]) + wk[t];
            const std::uint32_t t2 = Sum0(v[a]) + Maj(v[a], v[b], v[c]);
            v[d] += t1;
            v[h] = t1 + t2;
        }
    };
    for (int t = 0; t < ROUNDS; t += 8) {
        round(0, 1, 2, 3, 4, 5, 6, 7, t);
        round(7, 0, 1, 2, 3, 4, 5, 6, t + 1);
        round(6, 7, 0, 1, 2, 3, 4, 5, t + 2);
        round(5, 6, 7, 0, 1, 2, 3, 4, t + 3);
        round(4, 5, 6, 7, 0, 1, 2, 3, t + 4);
        round(3, 4, 5, 6, 7, 0, 1, 2, t + 5);
        round(2, 3, 4, 5, 6, 7, 0, 1, t + 6);
        round(1, 2, 3, 4, 5, 6, 7, 0, t + 7);
    }
    for (int n = 0; n < N; ++n) {
        for (int i = 0; i < 8; ++i)
            Pack::storeBE32(s[n][i], out[n] + 4 * i);
    }
}

// Each round undone, last round first: the words before a round follow from those after it,
// since six of them are only renamed and the other two differ by the round's sums.
void Shacal2Engine::decryptBlock(const std::int8_t* in, std::int8_t* out) const noexcept {
    std::uint32_t s[8];
    for (int i = 0; i < 8; ++i)
        s[i] = Pack::loadBE32(in + 4 * i);
    const std::uint32_t* wk = workingKey.data();
    auto unround = [&](int a, int b, int c, int d, int e, int f, int g, int h, int t) {
        // After round t the new a sits in s[h] and the new e in s[d].
        const std::uint32_t t2 = Sum0(s[a]) + Maj(s[a], s[b], s[c]);
        const std::uint32_t t1 = s[h] - t2;
        s[d] -= t1;
        s[h] = t1 - Sum1(s[e]) - Ch(s[e], s[f], s[g]) - wk[t];
    };
    for (int t = ROUNDS - 8; t >= 0; t -= 8) {
        unround(1, 2, 3, 4, 5, 6, 7, 0, t + 7);
        unround(2, 3, 4, 5, 6, 7, 0, 1, t + 6);
        unround(3, 4, 5, 6, 7, 0, 1, 2, t + 5);
        unround(4, 5, 6, 7, 0, 1, 2, 3, t + 4);
        unround(5, 6, 7, 0, 1, 2, 3, 4, t + 3);
        unround(6, 7, 0, 1, 2, 3, 4, 5, t + 2);
        unround(7, 0, 1, 2, 3, 4, 5, 6, t + 1);
        unround(0, 1, 2, 3, 4, 5, 6, 7, t);
    }
    for (int i = 0; i < 8; ++i)
        Pack::storeBE32(s[i], out + 4 * i);
}

// The widths the whole-block paths use, instantiated here where the rounds are defined.
template void Shacal2Engine::processLanes<1>(const std::int8_t* const*,
                                             std::int8_t* const*) const noexcept;
template void Shacal2Engine::processLanes<2>(const std::int8_t* const*,
                                             std::int8_t* const*) const noexcept;
template void Shacal2Engine::processLanes<4>(const std::int8_t* const*,
                                             std::int8_t* const*) const noexcept;

}  // namespace encengine
