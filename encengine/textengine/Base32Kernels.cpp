#include "encengine/textengine/Base32Kernels.h"

#include "encengine/foundation/CpuFeatures.h"

#if defined(__x86_64__)
// GCC 12's AVX-512 intrinsics pass an undefined vector through, which its own warnings take
// for an uninitialised read.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif

namespace encengine::base32kernels {

#if defined(__x86_64__)

namespace {

#define ENCENGINE_VBMI [[gnu::target("avx512f,avx512bw,avx512vl,avx512vbmi")]]

// A group of five bytes is a 40-bit number, its first byte highest. The kernels keep group g in
// 64-bit lane g, lowest byte first, so that the lane's value is that number.

// Byte b of lane g takes byte 4 - b of group g (the upper three bytes of a lane are zero).
constexpr std::uint8_t kNone = 0x80;
struct Tables {
    alignas(64) std::uint8_t groupsToLanes[64];
    alignas(64) std::uint8_t lanesToGroups[64];
    alignas(64) std::uint8_t alphabet[64];
    // The value of each character code 0..127, kNone for characters that are no digit.
    alignas(64) std::uint8_t values[128];
};

constexpr Tables makeTables() {
    Tables t{};
    constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    for (int g = 0; g < 8; ++g) {
        for (int b = 0; b < 8; ++b) {
            // Lane bytes 5..7 read byte 63, which the loads leave zero.
            t.groupsToLanes[8 * g + b] = static_cast<std::uint8_t>(b < 5 ? 5 * g + 4 - b : 63);
        }
        for (int b = 0; b < 5; ++b)
            t.lanesToGroups[5 * g + b] = static_cast<std::uint8_t>(8 * g + 4 - b);
    }
    for (int i = 0; i < 64; ++i)
        t.alphabet[i] = static_cast<std::uint8_t>(kAlphabet[i % 32]);
    for (int c = 0; c < 128; ++c)
        t.values[c] = kNone;
    for (int v = 0; v < 32; ++v) {
        const char c = kAlphabet[v];
        t.values[static_cast<int>(c)] = static_cast<std::uint8_t>(v);
        if (c >= 'A' && c <= 'Z') t.values[c - 'A' + 'a'] = static_cast<std::uint8_t>(v);
    }
    return t;
}

constexpr Tables kTables = makeTables();

// The 40 bytes that the kernels load and store of each 64.
constexpr __mmask64 kGroupBytes = (__mmask64{1} << 40) - 1;

ENCENGINE_VBMI inline __m512i load(const std::uint8_t* table) {
    return _mm512_load_si512(static_cast<const void*>(table));
}

ENCENGINE_VBMI std::size_t encodeVbmi(const std::uint8_t* in, std::size_t length,
                                      char16_t* out) {
    const __m512i toLanes = load(kTables.groupsToLanes);
    const __m512i alphabet = load(kTables.alphabet);
    // Byte j of a lane takes the bits from 35 - 5 j up: digit j of the group in its low five.
    const __m512i shifts = _mm512_set1_epi64(0x00050A0F14191E23);
    const __m512i fiveBits = _mm512_set1_epi8(31);
    std::size_t done = 0;
    char16_t* to = out;
    while (length - done >= 40) {
        const __m512i bytes = _mm512_maskz_loadu_epi8(kGroupBytes, in + done);
        const __m512i numbers = _mm512_permutexvar_epi8(toLanes, bytes);
        const __m512i digits =
            _mm512_and_si512(_mm512_multishift_epi64_epi8(shifts, numbers), fiveBits);
        const __m512i chars = _mm512_permutexvar_epi8(digits, alphabet);
        _mm512_storeu_si512(static_cast<void*>(to),
                            _mm512_cvtepu8_epi16(_mm512_castsi512_si256(chars)));
        _mm512_storeu_si512(static_cast<void*>(to + 32),
                            _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(chars, 1)));
        done += 40;
        to += 64;
    }
    return done;
}

ENCENGINE_VBMI std::size_t decodeVbmi(const char16_t* in, std::size_t length,
                                      std::uint8_t* out) {
    const __m512i valuesLow = load(kTables.values);
    const __m512i valuesHigh = load(kTables.values + 64);
    const __m512i toGroups = load(kTables.lanesToGroups);
    const __m512i ascii = _mm512_set1_epi16(0x7F);
    // Pairs of digits into ten bits (the first one high), pairs of those into twenty.
    const __m512i pairs = _mm512_set1_epi16(0x0120);
    const __m512i quads = _mm512_set1_epi32(0x00010400);
    const __m512i twentyBits = _mm512_set1_epi64(0xFFFFF);
    std::size_t done = 0;
    std::uint8_t* to = out;
    while (length - done >= 64) {
        const __m512i low = _mm512_loadu_si512(static_cast<const void*>(in + done));
        const __m512i high = _mm512_loadu_si512(static_cast<const void*>(in + done + 32));
        // Units above U+007F are no digits; the others fit a byte.
        if ((_mm512_cmpgt_epu16_mask(low, ascii) | _mm512_cmpgt_epu16_mask(high, ascii)) != 0)
            break;
        const __m512i chars = _mm512_inserti64x4(
            _mm512_castsi256_si512(_mm512_cvtepi16_epi8(low)), _mm512_cvtepi16_epi8(high), 1);
        const __m512i values = _mm512_permutex2var_epi8(valuesLow, chars, valuesHigh);
        if (_mm512_movepi8_mask(values) != 0) break;
        const __m512i halves = _mm512_madd_epi16(_mm512_maddubs_epi16(values, pairs), quads);
        // The first twenty bits sit in the lane's low half, the second twenty in its high half.
        const __m512i numbers =
            _mm512_or_si512(_mm512_slli_epi64(_mm512_and_si512(halves, twentyBits), 20),
                            _mm512_srli_epi64(halves, 32));
        _mm512_mask_storeu_epi8(to, kGroupBytes, _mm512_permutexvar_epi8(toGroups, numbers));
        done += 64;
        to += 40;
    }
    return done;
}

#undef ENCENGINE_VBMI

}  // namespace

bool available() {
    return CpuFeatures::get().avx512vbmi;
}

std::size_t encodeBlocks(const std::uint8_t* in, std::size_t length, char16_t* out) {
    return available() ? encodeVbmi(in, length, out) : 0;
}

std::size_t decodeBlocks(const char16_t* in, std::size_t length, std::uint8_t* out) {
    return available() ? decodeVbmi(in, length, out) : 0;
}

#else

bool available() {
    return false;
}

std::size_t encodeBlocks(const std::uint8_t*, std::size_t, char16_t*) {
    return 0;
}

std::size_t decodeBlocks(const char16_t*, std::size_t, std::uint8_t*) {
    return 0;
}

#endif

}  // namespace encengine::base32kernels
