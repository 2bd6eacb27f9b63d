/*
 * The SHA-256 block compression, which SHA224Digest also calls through compress. compress chooses
 * between the SHA-extension path and the portable path by CpuFeatures. Both read each 64-byte
 * block as big-endian words, run 64 rounds and add the result into H[0..7].
 */
#include "encengine/foundation/SHA256Digest.h"

#include <bit>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "encengine/foundation/CpuFeatures.h"
#include "encengine/foundation/Pack.h"
#include "encengine/foundation/Sha256Common.h"
#include "encengine/foundation/Sha2Rounds.h"

namespace encengine {

namespace {

using sha256::K;

using sha256::Sum0;
using sha256::Sum1;
using sha256::Theta0;
using sha256::Theta1;

using Rounds = sha2::Rounds<std::uint32_t, Sum0, Sum1, Theta0, Theta1>;

void compressPortable(std::uint32_t* H, const std::uint8_t* in, std::size_t blocks) {
    std::uint32_t W[16];
    for (; blocks != 0; --blocks, in += 64) {
        for (int i = 0; i < 16; ++i)
            W[i] = Pack::loadBE32(in + 4 * i);
        std::uint32_t S[8];
        for (int i = 0; i < 8; ++i)
            S[i] = H[i];
        // In round 0, b is S[1] and c is S[2]; after that each round hands on its a ^ b.
        std::uint32_t bc = S[1] ^ S[2];
#pragma GCC unroll 64
        // Round t finds a..h at offsets shifted by t in the ring. 64 is a multiple of 8, so
        // afterwards S[0..7] hold a..h in order again for the additions below.
        for (int t = 0; t < 64; ++t)
            Rounds::round(S, t, K[t] + Rounds::word(W, t), bc);
        for (int i = 0; i < 8; ++i)
            H[i] += S[i];
    }
}

#if defined(__x86_64__)
// The SHA extensions: sha256rnds2 runs two rounds on the state split as {A, B, E, F} and
// {C, D, G, H}; sha256msg1 and sha256msg2 expand the schedule four words at a time.
[[gnu::target("sha,sse4.1")]] void compressSha(std::uint32_t* H, const std::uint8_t* in,
                                               std::size_t blocks) {
    // Reverses the bytes within each 32-bit lane, so big-endian message words load as native
    // words.
    const __m128i byteSwap = _mm_set_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3);
    const __m128i abcd =
        _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(H)), 0xB1);
    const __m128i efgh =
        _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(H + 4)), 0x1B);
    // sha256rnds2 wants A, B, E, F in one register and C, D, G, H in the other, A and C in the top
    // lanes. Listed from lane 0 up: abcd is B,A,D,C and efgh is H,G,F,E, so abef becomes F,E,B,A
    // and cdgh becomes H,G,D,C.
    __m128i abef = _mm_alignr_epi8(abcd, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, abcd, 0xF0);
    for (; blocks != 0; --blocks, in += 64) {
        const __m128i abefSaved = abef;
        const __m128i cdghSaved = cdgh;
        __m128i M[4];
        for (int i = 0; i < 16; ++i) {
            __m128i& m = M[i & 3];
            if (i < 4) {
                m = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * i)),
                                     byteSwap);
            } else {
                // W[t..t+3] from W[t-16..t-13] (in m), W[t-15..t-12], W[t-7..t-4] and W[t-4..t-1].
                const __m128i& m1 = M[(i + 1) & 3];
                const __m128i& m2 = M[(i + 2) & 3];
                const __m128i& m3 = M[(i + 3) & 3];
                m = _mm_sha256msg2_epu32(
                    _mm_add_epi32(_mm_sha256msg1_epu32(m, m1), _mm_alignr_epi8(m3, m2, 4)), m3);
            }
            // Each i covers four rounds, with K[4i..4i+3] added to W, so 16 steps make the 64
            // rounds.
            __m128i kw =
                _mm_add_epi32(m, _mm_loadu_si128(reinterpret_cast<const __m128i*>(K + 4 * i)));
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, kw);
            // The first call's new A,B,E,F went into cdgh, since the old A,B,E,F are the next
            // C,D,G,H. This call takes kw's upper two lanes and swaps the roles back.
            abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(kw, 0x0E));
        }
        abef = _mm_add_epi32(abef, abefSaved);
        cdgh = _mm_add_epi32(cdgh, cdghSaved);
    }
    // The inverse of the opening shuffles: the blend gives A,B,C,D and the alignr gives E,F,G,H.
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(H), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(H + 4), _mm_alignr_epi8(dchg, feba, 8));
}
#endif

}  // namespace

SHA256Digest::SHA256Digest() : GeneralDigest(8) {
    reset();
}

SHA256Digest::SHA256Digest(const ByteArray& encodedState) : GeneralDigest(8, encodedState) {}

// FIPS 180-4, 5.3.3.
void SHA256Digest::resetChain() {
    H = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
}

void SHA256Digest::compress(std::uint32_t* H, const std::uint8_t* in, std::size_t blocks) {
#if defined(__x86_64__)
    // A static local, so the CPU is queried only on the first call.
    static const bool sha = CpuFeatures::get().sha;
    if (sha) {
        compressSha(H, in, blocks);
        return;
    }
#endif
    compressPortable(H, in, blocks);
}

}  // namespace encengine
