#include "encengine/textengine/Base32EAM.h"

#include <array>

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

}  // namespace

const std::u16string& Base32EAM::alphabet() {
    static const std::u16string text(std::begin(kAlphabet), std::end(kAlphabet) - 1);
    return text;
}

std::u16string Base32EAM::encode(const ByteArray& data) {
    std::u16string out((data.size() * 8 + 4) / 5, u'\0');
    char16_t* to = out.data();
    const auto* from = reinterpret_cast<const std::uint8_t*>(data.data());
    // Whole groups of five bytes give eight characters each.
    std::size_t i = 0;
    for (; i + 5 <= data.size(); i += 5) {
        const std::uint64_t group =
            (std::uint64_t{from[i]} << 32) | (std::uint64_t{from[i + 1]} << 24) |
            (std::uint64_t{from[i + 2]} << 16) | (std::uint64_t{from[i + 3]} << 8) | from[i + 4];
        for (int k = 0; k < 8; ++k) {
            *to++ = static_cast<char16_t>(kAlphabet[(group >> (35 - 5 * k)) & 31]);
        }
    }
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
    if (bits > 0) *to = static_cast<char16_t>(kAlphabet[(buffer << (5 - bits)) & 31]);
    return out;
}

ByteArray Base32EAM::decode(const std::u16string& text) {
    const auto& table = decodeTable();
    ByteArray out(text.size() * 5 / 8);
    std::size_t index = 0;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (std::size_t i = 0; i < text.size() && index < out.size(); ++i) {
        const char16_t c = text[i];
        if (c < kFirstCode || c > kLastCode) continue;
        const std::uint32_t digit = table[c - kFirstCode];
        if (digit == kSkip) continue;
        buffer = (buffer << 5) | digit;
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            out[index++] = static_cast<std::int8_t>(buffer >> bits);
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

}  // namespace encengine
