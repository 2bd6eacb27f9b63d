#include "encengine/foundation/Strings.h"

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
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>

#include "encengine/foundation/CpuFeatures.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/LargeBuffer.h"

namespace encengine {

namespace {

[[noreturn]] void invalidCodepoint() {
    throw InvalidStateError("invalid UTF-16 codepoint");
}

// Length of the sequence a lead byte starts, by the lead byte alone.
inline std::size_t sequenceLength(std::uint32_t b) noexcept {
    if (b >= 0xF0) return 4;
    if (b >= 0xE0) return 3;
    if (b >= 0xC0) return 2;
    return 1;
}

// Feeds the UTF-8 form of `string` to sink(byte), one byte at a time.
template <typename Sink>
void encodeUTF8(const std::u16string& string, Sink sink) {
    const std::size_t n = string.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t c = string[i];
        if (c < 0x80) {
            sink(c);
        } else if (c < 0x800) {
            sink(0xC0 | (c >> 6));
            sink(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A high surrogate followed by a low one forms a supplementary code point; anything
            // else (a lone low surrogate, a high one at the end or before another unit) is
            // invalid UTF-16.
            if (c > 0xDBFF || i + 1 >= n) invalidCodepoint();
            const std::uint32_t d = string[i + 1];
            if (d < 0xDC00 || d > 0xDFFF) invalidCodepoint();
            ++i;
            const std::uint32_t cp = (((c & 0x3FF) << 10) | (d & 0x3FF)) + 0x10000;
            sink(0xF0 | (cp >> 18));
            sink(0x80 | ((cp >> 12) & 0x3F));
            sink(0x80 | ((cp >> 6) & 0x3F));
            sink(0x80 | (cp & 0x3F));
        } else {
            sink(0xE0 | (c >> 12));
            sink(0x80 | ((c >> 6) & 0x3F));
            sink(0x80 | (c & 0x3F));
        }
    }
}

}  // namespace

std::u16string Strings::fromUTF8ByteArray(const ByteArray& bytes) {
    return fromUTF8ByteArray(bytes.data(), bytes.size());
}

namespace {

#if defined(__SSE2__)
// Bit k set where unit k of the 16 in a and b lies above U+007F.
inline unsigned nonAsciiUnits(__m128i a, __m128i b) noexcept {
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    const __m128i asciiA = _mm_cmpeq_epi16(_mm_and_si128(a, high), zero);
    const __m128i asciiB = _mm_cmpeq_epi16(_mm_and_si128(b, high), zero);
    return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(asciiA, asciiB))) & 0xFFFFu;
}
#endif

// The unit or units of the whole sequence at bytes[i] at to[o], o moved on; returns the
// sequence's length.
inline std::size_t decodeSequence(const std::int8_t* bytes, std::size_t i, char16_t* to,
                                  std::size_t& o) noexcept {
    const std::uint32_t b = u8(bytes[i]);
    switch (sequenceLength(b)) {
        case 4: {
            // Three payload bits in the lead byte, six in each continuation byte.
            const std::int32_t cp = static_cast<std::int32_t>(
                ((b & 0x07) << 18) | ((u8(bytes[i + 1]) & 0x3Fu) << 12) |
                ((u8(bytes[i + 2]) & 0x3Fu) << 6) | (u8(bytes[i + 3]) & 0x3Fu));
            const std::int32_t u = cp - 0x10000;
            to[o++] = static_cast<char16_t>(0xD800 | (u >> 10));
            to[o++] = static_cast<char16_t>(0xDC00 | (u & 0x3FF));
            return 4;
        }
        case 3:
            to[o++] = static_cast<char16_t>(((b & 0x0F) << 12) | ((u8(bytes[i + 1]) & 0x3Fu) << 6) |
                                            (u8(bytes[i + 2]) & 0x3Fu));
            return 3;
        case 2:
            to[o++] = static_cast<char16_t>(((b & 0x1F) << 6) | (u8(bytes[i + 1]) & 0x3Fu));
            return 2;
        default:
            to[o++] = static_cast<char16_t>(b);
            return 1;
    }
}

}  // namespace

// Both directions go sixteen ASCII characters at a time. Where the processor has SSSE3 and POPCNT (taken
// with AVX2, which CpuFeatures can switch off), characters below U+0800 go eight at a time
// too: two-byte forms are as common as ASCII in many languages. Every other case, and every
// byte sequence that is not plain UTF-8 (the decoding is lenient), goes one character at a time.
namespace {

#if defined(__x86_64__)
// Shuffles that gather eight units' UTF-8 bytes: entry m, for the eight units' two-byte forms
// (first byte low), where bit k of m marks unit k as needing both bytes.
const std::array<std::array<std::int8_t, 16>, 256>& encodeShuffles() {
    static const auto table = [] {
        std::array<std::array<std::int8_t, 16>, 256> t{};
        for (std::size_t m = 0; m < t.size(); ++m) {
            t[m].fill(static_cast<std::int8_t>(0x80));
            std::size_t o = 0;
            for (std::size_t k = 0; k < 8; ++k) {
                t[m][o++] = static_cast<std::int8_t>(2 * k);
                if ((m >> k) & 1) t[m][o++] = static_cast<std::int8_t>(2 * k + 1);
            }
        }
        return t;
    }();
    return table;
}

// Shuffles that put each character of nine bytes into a 16-bit lane (first byte low, second
// byte high or zero): entry s, where bits 0..7 of s mark the bytes that start a character and
// bit 8 says that byte 7 starts a two-byte one.
const std::array<std::array<std::int8_t, 16>, 512>& decodeShuffles() {
    static const auto table = [] {
        std::array<std::array<std::int8_t, 16>, 512> t{};
        for (std::size_t s = 0; s < t.size(); ++s) {
            t[s].fill(static_cast<std::int8_t>(0x80));
            std::size_t lane = 0;
            for (std::size_t p = 0; p < 8; ++p) {
                if (((s >> p) & 1) == 0) continue;
                const bool lead = p < 7 ? ((s >> (p + 1)) & 1) == 0 : ((s >> 8) & 1) != 0;
                t[s][2 * lane] = static_cast<std::int8_t>(p);
                if (lead) t[s][2 * lane + 1] = static_cast<std::int8_t>(p + 1);
                ++lane;
            }
        }
        return t;
    }();
    return table;
}

bool twoByteSteps() {
    return CpuFeatures::get().avx2;
}

// Eight units below U+0800 at p into their UTF-8 bytes at out (sixteen bytes stored, out moved
// past the ones that count); false, with nothing written, when one of them is U+0800 or above.
[[gnu::target("ssse3,popcnt")]] inline bool encodeEight(const char16_t* p,
                                                                      std::int8_t*& out) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i zero = _mm_setzero_si128();
    const __m128i small =
        _mm_cmpeq_epi16(_mm_and_si128(c, _mm_set1_epi16(static_cast<short>(0xF800))), zero);
    if (_mm_movemask_epi8(small) != 0xFFFF) return false;
    const __m128i ascii =
        _mm_cmpeq_epi16(_mm_and_si128(c, _mm_set1_epi16(static_cast<short>(0xFF80))), zero);
    const __m128i first = _mm_or_si128(_mm_srli_epi16(c, 6), _mm_set1_epi16(0xC0));
    const __m128i second =
        _mm_or_si128(_mm_and_si128(c, _mm_set1_epi16(0x3F)), _mm_set1_epi16(0x80));
    const __m128i two = _mm_or_si128(first, _mm_slli_epi16(second, 8));
    const __m128i forms = _mm_or_si128(_mm_and_si128(ascii, c), _mm_andnot_si128(ascii, two));
    const unsigned wide =
        ~static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(ascii, zero))) & 0xFFu;
    const __m128i order =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(encodeShuffles()[wide].data()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(forms, order));
    out += 8 + __builtin_popcount(wide);
    return true;
}

// The characters that start in the first eight of the sixteen bytes at p, when those bytes
// hold only ASCII characters and two-byte forms whose second byte is a continuation byte (the
// usual UTF-8, which the lenient rules read alike): eight units stored at to, `units` of them
// counting; returns the bytes consumed (8 or 9), or 0 with nothing written.
[[gnu::target("ssse3,popcnt")]] inline std::size_t decodeEight(const std::int8_t* p,
                                                                            char16_t* to,
                                                                            std::size_t& units) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i zero = _mm_setzero_si128();
    // As signed bytes: continuation -128..-65, two-byte lead -64..-33, longer leads -32..-1.
    const unsigned longer = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(-33)), _mm_cmplt_epi8(v, zero))));
    const unsigned lead = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
        _mm_cmpgt_epi8(v, _mm_set1_epi8(-65)), _mm_cmplt_epi8(v, _mm_set1_epi8(-32)))));
    const unsigned cont =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(-64))));
    if ((longer & 0x1FF) != 0) return 0;
    // Every continuation byte among the first eight follows a lead and every lead is followed
    // by one (the ninth byte too, for a lead in the eighth).
    if (((cont ^ (lead << 1)) & 0xFF) != 0) return 0;
    const bool spans = (lead & 0x80) != 0;
    if (spans && (cont & 0x100) == 0) return 0;
    const unsigned starts = ~cont & 0xFFu;
    const __m128i order = _mm_loadu_si128(reinterpret_cast<const __m128i*>(
        decodeShuffles()[starts | (spans ? 0x100u : 0u)].data()));
    const __m128i x = _mm_shuffle_epi8(v, order);
    const __m128i wide =
        _mm_cmpeq_epi16(_mm_and_si128(x, _mm_set1_epi16(0x80)), _mm_set1_epi16(0x80));
    const __m128i two = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(x, _mm_set1_epi16(0x1F)), 6),
                                     _mm_and_si128(_mm_srli_epi16(x, 8), _mm_set1_epi16(0x3F)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                     _mm_or_si128(_mm_and_si128(wide, two), _mm_andnot_si128(wide, x)));
    units = static_cast<std::size_t>(__builtin_popcount(starts));
    return spans ? 9 : 8;
}

// Where the processor has the AVX-512 byte compression (CpuFeatures::avx512vbmi), text of
// characters below U+0800 goes 32 units at a time, ASCII or not.
#define ENCENGINE_WIDE \
    [[gnu::target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,ssse3,popcnt")]]

bool wideSteps() {
    return CpuFeatures::get().avx512vbmi;
}

// The UTF-8 bytes of 32 units below U+0800 at p, in the low `count` bytes of `forms`; false
// when one of them is U+0800 or above.
ENCENGINE_WIDE inline bool formsOfThirtyTwo(const char16_t* p, __m512i& forms, unsigned& count) {
    const __m512i c = _mm512_loadu_si512(static_cast<const void*>(p));
    if (_mm512_cmpge_epu16_mask(c, _mm512_set1_epi16(0x800)) != 0) return false;
    const __mmask32 two = _mm512_cmpge_epu16_mask(c, _mm512_set1_epi16(0x80));
    // Per unit, its byte in the low half (ASCII) or its two bytes, first byte low.
    const __m512i first = _mm512_or_si512(_mm512_srli_epi16(c, 6), _mm512_set1_epi16(0xC0));
    const __m512i second =
        _mm512_or_si512(_mm512_and_si512(c, _mm512_set1_epi16(0x3F)), _mm512_set1_epi16(0x80));
    const __m512i units =
        _mm512_mask_blend_epi16(two, c, _mm512_or_si512(first, _mm512_slli_epi16(second, 8)));
    // Every low byte counts, a high byte only for a two-byte form.
    const __m512i marks = _mm512_mask_blend_epi16(two, _mm512_set1_epi16(0x00FF),
                                                  _mm512_set1_epi16(static_cast<short>(-1)));
    forms = _mm512_maskz_compress_epi8(_mm512_test_epi8_mask(marks, marks), units);
    count = 32 + static_cast<unsigned>(__builtin_popcount(two));
    return true;
}

// The characters that start in the 64 bytes at p, when those bytes hold only ASCII characters
// and two-byte forms whose second byte is a continuation byte (the usual UTF-8, which the lenient
// rules read alike): their units stored at to, exactly `units` of them; returns the bytes
// consumed (63 when the last byte leads a form, which is left to the next step, else 64), or 0
// with nothing written.
ENCENGINE_WIDE inline std::size_t decodeSixtyFour(const std::int8_t* p, char16_t* to,
                                                  std::size_t& units) {
    const __m512i v = _mm512_loadu_si512(static_cast<const void*>(p));
    // As signed bytes: continuation -128..-65, two-byte lead -64..-33, longer leads -32..-1.
    const __mmask64 negative = _mm512_movepi8_mask(v);
    const __mmask64 cont = _mm512_cmplt_epi8_mask(v, _mm512_set1_epi8(-64));
    const __mmask64 longer = _mm512_cmpge_epi8_mask(v, _mm512_set1_epi8(-32)) & negative;
    const __mmask64 lead = negative & ~cont & ~longer;
    // Every continuation byte follows a lead and every lead but a last one is followed by one.
    if (longer != 0 || (cont ^ (lead << 1)) != 0) return 0;
    const bool last = (lead >> 63) != 0;
    const __mmask64 starts = ~cont & (last ? ~__mmask64{0} >> 1 : ~__mmask64{0});
    // Each byte with the one after it (the last with itself: it never starts a form here).
    alignas(64) static constexpr std::uint8_t kNext[64] = {
        1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
        23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44,
        45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 63};
    const __m512i next =
        _mm512_permutexvar_epi8(_mm512_load_si512(static_cast<const void*>(kNext)), v);
    std::size_t written = 0;
    for (int half = 0; half < 2; ++half) {
        const __m512i b = _mm512_cvtepu8_epi16(half == 0 ? _mm512_castsi512_si256(v)
                                                         : _mm512_extracti64x4_epi64(v, 1));
        const __m512i nb = _mm512_cvtepu8_epi16(half == 0 ? _mm512_castsi512_si256(next)
                                                          : _mm512_extracti64x4_epi64(next, 1));
        const __m512i two =
            _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(b, _mm512_set1_epi16(0x1F)), 6),
                            _mm512_and_si512(nb, _mm512_set1_epi16(0x3F)));
        const auto leads = static_cast<__mmask32>(lead >> (32 * half));
        const auto begins = static_cast<__mmask32>(starts >> (32 * half));
        const __m512i words =
            _mm512_maskz_compress_epi16(begins, _mm512_mask_blend_epi16(leads, b, two));
        const auto count = static_cast<unsigned>(__builtin_popcount(begins));
        const __mmask32 first = count >= 32 ? ~__mmask32{0} : (__mmask32{1} << count) - 1;
        _mm512_mask_storeu_epi16(to + written, first, words);
        written += count;
    }
    units = written;
    return last ? 63 : 64;
}

// The first `count` (at most 64) bytes.
ENCENGINE_WIDE inline __mmask64 firstBytes(unsigned count) {
    return count >= 64 ? ~__mmask64{0} : (__mmask64{1} << count) - 1;
}

// Thirty-two units below U+0800 at p into their UTF-8 bytes at out (exactly those bytes
// written, out moved past them); false, with nothing written, when one is U+0800 or above.
ENCENGINE_WIDE inline bool encodeThirtyTwo(const char16_t* p, std::int8_t*& out) {
    __m512i forms;
    unsigned count;
    if (!formsOfThirtyTwo(p, forms, count)) return false;
    _mm512_mask_storeu_epi8(out, firstBytes(count), forms);
    out += count;
    return true;
}

// Whether the 64 bytes at bytes begin with the UTF-8 form of the 32 units at p, all below
// U+0800; the form's length in `used`. Canonical forms decode back to their units under the
// lenient rules too, so a match is what decoding those bytes gives; anything else is left to
// the decoding itself.
ENCENGINE_WIDE inline bool sameThirtyTwo(const char16_t* p, const std::int8_t* bytes,
                                         std::size_t& used) {
    __m512i forms;
    unsigned count;
    if (!formsOfThirtyTwo(p, forms, count)) return false;
    const __m512i given = _mm512_loadu_si512(static_cast<const void*>(bytes));
    if (_mm512_mask_cmpneq_epi8_mask(firstBytes(count), forms, given) != 0) return false;
    used = count;
    return true;
}
#endif

// Decodes the bytes a chunk of units at a time, handing each chunk to flush(units, count); a
// sequence cut off by the end raises IndexError once everything before it is flushed.
template <bool kTwoByte, typename Flush, bool kWide = false>
[[gnu::always_inline]] inline void decodeChunks(const std::int8_t* bytes, std::size_t n,
                                                Flush& flush) {
    constexpr std::size_t kChunk = 4096;
    char16_t chunk[kChunk];
    std::size_t o = 0;
    std::size_t i = 0;
    // The chunk holds a piece of the decoded text (a plain text, when the bytes were one): the
    // part used, with the sixteen units a store may reach beyond it, is wiped on every way out,
    // so no thread's stack keeps it after the call.
    std::size_t used = 0;
    struct WipeOnExit {
        char16_t* units;
        std::size_t capacity;
        const std::size_t& used;
        ~WipeOnExit() { secureWipe(units, std::min(capacity, used + 16) * sizeof(char16_t)); }
    } wipe{chunk, kChunk, used};
    while (i < n) {
        used = std::max(used, o);
        // Room for the units a step stores at once: sixteen, or 64 on the widest steps.
        if (kChunk - o < (kWide ? 64 : 16)) {
            flush(chunk, o);
            used = kChunk;
            o = 0;
        }
#if defined(__x86_64__)
        if constexpr (kWide) {
            std::size_t units = 0;
            const std::size_t consumed =
                n - i >= 64 ? decodeSixtyFour(bytes + i, chunk + o, units) : 0;
            if (consumed != 0) {
                o += units;
                i += consumed;
                continue;
            }
        }
#endif
#if defined(__SSE2__)
        if (n - i >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
            const std::size_t ascii =
                high == 0 ? 16 : static_cast<std::size_t>(__builtin_ctz(high));
            if (ascii != 0) {
                const __m128i zero = _mm_setzero_si128();
                _mm_storeu_si128(reinterpret_cast<__m128i*>(chunk + o),
                                 _mm_unpacklo_epi8(v, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(chunk + o + 8),
                                 _mm_unpackhi_epi8(v, zero));
                o += ascii;
                i += ascii;
                continue;
            }
#if defined(__x86_64__)
            if constexpr (kTwoByte) {
                std::size_t units = 0;
                const std::size_t used = decodeEight(bytes + i, chunk + o, units);
                if (used != 0) {
                    o += units;
                    i += used;
                    continue;
                }
            }
#endif
        }
#endif
        const std::size_t len = sequenceLength(u8(bytes[i]));
        if (len > n - i) {
            flush(chunk, o);
            checkIndex(n, static_cast<std::int64_t>(i + len - 1));
        }
        i += decodeSequence(bytes, i, chunk, o);
    }
    used = std::max(used, o);
    flush(chunk, o);
}

template <typename Flush>
void decodePlain(const std::int8_t* bytes, std::size_t n, Flush& flush) {
    decodeChunks<false>(bytes, n, flush);
}

#if defined(__x86_64__)
template <typename Flush>
[[gnu::target("ssse3,popcnt")]] void decodeTwoByte(const std::int8_t* bytes, std::size_t n,
                                            Flush& flush) {
    decodeChunks<true>(bytes, n, flush);
}

template <typename Flush>
ENCENGINE_WIDE void decodeWide(const std::int8_t* bytes, std::size_t n, Flush& flush) {
    decodeChunks<true, Flush, true>(bytes, n, flush);
}
#endif

template <typename Flush>
void decode(const std::int8_t* bytes, std::size_t n, Flush& flush) {
#if defined(__x86_64__)
    if (wideSteps()) return decodeWide(bytes, n, flush);
    if (twoByteSteps()) return decodeTwoByte(bytes, n, flush);
#endif
    decodePlain(bytes, n, flush);
}

}  // namespace

namespace {

// equalsUTF8, compared where the units are decoded (kWide: the AVX-512 steps first).
template <bool kTwoByte, bool kWide = false>
[[gnu::always_inline]] inline bool equalsDecoded(std::u16string_view text,
                                                 const std::int8_t* bytes, std::size_t n) {
    const char16_t* expected = text.data();
    const std::size_t m = text.size();
    bool same = true;
    std::size_t o = 0;
    std::size_t i = 0;
    while (i < n) {
#if defined(__x86_64__)
        if constexpr (kWide) {
            std::size_t used = 0;
            if (n - i >= 64 && o <= m && m - o >= 32 &&
                sameThirtyTwo(expected + o, bytes + i, used)) {
                i += used;
                o += 32;
                continue;
            }
        }
#endif
#if defined(__SSE2__)
        if (n - i >= 16 && o <= m && m - o >= 16) {
            // The ASCII bytes among the next sixteen against as many units.
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
            const unsigned ascii = high == 0 ? 16 : static_cast<unsigned>(__builtin_ctz(high));
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(expected + o));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(expected + o + 8));
            if (ascii != 0) {
                const __m128i zero = _mm_setzero_si128();
                const __m128i equal =
                    _mm_packs_epi16(_mm_cmpeq_epi16(_mm_unpacklo_epi8(v, zero), a),
                                    _mm_cmpeq_epi16(_mm_unpackhi_epi8(v, zero), b));
                const unsigned wanted = (1u << ascii) - 1;
                same &= (static_cast<unsigned>(_mm_movemask_epi8(equal)) & wanted) == wanted;
                i += ascii;
                o += ascii;
                continue;
            }
#if defined(__x86_64__)
            if constexpr (kTwoByte) {
                char16_t units[8];
                std::size_t count = 0;
                const std::size_t used = decodeEight(bytes + i, units, count);
                if (used != 0) {
                    const __m128i equal = _mm_cmpeq_epi16(
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(units)), a);
                    const unsigned wanted = (1u << (2 * count)) - 1;
                    same &= (static_cast<unsigned>(_mm_movemask_epi8(equal)) & wanted) == wanted;
                    i += used;
                    o += count;
                    continue;
                }
            }
#endif
        }
#endif
        const std::size_t len = sequenceLength(u8(bytes[i]));
        if (len > n - i) checkIndex(n, static_cast<std::int64_t>(i + len - 1));
        char16_t units[2];
        std::size_t got = 0;
        i += decodeSequence(bytes, i, units, got);
        for (std::size_t k = 0; k < got; ++k, ++o)
            same &= o < m && units[k] == expected[o];
    }
    return same && o == m;
}

bool equalsPlain(std::u16string_view text, const std::int8_t* bytes, std::size_t n) {
    return equalsDecoded<false>(text, bytes, n);
}

#if defined(__x86_64__)
[[gnu::target("ssse3,popcnt")]] bool equalsTwoByte(std::u16string_view text, const std::int8_t* bytes,
                                            std::size_t n) {
    return equalsDecoded<true>(text, bytes, n);
}

ENCENGINE_WIDE bool equalsWide(std::u16string_view text, const std::int8_t* bytes, std::size_t n) {
    return equalsDecoded<true, true>(text, bytes, n);
}
#endif

}  // namespace

bool Strings::equalsUTF8(std::u16string_view text, const std::int8_t* bytes, std::size_t n) {
    // Decoded to the end, whatever differs on the way: a sequence cut off by the end raises, as
    // the decoding raises before it gives any text.
#if defined(__x86_64__)
    if (wideSteps()) return equalsWide(text, bytes, n);
    if (twoByteSteps()) return equalsTwoByte(text, bytes, n);
#endif
    return equalsPlain(text, bytes, n);
}

std::u16string Strings::fromUTF8ByteArray(const std::int8_t* bytes, std::size_t n) {
    // At most one unit a byte: room reserved once (what a shorter text leaves unused is never
    // touched), each chunk appended, so the fresh memory is written once, with no zero fill.
    std::u16string out;
    reserveFresh(out, n);
    auto append = [&out](const char16_t* units, std::size_t count) { out.append(units, count); };
    decode(bytes, n, append);
    return out;
}

namespace {

#if defined(__x86_64__)
// utf8Length's sums over the first units of p, 32 at a time: the units' count, the surrogates
// among them in `surrogates`; the number of units done in `done`.
ENCENGINE_WIDE std::size_t lengthOfBlocks(const char16_t* p, std::size_t n, std::size_t& done,
                                          std::uint32_t& surrogates) {
    std::size_t total = 0;
    std::size_t i = 0;
    for (; n - i >= 32; i += 32) {
        const __m512i c = _mm512_loadu_si512(static_cast<const void*>(p + i));
        const auto above7F = _mm512_cmpge_epu16_mask(c, _mm512_set1_epi16(0x80));
        const auto above7FF = _mm512_cmpge_epu16_mask(c, _mm512_set1_epi16(0x800));
        const auto surrogate = _mm512_cmplt_epu16_mask(
            _mm512_sub_epi16(c, _mm512_set1_epi16(static_cast<short>(0xD800))),
            _mm512_set1_epi16(0x800));
        total += 32 + static_cast<std::size_t>(__builtin_popcount(above7F)) +
                 static_cast<std::size_t>(__builtin_popcount(above7FF)) -
                 static_cast<std::size_t>(__builtin_popcount(surrogate));
        surrogates |= surrogate;
    }
    done = i;
    return total;
}
#endif

}  // namespace

std::size_t Strings::utf8Length(std::u16string_view string) {
    const char16_t* p = string.data();
    const std::size_t n = string.size();
    // One byte per unit, one more from U+0080, one more from U+0800; a surrogate counts two, so
    // a pair counts the four of its code point. Blocks keep the sums in 32 bits.
    std::size_t total = 0;
    std::uint32_t surrogates = 0;
    std::size_t first = 0;
#if defined(__x86_64__)
    if (wideSteps()) total = lengthOfBlocks(p, n, first, surrogates);
#endif
    for (std::size_t start = first; start < n; start += 65536) {
        const std::size_t end = std::min(n, start + 65536);
        std::uint32_t extra = 0;
        for (std::size_t i = start; i < end; ++i) {
            const std::uint32_t c = p[i];
            const std::uint32_t surrogate = (c - 0xD800u) < 0x800u;
            extra += static_cast<std::uint32_t>(c >= 0x80u) +
                     static_cast<std::uint32_t>(c >= 0x800u) - surrogate;
            surrogates |= surrogate;
        }
        total += (end - start) + extra;
    }
    if (surrogates != 0) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t c = p[i];
            if (c < 0xD800 || c > 0xDFFF) continue;
            if (c > 0xDBFF || i + 1 >= n) invalidCodepoint();
            const std::uint32_t d = p[i + 1];
            if (d < 0xDC00 || d > 0xDFFF) invalidCodepoint();
            ++i;
        }
    }
    return total;
}

namespace {

template <bool kTwoByte, bool kWide = false>
[[gnu::always_inline]] inline std::int8_t* encodeUnits(const char16_t* p, std::size_t n,
                                                       std::int8_t* out) {
    auto put = [&out](std::uint32_t b) { *out++ = static_cast<std::int8_t>(b); };
    std::size_t i = 0;
    while (i < n) {
#if defined(__x86_64__)
        if constexpr (kWide) {
            if (n - i >= 32 && encodeThirtyTwo(p + i, out)) {
                i += 32;
                continue;
            }
        }
#endif
#if defined(__SSE2__)
        // Every unit gives at least one byte, so with sixteen units left there is room for the
        // sixteen bytes stored, even when only the first ones count.
        if (n - i >= 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 8));
            const unsigned high = nonAsciiUnits(a, b);
            const std::size_t ascii =
                high == 0 ? 16 : static_cast<std::size_t>(__builtin_ctz(high));
            if (ascii != 0) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(a, b));
                out += ascii;
                i += ascii;
                continue;
            }
#if defined(__x86_64__)
            if constexpr (kTwoByte) {
                if (encodeEight(p + i, out)) {
                    i += 8;
                    continue;
                }
            }
#endif
        }
#endif
        const std::uint32_t c = p[i];
        if (c < 0x80) {
            put(c);
        } else if (c < 0x800) {
            put(0xC0 | (c >> 6));
            put(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A high surrogate followed by a low one forms a supplementary code point; anything
            // else is invalid UTF-16.
            if (c > 0xDBFF || i + 1 >= n) invalidCodepoint();
            const std::uint32_t d = p[i + 1];
            if (d < 0xDC00 || d > 0xDFFF) invalidCodepoint();
            ++i;
            const std::uint32_t cp = (((c & 0x3FF) << 10) | (d & 0x3FF)) + 0x10000;
            put(0xF0 | (cp >> 18));
            put(0x80 | ((cp >> 12) & 0x3F));
            put(0x80 | ((cp >> 6) & 0x3F));
            put(0x80 | (cp & 0x3F));
        } else {
            put(0xE0 | (c >> 12));
            put(0x80 | ((c >> 6) & 0x3F));
            put(0x80 | (c & 0x3F));
        }
        ++i;
    }
    return out;
}

std::int8_t* encodePlain(const char16_t* p, std::size_t n, std::int8_t* out) {
    return encodeUnits<false>(p, n, out);
}

#if defined(__x86_64__)
[[gnu::target("ssse3,popcnt")]] std::int8_t* encodeTwoByte(const char16_t* p, std::size_t n,
                                                    std::int8_t* out) {
    return encodeUnits<true>(p, n, out);
}

ENCENGINE_WIDE std::int8_t* encodeWide(const char16_t* p, std::size_t n, std::int8_t* out) {
    return encodeUnits<true, true>(p, n, out);
}
#endif

}  // namespace

std::int8_t* Strings::writeUTF8(std::u16string_view string, std::int8_t* out) {
#if defined(__x86_64__)
    if (wideSteps()) return encodeWide(string.data(), string.size(), out);
    if (twoByteSteps()) return encodeTwoByte(string.data(), string.size(), out);
#endif
    return encodePlain(string.data(), string.size(), out);
}

void Strings::appendUTF8(std::u16string_view string, ByteArray& out) {
    // A piece at a time through a small buffer, appended: the array's fresh memory is written
    // once, with no zero fill before. A piece never ends between the two units of a pair.
    constexpr std::size_t kPiece = 2048;
    std::int8_t buffer[3 * kPiece];
    // The buffer holds a piece of the text (a plain text's UTF-8 form, when it is one): what a
    // piece may have written is wiped on every way out, so no thread's stack keeps it.
    std::size_t used = 0;
    struct WipeOnExit {
        std::int8_t* bytes;
        const std::size_t& used;
        ~WipeOnExit() { secureWipe(bytes, used); }
    } wipe{buffer, used};
    std::size_t at = 0;
    while (at < string.size()) {
        std::size_t piece = std::min(kPiece, string.size() - at);
        if (at + piece < string.size() && (string[at + piece - 1] & 0xFC00) == 0xD800) --piece;
        // At most three bytes a unit (a pair's four are two units' six).
        used = std::max(used, 3 * piece);
        std::int8_t* end = writeUTF8(string.substr(at, piece), buffer);
        out.insert(out.end(), +buffer, end);
        at += piece;
    }
}

ByteArray Strings::toUTF8ByteArray(const std::u16string& string) {
    ByteArray out;
    reserveFresh(out, utf8Length(string));
    // An unpaired surrogate ends the conversion part-way: the bytes written up to it (a
    // password's or a plain text's) are wiped before the array is freed.
    struct WipeUnlessDone {
        ByteArray& bytes;
        bool done = false;
        ~WipeUnlessDone() {
            if (!done) secureWipe(bytes);
        }
    } guard{out};
    appendUTF8(string, out);
    guard.done = true;
    return out;
}

void Strings::toUTF8ByteArray(const std::u16string& string, OutputStream& out) {
    encodeUTF8(string, [&out](std::uint32_t b) { out.write(static_cast<int>(b)); });
}

namespace {

std::u16string mapAscii(const std::u16string& string, char16_t first, char16_t last, int delta) {
    std::u16string out = string;
    for (char16_t& c : out) {
        if (c >= first && c <= last) c = static_cast<char16_t>(c + delta);
    }
    return out;
}

}  // namespace

std::u16string Strings::toUpperCase(const std::u16string& string) {
    return mapAscii(string, u'a', u'z', 'A' - 'a');
}

std::u16string Strings::toLowerCase(const std::u16string& string) {
    return mapAscii(string, u'A', u'Z', 'a' - 'A');
}

ByteArray Strings::toByteArray(const std::u16string& string) {
    ByteArray out(string.size());
    for (std::size_t i = 0; i < string.size(); ++i)
        out[i] = static_cast<std::int8_t>(string[i]);
    return out;
}

int Strings::toByteArray(const std::u16string& string, ByteArray& buf, int off) {
    const std::size_t n = string.size();
    for (std::size_t i = 0; i < n; ++i) {
        checkIndex(buf.size(), static_cast<std::int64_t>(off) + static_cast<std::int64_t>(i));
        buf[static_cast<std::size_t>(off) + i] = static_cast<std::int8_t>(string[i]);
    }
    return static_cast<int>(n);
}

std::u16string Strings::fromByteArray(const ByteArray& bytes) {
    std::u16string out(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out[i] = static_cast<char16_t>(u8(bytes[i]));
    return out;
}

std::vector<std::u16string> Strings::split(const std::u16string& input, char16_t delimiter) {
    std::vector<std::u16string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t index = input.find(delimiter, start);
        if (index == std::u16string::npos || index == start) {
            pieces.push_back(input.substr(start));
            return pieces;
        }
        pieces.push_back(input.substr(start, index - start));
        start = index + 1;
    }
}

std::unique_ptr<StringList> Strings::newList() {
    return std::make_unique<StringListImpl>();
}

bool Strings::StringListImpl::add(const std::u16string& s) {
    strings.push_back(s);
    return true;
}

std::u16string Strings::StringListImpl::get(int index) const {
    checkIndex(strings.size(), index);
    return strings[static_cast<std::size_t>(index)];
}

std::vector<std::optional<std::u16string>> Strings::StringListImpl::toStringArray(int from,
                                                                                  int to) const {
    // In 64 bits: to - from need not fit in an int.
    const std::int64_t length = static_cast<std::int64_t>(to) - from;
    checkArrayLength(length);
    // A range that starts before the list fails on its first element; refused before the
    // array is made, which for a start far below 0 could hold more entries than an int counts.
    if (length > 0 && from < 0) checkIndex(strings.size(), from);
    std::vector<std::optional<std::u16string>> out(static_cast<std::size_t>(length));
    for (int i = from; i < to && i < size(); ++i) {
        out[static_cast<std::size_t>(i - from)] = strings[static_cast<std::size_t>(i)];
    }
    return out;
}

std::u16string Strings::StringListImpl::set(int index, const std::u16string& s) {
    checkIndex(strings.size(), index);
    std::u16string previous = std::move(strings[static_cast<std::size_t>(index)]);
    strings[static_cast<std::size_t>(index)] = s;
    return previous;
}

void Strings::StringListImpl::add(int index, const std::u16string& s) {
    if (index < 0 || static_cast<std::size_t>(index) > strings.size()) {
        checkIndex(strings.size(), index);  // raises: index may equal the size, not exceed it
    }
    strings.insert(strings.begin() + index, s);
}

}  // namespace encengine
