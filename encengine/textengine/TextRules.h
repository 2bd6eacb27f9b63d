// How the engine trims texts and passwords, and which characters count as white space when an
// encrypted text is read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace encengine::text {

// Without every leading and trailing unit whose code is at most U+0020 (control characters
// included, not only blanks).
inline std::u16string trim(const std::u16string& s) {
    std::size_t first = 0, last = s.size();
    while (first < last && s[first] <= u' ')
        ++first;
    while (last > first && s[last - 1] <= u' ')
        --last;
    return s.substr(first, last - first);
}

// The class \s of regular expressions: blank, tab, line feed, vertical tab, form feed, carriage
// return.
constexpr bool isWhitespace(char16_t c) noexcept {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Trimmed, and without white space anywhere.
inline std::u16string strip(const std::u16string& s) {
    std::size_t first = 0, last = s.size();
    while (first < last && s[first] <= u' ')
        ++first;
    while (last > first && s[last - 1] <= u' ')
        --last;
    std::u16string out;
    out.reserve(last - first);
    for (std::size_t i = first; i < last; ++i) {
        if (!isWhitespace(s[i])) out.push_back(s[i]);
    }
    return out;
}

// Whether strip would change the text.
inline bool needsStrip(const std::u16string& s) {
    if (s.empty()) return false;
    if (s.front() <= u' ' || s.back() <= u' ') return true;
    for (char16_t c : s) {
        if (isWhitespace(c)) return true;
    }
    return false;
}

// The bytes of an ASCII literal.
inline std::vector<std::int8_t> asciiBytes(const char* s) {
    std::vector<std::int8_t> out;
    for (; *s != '\0'; ++s)
        out.push_back(static_cast<std::int8_t>(*s));
    return out;
}

}  // namespace encengine::text
