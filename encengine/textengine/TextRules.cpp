#include "encengine/textengine/TextRules.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/LargeBuffer.h"

namespace encengine::text {

namespace {

[[noreturn]] void invalidCodepoint() {
    throw InvalidStateError("invalid UTF-16 codepoint");
}

#if defined(__SSE2__)
// Bit k set where unit k of the sixteen at p is a printable ASCII character (U+0021 to U+007F)
// that the reader keeps as it is: with `dashes`, neither "-" nor "~" nor ".".
inline unsigned keptAsIs(const char16_t* p, bool dashes) noexcept {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
    // Unsigned c - 0x21 < 0x5F, as a signed comparison after flipping the top bit.
    const __m128i shift = _mm_set1_epi16(static_cast<short>(0x8000 - 0x21));
    const __m128i limit = _mm_set1_epi16(static_cast<short>(0x5F - 0x8000));
    __m128i okA = _mm_cmplt_epi16(_mm_add_epi16(a, shift), limit);
    __m128i okB = _mm_cmplt_epi16(_mm_add_epi16(b, shift), limit);
    if (dashes) {
        for (const char16_t c : {u'-', u'~', u'.'}) {
            const __m128i v = _mm_set1_epi16(static_cast<short>(c));
            okA = _mm_andnot_si128(_mm_cmpeq_epi16(a, v), okA);
            okB = _mm_andnot_si128(_mm_cmpeq_epi16(b, v), okB);
        }
    }
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(okA, okB)));
}

// Whether any of the sixteen units at p is white space (U+0009 to U+000D, U+0020).
inline bool anyWhitespace(const char16_t* p) noexcept {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
    auto space = [](__m128i v) {
        // Unsigned c - 9 < 5, or c == 0x20.
        const __m128i shifted = _mm_add_epi16(v, _mm_set1_epi16(static_cast<short>(0x8000 - 9)));
        const __m128i low = _mm_cmplt_epi16(shifted, _mm_set1_epi16(static_cast<short>(5 - 0x8000)));
        return _mm_or_si128(low, _mm_cmpeq_epi16(v, _mm_set1_epi16(0x20)));
    };
    return _mm_movemask_epi8(_mm_or_si128(space(a), space(b))) != 0;
}
#endif

}  // namespace

bool hasWhitespace(std::u16string_view s) noexcept {
    const char16_t* p = s.data();
    const std::size_t n = s.size();
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; n - i >= 16; i += 16) {
        if (anyWhitespace(p + i)) return true;
    }
#endif
    for (; i < n; ++i) {
        if (isWhitespace(p[i])) return true;
    }
    return false;
}

std::u16string strip(std::u16string_view s) {
    const std::u16string_view t = trimmedView(s);
    std::u16string out;
    reserveFresh(out, t.size());
    // The runs between white space, each appended whole.
    std::size_t run = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (!isWhitespace(t[i])) continue;
        out.append(t.data() + run, i - run);
        run = i + 1;
    }
    out.append(t.data() + run, t.size() - run);
    return out;
}

std::u16string strippedHead(std::u16string_view s, std::size_t count) {
    const std::u16string_view t = trimmedView(s);
    std::u16string head;
    for (std::size_t i = 0; i < t.size() && head.size() < count; ++i) {
        if (!isWhitespace(t[i])) head.push_back(t[i]);
    }
    return head;
}

ByteArray base64ReaderBytes(std::u16string_view s, char16_t cut, bool dashes, ByteArray scratch) {
    // strip(s) keeps every unit of the trimmed text but white space, so its last `cut` is the
    // trimmed text's last one; what follows it is read with the white space skipped.
    std::u16string_view t = trimmedView(s);
    if (cut != 0) {
        const std::size_t at = t.rfind(cut);
        t = t.substr(at == std::u16string_view::npos ? 0 : at + 1);
    }
    const char16_t* p = t.data();
    const std::size_t n = t.size();
    // One byte a unit, as a base-64 text has, and the padding; other units make it grow.
    ByteArray bytes = std::move(scratch);
    bytes.clear();
    if (bytes.capacity() < n + 3) {
        ByteArray().swap(bytes);
        reserveFresh(bytes, n + 3);
    }
    // A piece at a time through a small buffer, appended: no zero fill, no counting pass. A
    // unit gives at most three bytes, but a pair's high half may end one piece and its low half
    // then write the pair's four bytes at the start of the next: one byte more than three a
    // unit. (The vector stores stay further inside: sixteen bytes with sixteen units left.)
    constexpr std::size_t kPiece = 4096;
    std::int8_t chunk[3 * kPiece + 1];
    // The second strip: units up to U+0020 before the first kept one are dropped here, those
    // after the last one below (in UTF-8 every byte of a longer form is 0x80 or above, so such
    // bytes are exactly such units).
    bool started = false;
    std::uint32_t high = 0;  // a high surrogate waiting for its low one
    for (std::size_t i = 0; i < n;) {
        const std::size_t pieceEnd = std::min(n, i + kPiece);
        std::int8_t* out = chunk;
        auto put = [&out](std::uint32_t b) { *out++ = static_cast<std::int8_t>(b); };
        while (i < pieceEnd) {
#if defined(__SSE2__)
            // Sixteen units kept as they are; with sixteen units of the piece left, the buffer
            // has room for the sixteen bytes stored.
            if (high == 0 && pieceEnd - i >= 16) {
                const unsigned kept = keptAsIs(p + i, dashes);
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 8));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(a, b));
                const std::size_t run =
                    kept == 0xFFFF ? 16 : static_cast<std::size_t>(__builtin_ctz(~kept));
                if (run != 0) started = true;
                out += run;
                i += run;
                if (run == 16) continue;
            }
#endif
            std::uint32_t c = p[i++];
            if (isWhitespace(static_cast<char16_t>(c))) continue;
            if (dashes) {
                if (c == u'-') continue;
                if (c == u'~') c = u']';
                if (c == u'.') c = u')';
            }
            if (!started && c <= u' ') continue;
            started = true;
            if (high != 0) {
                if (c < 0xDC00 || c > 0xDFFF) invalidCodepoint();
                const std::uint32_t cp = (((high & 0x3FF) << 10) | (c & 0x3FF)) + 0x10000;
                put(0xF0 | (cp >> 18));
                put(0x80 | ((cp >> 12) & 0x3F));
                put(0x80 | ((cp >> 6) & 0x3F));
                put(0x80 | (cp & 0x3F));
                high = 0;
            } else if (c < 0x80) {
                put(c);
            } else if (c < 0x800) {
                put(0xC0 | (c >> 6));
                put(0x80 | (c & 0x3F));
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                if (c > 0xDBFF) invalidCodepoint();
                high = c;
            } else {
                put(0xE0 | (c >> 12));
                put(0x80 | ((c >> 6) & 0x3F));
                put(0x80 | (c & 0x3F));
            }
        }
        bytes.insert(bytes.end(), chunk, out);
    }
    if (high != 0) invalidCodepoint();
    while (!bytes.empty() && u8(bytes.back()) <= ' ')
        bytes.pop_back();
    return bytes;
}

}  // namespace encengine::text
