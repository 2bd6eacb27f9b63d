/*
 * Shared SHA-384/512 machinery: incoming bytes collect in a 128-byte block buffer, and whole
 * blocks go to processBlocks, which normalizes the two length counters and then calls compress.
 * Compress runs one of three compression variants, picked once from the CPU features. doFinal pads
 * through finish, writes the chaining words and resets, so the same object takes the next message.
 * The running state can also be encoded to bytes and restored; restoreState checks the lengths and
 * counts it reads before it changes any field.
 */
#include "encengine/foundation/LongDigest.h"

#include <bit>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "encengine/foundation/CpuFeatures.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Pack.h"
#include "encengine/foundation/Sha2Rounds.h"

namespace encengine {

namespace {

// FIPS 180-4, 4.2.3: the SHA-384/512 constants.
constexpr std::uint64_t K[80] = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc,
    0x3956c25bf348b538, 0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118,
    0xd807aa98a3030242, 0x12835b0145706fbe, 0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2,
    0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235, 0xc19bf174cf692694,
    0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5,
    0x983e5152ee66dfab, 0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4,
    0xc6e00bf33da88fc2, 0xd5a79147930aa725, 0x06ca6351e003826f, 0x142929670a0e6e70,
    0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed, 0x53380d139d95b3df,
    0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30,
    0xd192e819d6ef5218, 0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8,
    0x19a4c116b8d2d0c8, 0x1e376c085141ab53, 0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8,
    0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373, 0x682e6ff3d6b2b8a3,
    0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b,
    0xca273eceea26619c, 0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178,
    0x06f067aa72176fba, 0x0a637dc5a2c898a6, 0x113f9804bef90dae, 0x1b710b35131c471b,
    0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc, 0x431d67c49c100d4c,
    0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817};

// FIPS 180-4, 4.1.3.
inline std::uint64_t Sum0(std::uint64_t x) {
    // These are the round functions of FIPS 180-4; the two schedule functions below end in a plain
    // shift instead of a third rotation.
    return std::rotr(x, 28) ^ std::rotr(x, 34) ^ std::rotr(x, 39);
}
inline std::uint64_t Sum1(std::uint64_t x) {
    return std::rotr(x, 14) ^ std::rotr(x, 18) ^ std::rotr(x, 41);
}
inline std::uint64_t Sigma0(std::uint64_t x) {
    return std::rotr(x, 1) ^ std::rotr(x, 8) ^ (x >> 7);
}
inline std::uint64_t Sigma1(std::uint64_t x) {
    return std::rotr(x, 19) ^ std::rotr(x, 61) ^ (x >> 6);
}

using Rounds = sha2::Rounds<std::uint64_t, Sum0, Sum1, Sigma0, Sigma1>;

// For each block, this loads sixteen big-endian words, copies H into the working variables S, runs
// 80 rounds on K[t] plus schedule word t, and adds S back into H. bc, seeded with S[1] ^ S[2], is
// passed to every round call.
[[gnu::always_inline]] inline void compressBody(std::uint64_t* H, const std::uint8_t* in,
                                                std::size_t blocks) {
    std::uint64_t W[16];
    // blocks counts whole 128-byte blocks; a count of zero leaves H unchanged.
    for (; blocks != 0; --blocks, in += 128) {
        for (int i = 0; i < 16; ++i)
            W[i] = Pack::loadBE64(in + 8 * i);
        std::uint64_t S[8];
        for (int i = 0; i < 8; ++i)
            S[i] = H[i];
        std::uint64_t bc = S[1] ^ S[2];
#pragma GCC unroll 80
        // Full unrolling makes t a constant in each copy of the round.
        for (int t = 0; t < 80; ++t)
            Rounds::round(S, t, K[t] + Rounds::word(W, t), bc);
        for (int i = 0; i < 8; ++i)
            H[i] += S[i];
    }
}

// This out-of-line copy of the body for the default target is the fallback on every platform.
void compressPortable(std::uint64_t* H, const std::uint8_t* in, std::size_t blocks) {
    compressBody(H, in, blocks);
}

#if defined(__x86_64__)
// The same code where BMI2 is present: its three-operand rotate (rorx) saves a move per
// rotation, which is most of the round's extra instructions.
[[gnu::target("bmi,bmi2")]] void compressBmi2(std::uint64_t* H, const std::uint8_t* in,
                                              std::size_t blocks) {
    compressBody(H, in, blocks);
}

// Schedule words t and t + 1 from the 16-word window held as pairs in X, stored as K + W.
[[gnu::target("avx512f,avx512vl,bmi,bmi2"), gnu::always_inline]] inline void scheduleAvx512(
    __m128i* X, std::uint64_t* KW, int t) {
    // j selects the pair holding words t-16 and t-15, which the new words t and t+1 replace. For t
    // = 16, j = 0: w15 is words 1,2; w7 is words 9,10 from X[4],X[5]; w2 is X[7], words 14,15.
    // These are exactly t-15, t-7 and t-2 for both words.
    const int j = (t / 2) & 7;
    const __m128i w15 = _mm_alignr_epi8(X[(j + 1) & 7], X[j], 8);
    const __m128i w7 = _mm_alignr_epi8(X[(j + 5) & 7], X[(j + 4) & 7], 8);
    const __m128i w2 = X[(j + 7) & 7];
    // The ternary-logic immediate 0x96 is the three-input XOR.
    const __m128i s0 = _mm_ternarylogic_epi64(_mm_ror_epi64(w15, 1), _mm_ror_epi64(w15, 8),
                                              _mm_srli_epi64(w15, 7), 0x96);
    const __m128i s1 = _mm_ternarylogic_epi64(_mm_ror_epi64(w2, 19), _mm_ror_epi64(w2, 61),
                                              _mm_srli_epi64(w2, 6), 0x96);
    X[j] = _mm_add_epi64(_mm_add_epi64(X[j], w7), _mm_add_epi64(s0, s1));
    // The aligned store needs 16-byte alignment. KW is alignas(16), and t is always even here, so
    // KW + t is aligned.
    _mm_store_si128(reinterpret_cast<__m128i*>(KW + t),
                    _mm_add_epi64(X[j], _mm_loadu_si128(reinterpret_cast<const __m128i*>(K + t))));
}

// Where AVX-512VL is present the message schedule runs two words at a time in vector registers
// (its 64-bit lane rotate makes sigma0 and sigma1 four instructions each), sixteen words ahead
// of the scalar rounds and interleaved with them; the rounds read K[t] + W[t] from a table.
[[gnu::target("avx512f,avx512vl,bmi,bmi2")]] void compressAvx512(std::uint64_t* H,
                                                                 const std::uint8_t* in,
                                                                 std::size_t blocks) {
    // The shuffle reverses the bytes inside each 64-bit lane, turning the big-endian message words
    // into native order.
    const __m128i byteSwap = _mm_set_epi8(8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7);
    alignas(16) std::uint64_t KW[80];
    for (; blocks != 0; --blocks, in += 128) {
        // X[j] holds the schedule words 2j and 2j + 1 of the current 16-word window.
        __m128i X[8];
        // The first sixteen schedule words are the message itself; they are loaded as eight pairs,
        // and their K + W sums are stored at once.
        for (int j = 0; j < 8; ++j) {
            X[j] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * j)),
                                    byteSwap);
            _mm_store_si128(
                reinterpret_cast<__m128i*>(KW + 2 * j),
                _mm_add_epi64(X[j], _mm_loadu_si128(reinterpret_cast<const __m128i*>(K + 2 * j))));
        }
        std::uint64_t S[8];
        for (int i = 0; i < 8; ++i)
            S[i] = H[i];
        std::uint64_t bc = S[1] ^ S[2];
#pragma GCC unroll 80
        for (int t = 0; t < 80; ++t) {
            Rounds::round(S, t, KW[t], bc);
            // After each odd round t, this computes words t+15 and t+16: after round 1 it fills in
            // words 16 and 17, and the last call, after round 63, fills in words 78 and 79. Each
            // pair is ready well before its round reads KW, and X[j] is only overwritten once its
            // old words are already in KW.
            if (t % 2 == 1 && t + 15 < 80) scheduleAvx512(X, KW, t + 15);
        }
        for (int i = 0; i < 8; ++i)
            H[i] += S[i];
    }
}
#endif

using CompressFunction = void (*)(std::uint64_t*, const std::uint8_t*, std::size_t);

// This prefers the vector-schedule variant, then BMI2, then the portable code; builds for other
// than x86-64 always get the portable one.
CompressFunction selectCompress() {
#if defined(__x86_64__)
    const CpuFeatures& cpu = CpuFeatures::get();
    if (cpu.avx512vl && cpu.bmi2) return compressAvx512;
    if (cpu.bmi2) return compressBmi2;
#endif
    return compressPortable;
}

// 2^61 - 1 is the largest byte count whose bit count, times 8, still fits in 64 bits.
constexpr std::uint64_t LOW_COUNT_MASK = 0x1FFFFFFFFFFFFFFF;

}  // namespace

void LongDigest::compress(std::uint64_t* H, const std::uint8_t* in, std::size_t blocks) {
    // The function-local static makes the selection run once, on the first call, with the
    // thread-safe initialization C++ guarantees.
    static const CompressFunction selected = selectCompress();
    selected(H, in, blocks);
}

LongDigest::~LongDigest() {
    secureWipe(H.data(), sizeof H);
    secureWipe(buffer.block.data(), buffer.block.size());
}

void LongDigest::copyIn(const LongDigest& t) {
    *this = t;
}

void LongDigest::reset(const Memoable& other) {
    copyIn(sameClass(*this, other));
}

// Example: byteCount1 = 2^61 + 5 moves 1 into byteCount2 and leaves 5, giving a bit length of 1 *
// 2^64 + 40.
void LongDigest::adjustByteCounts() {
    if (byteCount1 > LOW_COUNT_MASK) {
        byteCount2 += byteCount1 >> 61;
        byteCount1 &= LOW_COUNT_MASK;
    }
}

void LongDigest::processBlocks(const std::uint8_t* in, std::size_t blocks) {
    // Normalizing before each block run, as well as in finish, keeps byteCount1 from growing
    // unchecked.
    adjustByteCounts();
    compress(H.data(), in, blocks);
}

void LongDigest::update(std::int8_t in) {
    buffer.absorb(static_cast<std::uint8_t>(in),
                  [this](const std::uint8_t* p, std::size_t n) { processBlocks(p, n); });
    ++byteCount1;
}

void LongDigest::update(const ByteArray& in, int inOff, int len) {
    // The array form of absorb returns the number of bytes it took, which is added to the low
    // counter.
    byteCount1 += buffer.absorb(
        in, inOff, len, [this](const std::uint8_t* p, std::size_t n) { processBlocks(p, n); });
}

void LongDigest::finish() {
    adjustByteCounts();
    // The 128-bit bit length: byteCount2 is its high word, byteCount1 * 8 its low word.
    std::uint8_t bitLength[16];
    Pack::storeBE64(byteCount2, bitLength);
    // After adjustByteCounts, byteCount1 is below 2^61, so the shift by 3 loses no bits.
    Pack::storeBE64(byteCount1 << 3, bitLength + 8);
    // The buffer ends the message with the padding and this 16-byte length, and feeds the last
    // block or blocks through processBlocks.
    buffer.finish(bitLength, sizeof bitLength,
                  [this](const std::uint8_t* p, std::size_t n) { processBlocks(p, n); });
}

int LongDigest::doFinal(ByteArray& out, int outOff) {
    finish();
    // A 64-byte digest writes eight words and a 48-byte digest six. Words past that count are
    // computed but never output.
    const int words = getDigestSize() / 8;
    for (int i = 0; i < words; ++i) {
        Pack::longToBigEndian(static_cast<std::int64_t>(H[static_cast<std::size_t>(i)]), out,
                              outOff + 8 * i);
    }
    // If writing fails, reset is never reached, so the digest stays in its finished state.
    reset();
    return getDigestSize();
}

void LongDigest::reset() {
    byteCount1 = 0;
    byteCount2 = 0;
    buffer.clear();
    // Each subclass supplies its own initial chaining values.
    resetChain();
}

int LongDigest::getEncodedStateSize() const {
    // The layout is 96 fixed bytes plus 8 per whole buffered word. With pos = 21, wOff is 2 and
    // the size is 112.
    return 96 + 8 * static_cast<int>(buffer.pos / 8);
}

void LongDigest::populateState(ByteArray& state) const {
    // With pos = 21, wOff = 2 and xBufOff = 5: block bytes 16..20 go to s[0..4], and the remaining
    // bytes of that 8-byte field keep whatever state held, which is zero for a fresh array from
    // getEncodedState.
    const std::size_t wOff = buffer.pos / 8;
    const std::size_t xBufOff = buffer.pos % 8;
    std::uint8_t* s = reinterpret_cast<std::uint8_t*>(state.data());
    std::memcpy(s, buffer.block.data() + 8 * wOff, xBufOff);
    Pack::storeBE32(static_cast<std::uint32_t>(xBufOff), s + 8);
    Pack::storeBE64(byteCount1, s + 12);
    Pack::storeBE64(byteCount2, s + 20);
    for (std::size_t i = 0; i < 8; ++i)
        Pack::storeBE64(H[i], s + 28 + 8 * i);
    Pack::storeBE32(static_cast<std::uint32_t>(wOff), s + 92);
    std::memcpy(s + 96, buffer.block.data(), 8 * wOff);
}

ByteArray LongDigest::getEncodedState() const {
    ByteArray state(static_cast<std::size_t>(getEncodedStateSize()));
    populateState(state);
    return state;
}

void LongDigest::restoreState(const ByteArray& encodedState) {
    // Checking the 96 fixed bytes first ensures every field read below exists.
    checkRange(encodedState, 0, 96);
    const std::uint8_t* s = reinterpret_cast<const std::uint8_t*>(encodedState.data());
    const std::int32_t xBufOff = static_cast<std::int32_t>(Pack::loadBE32(s + 8));
    const std::int32_t wOff = static_cast<std::int32_t>(Pack::loadBE32(s + 92));
    // Both counts are validated before any field is assigned, so a rejected state leaves the
    // digest as it was.
    if (xBufOff < 0 || xBufOff > 7) {
        throw InvalidArgumentError("encoded state has a partial word of " +
                                   std::to_string(xBufOff) + " bytes");
    }
    if (wOff < 0 || wOff > 15) {
        throw InvalidArgumentError("encoded state has " + std::to_string(wOff) +
                                   " words in its block");
    }
    // Only now is the length known to need 8 * wOff more bytes.
    checkRange(encodedState, 96, 8 * static_cast<std::int64_t>(wOff));
    byteCount1 = Pack::loadBE64(s + 12);
    byteCount2 = Pack::loadBE64(s + 20);
    for (std::size_t i = 0; i < 8; ++i)
        H[i] = Pack::loadBE64(s + 28 + 8 * i);
    const std::size_t words = 8 * static_cast<std::size_t>(wOff);
    std::memcpy(buffer.block.data(), s + 96, words);
    // The partial word goes straight after the whole words, so pos comes back as 8 * wOff +
    // xBufOff, for example 16 + 5 = 21.
    std::memcpy(buffer.block.data() + words, s, static_cast<std::size_t>(xBufOff));
    buffer.pos = words + static_cast<std::size_t>(xBufOff);
}

}  // namespace encengine
