#include "encengine/textengine/Base32EAM.h"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "encengine/foundation/LargeBuffer.h"
#include "encengine/textengine/Base32Kernels.h"

namespace encengine {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
constexpr std::uint32_t kSkip = 255;
constexpr char16_t kFirstCode = u'0', kLastCode = 127;

// Codes 48 ("0") to 127.
const std::array<std::uint32_t, 80>& decodeTable() {
    static const std::array<std::uint32_t, 80> table = [] {
        std::array<std::uint32_t, 80> t;
        t.fill(kSkip);
        for (std::uint32_t i = 0; i < 32; ++i) {
            const char c = kAlphabet[i];
            t[static_cast<std::size_t>(c - kFirstCode)] = i;
            if (c >= 'A' && c <= 'Z') t[static_cast<std::size_t>(c - 'A' + 'a' - kFirstCode)] = i;
        }
        return t;
    }();
    return table;
}

#if defined(__SSE2__)
// 0xFFFF in the 16-bit lanes of c that hold unsigned values low to high.
inline __m128i unitsBetween(__m128i c, char16_t low, char16_t high) {
    const __m128i shifted = _mm_add_epi16(c, _mm_set1_epi16(static_cast<short>(0x8000 - low)));
    return _mm_cmplt_epi16(shifted, _mm_set1_epi16(static_cast<short>(high - low + 1 - 0x8000)));
}

// For eight units: 0xFFFF where a unit is a base-32 digit of either case or, when `values` is
// null, also "|" (the alphabet expression's class); the digits' values in `values`.
inline __m128i digitUnits(__m128i c, __m128i* values) {
    const __m128i upper = unitsBetween(c, u'A', u'Z');
    const __m128i lower = unitsBetween(c, u'a', u'z');
    const __m128i digit = unitsBetween(c, u'2', u'7');
    if (values != nullptr) {
        const __m128i offset = _mm_or_si128(
            _mm_or_si128(_mm_and_si128(upper, _mm_set1_epi16(static_cast<short>(-'A'))),
                         _mm_and_si128(lower, _mm_set1_epi16(static_cast<short>(-'a')))),
            _mm_and_si128(digit, _mm_set1_epi16(static_cast<short>(26 - '2'))));
        *values = _mm_add_epi16(c, offset);
        return _mm_or_si128(_mm_or_si128(upper, lower), digit);
    }
    const __m128i bar = _mm_cmpeq_epi16(c, _mm_set1_epi16(u'|'));
    return _mm_or_si128(_mm_or_si128(upper, lower), _mm_or_si128(digit, bar));
}

// The 40 bits of eight digits (the first one highest); false when one of the units is none.
inline bool groupOfEight(const char16_t* p, std::uint64_t& group) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i v;
    if (_mm_movemask_epi8(digitUnits(c, &v)) != 0xFFFF) return false;
    // Pairs of 5-bit values into 10 bits, pairs of those into 20 bits.
    const __m128i tens = _mm_madd_epi16(v, _mm_set1_epi32(0x00010020));
    const __m128i twenties =
        _mm_madd_epi16(_mm_packs_epi32(tens, tens), _mm_set1_epi32(0x00010400));
    const auto both = static_cast<std::uint64_t>(_mm_cvtsi128_si64(twenties));
    group = ((both & 0xFFFFFFFFu) << 20) | (both >> 32);
    return true;
}
#endif

}  // namespace

const std::u16string& Base32EAM::alphabet() {
    static const std::u16string text(std::begin(kAlphabet), std::end(kAlphabet) - 1);
    return text;
}

std::u16string Base32EAM::encode(const ByteArray& data) {
    std::u16string out;
    reserveFresh(out, (data.size() * 8 + 4) / 5);
    const auto* from = reinterpret_cast<const std::uint8_t*>(data.data());
    // Whole groups of five bytes give eight characters each, a chunk at a time appended: the
    // text's fresh memory is written once, with no zero fill before.
    constexpr std::size_t kGroups = 512;
    char16_t chunk[8 * kGroups];
    std::size_t i = 0;
    while (i + 5 <= data.size()) {
        char16_t* to = chunk;
        // Whole runs of eight groups on vector registers where the processor has them.
        const std::size_t end = std::min(data.size(), i + 5 * kGroups);
        const std::size_t fast = base32kernels::encodeBlocks(from + i, end - i, to);
        to += fast / 5 * 8;
        i += fast;
        for (std::size_t g = fast / 5; g < kGroups && i + 5 <= data.size(); ++g, i += 5) {
            const std::uint64_t group = (std::uint64_t{from[i]} << 32) |
                                        (std::uint64_t{from[i + 1]} << 24) |
                                        (std::uint64_t{from[i + 2]} << 16) |
                                        (std::uint64_t{from[i + 3]} << 8) | from[i + 4];
            for (int k = 0; k < 8; ++k) {
                *to++ = static_cast<char16_t>(kAlphabet[(group >> (35 - 5 * k)) & 31]);
            }
        }
        out.append(chunk, static_cast<std::size_t>(to - chunk));
    }
    char16_t tail[8];
    char16_t* to = tail;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (; i < data.size(); ++i) {
        buffer = (buffer << 8) | from[i];
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            *to++ = static_cast<char16_t>(kAlphabet[(buffer >> bits) & 31]);
        }
    }
    // RFC 4648, 6: the last quantum is filled up with zero bits.
    if (bits > 0) *to++ = static_cast<char16_t>(kAlphabet[(buffer << (5 - bits)) & 31]);
    out.append(tail, static_cast<std::size_t>(to - tail));
    return out;
}

ByteArray Base32EAM::decode(std::u16string_view text) {
    return decode(text, ByteArray{});
}

ByteArray Base32EAM::decode(std::u16string_view text, ByteArray&& scratch) {
    const auto& table = decodeTable();
    auto digitOf = [&table](char16_t c) {
        return c < kFirstCode || c > kLastCode ? kSkip : table[c - kFirstCode];
    };
    ByteArray out = std::move(scratch);
    out.clear();
    if (out.capacity() < text.size() * 5 / 8) {
        ByteArray().swap(out);
        reserveFresh(out, text.size() * 5 / 8);
    }
    out.resize(text.size() * 5 / 8);
    std::size_t index = 0;
    // Pending bits, fewer than eight between characters.
    std::uint64_t buffer = 0;
    int bits = 0;
    const std::size_t n = text.size();
    std::size_t vectorFrom = 0;
    for (std::size_t i = 0; i < n && index < out.size(); ++i) {
        // With no bits pending, runs of 64 digits go on vector registers where the processor
        // has them; the first run holding any other character is left to the loop below.
        // After such a run they wait until it is passed, so that scattered skipped characters
        // cost no more than one try per 64 characters.
        if (bits == 0 && i >= vectorFrom && n - i >= 64) {
            const std::size_t blocks = std::min(n - i, (out.size() - index) / 5 * 8) / 64;
            const std::size_t fast = base32kernels::decodeBlocks(
                text.data() + i, 64 * blocks, reinterpret_cast<std::uint8_t*>(out.data() + index));
            index += fast / 8 * 5;
            i += fast;
            if (fast < 64 * blocks) vectorFrom = i + 64;
            if (i >= n || index >= out.size()) break;
        }
        // Eight digits in a row give five whole bytes, whatever is pending.
        if (n - i >= 8 && out.size() - index >= 5) {
            std::uint64_t group = 0;
#if defined(__SSE2__)
            const bool whole = groupOfEight(text.data() + i, group);
#else
            std::uint32_t skip = 0;
            for (std::size_t k = 0; k < 8; ++k) {
                const std::uint32_t digit = digitOf(text[i + k]);
                skip |= digit & 0x20;  // of all entries only kSkip has that bit
                group = (group << 5) | (digit & 31);
            }
            const bool whole = skip == 0;
#endif
            if (whole) {
                buffer = (buffer << 40) | group;
                for (int k = 0; k < 5; ++k)
                    out[index++] = static_cast<std::int8_t>(buffer >> (bits + 32 - 8 * k));
                buffer &= (std::uint64_t{1} << bits) - 1;
                i += 7;
                continue;
            }
        }
        const std::uint32_t digit = digitOf(text[i]);
        if (digit == kSkip) continue;
        buffer = (buffer << 5) | digit;
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            out[index++] = static_cast<std::int8_t>(buffer >> bits);
            buffer &= (std::uint64_t{1} << bits) - 1;
        }
    }
    return out;
}

std::u16string Base32EAM::getAlphabetRegex() {
    std::u16string regex = u"[";
    for (std::size_t i = 0; i < 32; ++i) {
        if (i != 0) regex.push_back(u'|');
        regex.push_back(static_cast<char16_t>(kAlphabet[i]));
    }
    regex += u"]+";
    return regex;
}

bool Base32EAM::matchesAlphabetIgnoringCase(std::u16string_view text) noexcept {
    if (text.empty()) return false;
    // Letters of either case, "2" to "7" and "|": the bracket class of getAlphabetRegex once
    // the text is in upper case.
    const char16_t* p = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
#if defined(__SSE2__)
    bool all = true;
    for (; n - i >= 8 && all; i += 8) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        all = _mm_movemask_epi8(digitUnits(c, nullptr)) == 0xFFFF;
    }
    if (!all) return false;
#endif
    for (; i < n; ++i) {
        const char16_t c = p[i];
        const char16_t upper = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
        if (!((upper >= u'A' && upper <= u'Z') || (upper >= u'2' && upper <= u'7') || upper == u'|'))
            return false;
    }
    return true;
}

}  // namespace encengine
