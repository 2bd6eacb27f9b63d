#include "encengine/foundation/SHA1Digest.h"

#include <bit>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "encengine/foundation/CpuFeatures.h"
#include "encengine/foundation/Pack.h"

namespace encengine {

namespace {

// FIPS 180-4, 4.2.1: the round constants of the four stages.
constexpr std::uint32_t Y1 = 0x5a827999;
constexpr std::uint32_t Y2 = 0x6ed9eba1;
constexpr std::uint32_t Y3 = 0x8f1bbcdc;
constexpr std::uint32_t Y4 = 0xca62c1d6;

// FIPS 180-4, 4.1.1: Ch, Parity and Maj.
inline std::uint32_t f(std::uint32_t u, std::uint32_t v, std::uint32_t w) {
    return (u & v) | (~u & w);
}
inline std::uint32_t h(std::uint32_t u, std::uint32_t v, std::uint32_t w) {
    return u ^ v ^ w;
}
inline std::uint32_t g(std::uint32_t u, std::uint32_t v, std::uint32_t w) {
    return (u & v) | (u & w) | (v & w);
}

// One round; the caller rotates the roles of the five working variables instead of moving them.
template <typename F>
inline void round(std::uint32_t a, std::uint32_t& b, std::uint32_t c, std::uint32_t d,
                  std::uint32_t& e, std::uint32_t k, std::uint32_t w, F fn) {
    e += std::rotl(a, 5) + fn(b, c, d) + k + w;
    b = std::rotl(b, 30);
}

// Word t of the message schedule, kept in a 16-word ring:
// W[t] = ROTL1(W[t-3] ^ W[t-8] ^ W[t-14] ^ W[t-16]) from t = 16 on.
inline std::uint32_t word(std::uint32_t* W, int t) {
    if (t >= 16) {
        W[t & 15] = std::rotl(W[(t - 3) & 15] ^ W[(t - 8) & 15] ^ W[(t - 14) & 15] ^ W[t & 15], 1);
    }
    return W[t & 15];
}

// Five rounds of one stage from round t on; afterwards the variables have their roles back.
template <typename F>
inline void fiveRounds(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d,
                       std::uint32_t& e, std::uint32_t* W, int t, std::uint32_t k, F fn) {
    round(a, b, c, d, e, k, word(W, t), fn);
    round(e, a, b, c, d, k, word(W, t + 1), fn);
    round(d, e, a, b, c, k, word(W, t + 2), fn);
    round(c, d, e, a, b, k, word(W, t + 3), fn);
    round(b, c, d, e, a, k, word(W, t + 4), fn);
}

void compressPortable(std::uint32_t* H, const std::uint8_t* in, std::size_t blocks) {
    std::uint32_t W[16];
    for (; blocks != 0; --blocks, in += 64) {
        for (int i = 0; i < 16; ++i)
            W[i] = Pack::loadBE32(in + 4 * i);
        std::uint32_t a = H[0], b = H[1], c = H[2], d = H[3], e = H[4];
#pragma GCC unroll 16
        for (int i = 0; i < 80; i += 5) {
            if (i < 20)
                fiveRounds(a, b, c, d, e, W, i, Y1, f);
            else if (i < 40)
                fiveRounds(a, b, c, d, e, W, i, Y2, h);
            else if (i < 60)
                fiveRounds(a, b, c, d, e, W, i, Y3, g);
            else
                fiveRounds(a, b, c, d, e, W, i, Y4, h);
        }
        H[0] += a;
        H[1] += b;
        H[2] += c;
        H[3] += d;
        H[4] += e;
    }
}

#if defined(__x86_64__)
// Four rounds (group i) of the SHA extensions: sha1rnds4 on {A, B, C, D}, sha1nexte forming the
// next group's E + W, sha1msg1 and sha1msg2 expanding the schedule four words at a time.
template <int i>
[[gnu::target("sha,sse4.1"), gnu::always_inline]] inline void fourRounds(__m128i& abcd, __m128i& e,
                                                                         __m128i* M) {
    __m128i& m = M[i & 3];
    if constexpr (i >= 4) {
        m = _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(m, M[(i + 1) & 3]), M[(i + 2) & 3]),
                               M[(i + 3) & 3]);
    }
    const __m128i ew = i == 0 ? _mm_add_epi32(e, m) : _mm_sha1nexte_epu32(e, m);
    e = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, ew, i / 5);
}

template <int... i>
[[gnu::target("sha,sse4.1"), gnu::always_inline]] inline void allRounds(
    __m128i& abcd, __m128i& e, __m128i* M, std::integer_sequence<int, i...>) {
    (fourRounds<i>(abcd, e, M), ...);
}

[[gnu::target("sha,sse4.1")]] void compressSha(std::uint32_t* H, const std::uint8_t* in,
                                               std::size_t blocks) {
    const __m128i byteSwap = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    // A sits in the top lane, E in the top lane of its own register.
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(H)), 0x1B);
    __m128i e0 = _mm_set_epi32(static_cast<int>(H[4]), 0, 0, 0);
    for (; blocks != 0; --blocks, in += 64) {
        const __m128i abcdSaved = abcd;
        __m128i M[4];
        for (int j = 0; j < 4; ++j) {
            M[j] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * j)),
                                    byteSwap);
        }
        // e carries E into the first group and then the state before the last group, from
        // which sha1nexte derives the final E.
        __m128i e = e0;
        allRounds(abcd, e, M, std::make_integer_sequence<int, 20>());
        e0 = _mm_sha1nexte_epu32(e, e0);
        abcd = _mm_add_epi32(abcd, abcdSaved);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(H), _mm_shuffle_epi32(abcd, 0x1B));
    H[4] = static_cast<std::uint32_t>(_mm_extract_epi32(e0, 3));
}
#endif

}  // namespace

SHA1Digest::SHA1Digest() : GeneralDigest(5) {
    reset();
}

SHA1Digest::SHA1Digest(const ByteArray& encodedState) : GeneralDigest(5, encodedState) {}

void SHA1Digest::resetChain() {
    H = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0, 0, 0, 0};
}

void SHA1Digest::processBlocks(const std::uint8_t* in, std::size_t blocks) {
#if defined(__x86_64__)
    static const bool sha = CpuFeatures::get().sha;
    if (sha) {
        compressSha(H.data(), in, blocks);
        return;
    }
#endif
    compressPortable(H.data(), in, blocks);
}

}  // namespace encengine
