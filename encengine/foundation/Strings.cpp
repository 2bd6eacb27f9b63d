#include "encengine/foundation/Strings.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>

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
// Bit k set where byte k of the 16 at p has its top bit set (is no ASCII character).
inline unsigned nonAsciiBytes(const std::int8_t* p) noexcept {
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
}

// Bit k set where unit k of the 16 at p lies above U+007F.
inline unsigned nonAsciiUnits(__m128i a, __m128i b) noexcept {
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    const __m128i asciiA = _mm_cmpeq_epi16(_mm_and_si128(a, high), zero);
    const __m128i asciiB = _mm_cmpeq_epi16(_mm_and_si128(b, high), zero);
    return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(asciiA, asciiB))) & 0xFFFFu;
}
#endif

// The units the sequence that starts at bytes[i] decodes to: two for a four-byte form.
inline std::size_t unitsOfSequence(std::size_t length) noexcept {
    return length == 4 ? 2 : 1;
}

}  // namespace

std::u16string Strings::fromUTF8ByteArray(const std::int8_t* bytes, std::size_t n) {
    // First pass: count the characters (and find a sequence cut off by the end), so the result
    // is allocated once. ASCII runs go sixteen bytes at a time.
    std::size_t length = 0;
    std::size_t i = 0;
    while (i < n) {
#if defined(__SSE2__)
        if (n - i >= 16) {
            const unsigned high = nonAsciiBytes(bytes + i);
            const std::size_t ascii = high == 0 ? 16 : static_cast<std::size_t>(__builtin_ctz(high));
            length += ascii;
            i += ascii;
            if (high == 0) continue;
        }
#endif
        const std::size_t len = sequenceLength(u8(bytes[i]));
        if (len > n - i) checkIndex(n, static_cast<std::int64_t>(i + len - 1));
        length += unitsOfSequence(len);
        i += len;
    }
    std::u16string out;
    reserveFresh(out, length);
    out.resize(length);
    char16_t* to = out.data();
    std::size_t o = 0;
    i = 0;
    while (i < n) {
#if defined(__SSE2__)
        if (n - i >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
            const std::size_t ascii = high == 0 ? 16 : static_cast<std::size_t>(__builtin_ctz(high));
            if (length - o >= 16) {
                const __m128i zero = _mm_setzero_si128();
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to + o), _mm_unpacklo_epi8(v, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to + o + 8), _mm_unpackhi_epi8(v, zero));
            } else {
                for (std::size_t k = 0; k < ascii; ++k)
                    to[o + k] = static_cast<char16_t>(u8(bytes[i + k]));
            }
            o += ascii;
            i += ascii;
            if (high == 0) continue;
        }
#endif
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
                i += 4;
                break;
            }
            case 3:
                to[o++] = static_cast<char16_t>(((b & 0x0F) << 12) |
                                                ((u8(bytes[i + 1]) & 0x3Fu) << 6) |
                                                (u8(bytes[i + 2]) & 0x3Fu));
                i += 3;
                break;
            case 2:
                to[o++] = static_cast<char16_t>(((b & 0x1F) << 6) | (u8(bytes[i + 1]) & 0x3Fu));
                i += 2;
                break;
            default:
                to[o++] = static_cast<char16_t>(b);
                i += 1;
                break;
        }
    }
    return out;
}

std::size_t Strings::utf8Length(std::u16string_view string) {
    const char16_t* p = string.data();
    const std::size_t n = string.size();
    // One byte per unit, one more from U+0080, one more from U+0800; a surrogate counts two, so
    // a pair counts the four of its code point. Blocks keep the sums in 32 bits.
    std::size_t total = 0;
    std::uint32_t surrogates = 0;
    for (std::size_t start = 0; start < n; start += 65536) {
        const std::size_t end = std::min(n, start + 65536);
        std::uint32_t extra = 0;
        for (std::size_t i = start; i < end; ++i) {
            const std::uint32_t c = p[i];
            const std::uint32_t surrogate = (c - 0xD800u) < 0x800u;
            extra += static_cast<std::uint32_t>(c >= 0x80u) + static_cast<std::uint32_t>(c >= 0x800u) -
                     surrogate;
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

std::int8_t* Strings::writeUTF8(std::u16string_view string, std::int8_t* out) {
    const char16_t* p = string.data();
    const std::size_t n = string.size();
    auto put = [&out](std::uint32_t b) { *out++ = static_cast<std::int8_t>(b); };
    std::size_t i = 0;
    while (i < n) {
#if defined(__SSE2__)
        // Sixteen ASCII units at a time. Every unit gives at least one byte, so with sixteen
        // units left there is room for the sixteen bytes stored, even when only the first ones
        // turn out to be ASCII.
        if (n - i >= 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 8));
            const unsigned high = nonAsciiUnits(a, b);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(a, b));
            const std::size_t ascii = high == 0 ? 16 : static_cast<std::size_t>(__builtin_ctz(high));
            out += ascii;
            i += ascii;
            if (high == 0) continue;
        }
#endif
        // A run of other units, one at a time, until the next ASCII unit.
        do {
            const std::uint32_t c = p[i];
            if (c < 0x80) {
                put(c);
            } else if (c < 0x800) {
                put(0xC0 | (c >> 6));
                put(0x80 | (c & 0x3F));
            } else if (c >= 0xD800 && c <= 0xDFFF) {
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
        } while (i < n && (p[i] >= 0x80 || n - i < 16));
    }
    return out;
}

ByteArray Strings::toUTF8ByteArray(const std::u16string& string) {
    const std::size_t length = utf8Length(string);
    ByteArray out;
    reserveFresh(out, length);
    out.resize(length);
    writeUTF8(string, out.data());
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
    checkArrayLength(static_cast<std::int64_t>(to) - from);
    std::vector<std::optional<std::u16string>> out(static_cast<std::size_t>(to - from));
    for (int i = from; i != to && i < size(); ++i) {
        checkIndex(strings.size(), i);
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
