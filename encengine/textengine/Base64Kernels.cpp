/*
 * Runs the base-64 codecs' bulk work on AVX2 registers. decodeBlocks turns each 32 alphabet
 * characters into 24 bytes, and encodeBlocks turns each 24 bytes into 32 UTF-16 units. Each entry
 * point checks the CPU on every call and returns how much input it consumed, stopping at the first
 * block it cannot take whole. A return of 0 leaves all the work to the caller's own loop, and
 * builds other than x86-64 always return 0.
 */
#include "encengine/textengine/Base64Kernels.h"

#include "encengine/foundation/CpuFeatures.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace encengine::base64kernels {

#if defined(__x86_64__)

namespace {

// 0xFF in the bytes of c from low to high.
[[gnu::target("avx2")]] inline __m256i between(__m256i c, char low, char high) {
    // cmpgt is a signed comparison, so low - 1 < c < high + 1 holds exactly for low..high; for
    // '0'..'9' the bounds are '/' and ':'.
    return _mm256_and_si256(_mm256_cmpgt_epi8(c, _mm256_set1_epi8(static_cast<char>(low - 1))),
                            _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(high + 1)), c));
}

// 32 characters to their 6-bit values; false when any is outside the alphabet (bytes of 0x80
// and above are negative, so they fall outside every range).
[[gnu::target("avx2")]] inline bool sextets(__m256i c, __m256i& values) {
    const __m256i upper = between(c, 'A', 'Z');
    const __m256i lower = between(c, 'a', 'z');
    const __m256i digit = between(c, '0', '9');
    const __m256i paren = _mm256_cmpeq_epi8(c, _mm256_set1_epi8(')'));
    const __m256i bracket = _mm256_cmpeq_epi8(c, _mm256_set1_epi8(']'));
    const __m256i valid = _mm256_or_si256(_mm256_or_si256(upper, lower),
                                          _mm256_or_si256(digit, _mm256_or_si256(paren, bracket)));
    // movemask collects the top bit of every byte, and -1 means all 32 are set, so one stray
    // character rejects the whole block.
    if (_mm256_movemask_epi8(valid) != -1) return false;
    // The classes are disjoint: each character gets its own class's offset.
    const __m256i offset = _mm256_or_si256(
        _mm256_or_si256(_mm256_and_si256(upper, _mm256_set1_epi8(-'A')),
                        _mm256_and_si256(lower, _mm256_set1_epi8(static_cast<char>(26 - 'a')))),
        _mm256_or_si256(
            _mm256_and_si256(digit, _mm256_set1_epi8(static_cast<char>(52 - '0'))),
            _mm256_or_si256(_mm256_and_si256(paren, _mm256_set1_epi8(static_cast<char>(62 - ')'))),
                            _mm256_and_si256(bracket,
                                             _mm256_set1_epi8(static_cast<char>(63 - ']'))))));
    // The addition wraps modulo 256: ')' plus (62 - ')') gives 62, and 'b' plus (26 - 'a') gives
    // 27.
    values = _mm256_add_epi8(c, offset);
    return true;
}

[[gnu::target("avx2")]] std::size_t decodeAvx2(const std::int8_t* in, std::size_t length,
                                              std::int8_t* out) {
    // Per 32-bit lane, four sextets a b c d become the bytes (a b c d as 24 bits, high first).
    const __m256i pairs = _mm256_set1_epi32(0x01400140);
    const __m256i quads = _mm256_set1_epi32(0x00011000);
    // Takes bytes 2, 1, 0 of each 32-bit lane, high first, giving 12 bytes per 128-bit lane; the
    // -1 entries zero the last four.
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,
                                           2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    // Moves the upper lane's three filled dwords down beside the lower lane's, so the 24 bytes are
    // contiguous and dwords 3 and 7 go last.
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    std::size_t done = 0;
    while (length - done >= 32) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + done));
        __m256i v;
        // On a rejected block, done counts only the blocks already written.
        if (!sextets(c, v)) break;
        // maddubs multiplies each byte pair by 0x40 and 0x01, giving a*64 + b per 16-bit word.
        // madd then weights the word pairs by 0x1000 and 0x0001 and adds them, so each dword holds
        // a<<18 | b<<12 | c<<6 | d, with its high byte at index 2.
        const __m256i merged = _mm256_madd_epi16(_mm256_maddubs_epi16(v, pairs), quads);
        const __m256i packed =
            _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(merged, order), lanes);
        // Block k lands at 24 * k; the 8 zero bytes past its 24 are overwritten by the next
        // block's store.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + done / 32 * 24), packed);
        done += 32;
    }
    return done;
}

[[gnu::target("avx2")]] std::size_t encodeAvx2(const std::uint8_t* in, std::size_t length,
                                              char16_t* out) {
    // Each 128-bit lane takes 12 bytes: per group of three b0 b1 b2 the bytes b1 b0 b2 b1, from
    // which the multiplications cut the four sextets into separate bytes.
    const __m256i spread = _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10,
                                            1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
    // Sextet 0..25 -> "A".., 26..51 -> "a".., 52..61 -> "0".., 62 -> ")", 63 -> "]".
    const __m256i shifts = _mm256_setr_epi8(
        'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
        '0' - 52, '0' - 52, ')' - 62, ']' - 63, 'A', 0, 0, 'a' - 26, '0' - 52, '0' - 52, '0' - 52,
        '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, ')' - 62, ']' - 63,
        'A', 0, 0);
    std::size_t done = 0, written = 0;
    while (length - done >= 32) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done));
        // The second load starts 12 bytes on, so lane 1 holds bytes 12..23 at its low end;
        // together the loads read 28 bytes.
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done + 12));
        const __m256i bytes =
            _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1), spread);
        // The masks keep two sextets per 16-bit word; mulhi shifts them right and mullo left into
        // separate bytes, and the OR joins them into indices 0..63.
        const __m256i t0 = _mm256_and_si256(bytes, _mm256_set1_epi32(0x0fc0fc00));
        const __m256i t1 = _mm256_mulhi_epu16(t0, _mm256_set1_epi32(0x04000040));
        const __m256i t2 = _mm256_and_si256(bytes, _mm256_set1_epi32(0x003f03f0));
        const __m256i t3 = _mm256_mullo_epi16(t2, _mm256_set1_epi32(0x01000010));
        const __m256i indices = _mm256_or_si256(t1, t3);
        // The saturating subtraction maps 0..51 to 0 and 52..63 to 1..12, and the OR sets 13 for
        // 0..25. For example, 62 gives 11 and adds ')' - 62, giving ')'; 5 gives 13 and adds 'A',
        // giving 'F'.
        __m256i classes = _mm256_subs_epu8(indices, _mm256_set1_epi8(51));
        const __m256i letters = _mm256_cmpgt_epi8(_mm256_set1_epi8(26), indices);
        classes = _mm256_or_si256(classes, _mm256_and_si256(letters, _mm256_set1_epi8(13)));
        // shuffle_epi8 looks up within each 128-bit lane, which is why the table repeats in both
        // halves.
        const __m256i chars = _mm256_add_epi8(_mm256_shuffle_epi8(shifts, classes), indices);
        // Each character widens to a 16-bit unit, so the 32 characters take two 32-byte stores.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + written),
                            _mm256_cvtepu8_epi16(_mm256_castsi256_si128(chars)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + written + 16),
                            _mm256_cvtepu8_epi16(_mm256_extracti128_si256(chars, 1)));
        done += 24;
        written += 32;
    }
    return done;
}

}  // namespace

bool available() {
    // Read on every call; without AVX2 both entry points return 0.
    return CpuFeatures::get().avx2;
}

std::size_t decodeBlocks(const std::int8_t* in, std::size_t length, std::int8_t* out) {
    return available() ? decodeAvx2(in, length, out) : 0;
}

std::size_t encodeBlocks(const std::uint8_t* in, std::size_t length, char16_t* out) {
    return available() ? encodeAvx2(in, length, out) : 0;
}

#else

bool available() {
    return false;
}

std::size_t decodeBlocks(const std::int8_t*, std::size_t, std::int8_t*) {
    return 0;
}

std::size_t encodeBlocks(const std::uint8_t*, std::size_t, char16_t*) {
    return 0;
}

#endif

}  // namespace encengine::base64kernels
