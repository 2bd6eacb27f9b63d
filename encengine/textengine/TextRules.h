// How the engine trims texts and passwords, and which characters count as white space when an
// encrypted text is read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "encengine/foundation/Types.h"

namespace encengine::text {

// The part of the text without every leading and trailing unit whose code is at most U+0020
// (control characters included, not only blanks).
inline std::u16string_view trimmedView(std::u16string_view s) noexcept {
    std::size_t first = 0, last = s.size();
    while (first < last && s[first] <= u' ')
        ++first;
    while (last > first && s[last - 1] <= u' ')
        --last;
    return s.substr(first, last - first);
}

// The same as a text of its own.
inline std::u16string trim(const std::u16string& s) {
    return std::u16string(trimmedView(s));
}

// The class \s of regular expressions: blank, tab, line feed, vertical tab, form feed, carriage
// return.
constexpr bool isWhitespace(char16_t c) noexcept {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Whether white space stands anywhere in the text.
bool hasWhitespace(std::u16string_view s) noexcept;

// Trimmed, and without white space anywhere.
std::u16string strip(std::u16string_view s);

// Whether strip would change the text.
inline bool needsStrip(std::u16string_view s) noexcept {
    if (s.empty()) return false;
    return s.front() <= u' ' || s.back() <= u' ' || hasWhitespace(s);
}

// The first `count` units of strip(s) (all of them when it has fewer), without stripping the
// rest.
std::u16string strippedHead(std::u16string_view s, std::size_t count);

// What the base-64 reader decodes, made from a printable text in one pass into one buffer:
// strip(s); when `cut` is not 0 only what follows its last `cut` (all of it when there is none);
// with `dashes` no "-", and "~" read as "]" and "." as ")"; stripped again; in UTF-8 (an
// unpaired surrogate raises InvalidStateError "invalid UTF-16 codepoint", as that encoding
// does). For a text of one byte a unit the buffer has room for three more bytes, the padding the
// decoder may add; it is `scratch`'s when that has room enough.
ByteArray base64ReaderBytes(std::u16string_view s, char16_t cut, bool dashes,
                            ByteArray scratch = {});

// The bytes of an ASCII literal.
inline std::vector<std::int8_t> asciiBytes(const char* s) {
    std::vector<std::int8_t> out;
    for (; *s != '\0'; ++s)
        out.push_back(static_cast<std::int8_t>(*s));
    return out;
}

}  // namespace encengine::text
