#include "encengine/foundation/Strings.h"

#include "encengine/foundation/Exceptions.h"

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
    const std::size_t n = bytes.size();
    // First pass: count the characters, so the result is allocated once.
    std::size_t length = 0;
    std::size_t i = 0;
    while (i < n) {
        const std::size_t len = sequenceLength(u8(bytes[i]));
        if (len > n - i) checkIndex(n, static_cast<std::int64_t>(i + len - 1));
        length += len == 4 ? 2 : 1;
        i += len;
    }
    std::u16string out;
    out.reserve(length);
    i = 0;
    while (i < n) {
        const std::uint32_t b = u8(bytes[i]);
        switch (sequenceLength(b)) {
            case 4: {
                // Three payload bits in the lead byte, six in each continuation byte.
                const std::int32_t cp = static_cast<std::int32_t>(
                    ((b & 0x07) << 18) | ((u8(bytes[i + 1]) & 0x3Fu) << 12) |
                    ((u8(bytes[i + 2]) & 0x3Fu) << 6) | (u8(bytes[i + 3]) & 0x3Fu));
                const std::int32_t u = cp - 0x10000;
                out.push_back(static_cast<char16_t>(0xD800 | (u >> 10)));
                out.push_back(static_cast<char16_t>(0xDC00 | (u & 0x3FF)));
                i += 4;
                break;
            }
            case 3:
                out.push_back(static_cast<char16_t>(((b & 0x0F) << 12) |
                                                    ((u8(bytes[i + 1]) & 0x3Fu) << 6) |
                                                    (u8(bytes[i + 2]) & 0x3Fu)));
                i += 3;
                break;
            case 2:
                out.push_back(
                    static_cast<char16_t>(((b & 0x1F) << 6) | (u8(bytes[i + 1]) & 0x3Fu)));
                i += 2;
                break;
            default:
                out.push_back(static_cast<char16_t>(b));
                i += 1;
                break;
        }
    }
    return out;
}

ByteArray Strings::toUTF8ByteArray(const std::u16string& string) {
    ByteArray out;
    out.reserve(string.size() + string.size() / 2);
    encodeUTF8(string, [&out](std::uint32_t b) { out.push_back(static_cast<std::int8_t>(b)); });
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
