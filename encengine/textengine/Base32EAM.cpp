#include "encengine/textengine/Base32EAM.h"

#include <array>

#include "encengine/foundation/LargeBuffer.h"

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
        for (std::size_t g = 0; g < kGroups && i + 5 <= data.size(); ++g, i += 5) {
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
    const auto& table = decodeTable();
    auto digitOf = [&table](char16_t c) {
        return c < kFirstCode || c > kLastCode ? kSkip : table[c - kFirstCode];
    };
    ByteArray out;
    reserveFresh(out, text.size() * 5 / 8);
    out.resize(text.size() * 5 / 8);
    std::size_t index = 0;
    // Pending bits, fewer than eight between characters.
    std::uint64_t buffer = 0;
    int bits = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n && index < out.size(); ++i) {
        // Eight digits in a row give five whole bytes, whatever is pending.
        if (n - i >= 8 && out.size() - index >= 5) {
            std::uint64_t group = 0;
            std::uint32_t skip = 0;
            for (std::size_t k = 0; k < 8; ++k) {
                const std::uint32_t digit = digitOf(text[i + k]);
                skip |= digit & 0x20;  // of all entries only kSkip has that bit
                group = (group << 5) | (digit & 31);
            }
            if (skip == 0) {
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

bool Base32EAM::matchesAlphabetIgnoringCase(std::u16string_view text) noexcept {
    if (text.empty()) return false;
    // Letters of either case, "2" to "7" and "|": the bracket class of getAlphabetRegex once
    // the text is in upper case.
    static const std::array<bool, 128> member = [] {
        std::array<bool, 128> m{};
        for (char c = 'A'; c <= 'Z'; ++c)
            m[static_cast<std::size_t>(c)] = m[static_cast<std::size_t>(c - 'A' + 'a')] = true;
        for (char c = '2'; c <= '7'; ++c)
            m[static_cast<std::size_t>(c)] = true;
        m['|'] = true;
        return m;
    }();
    bool all = true;
    for (const char16_t c : text)
        all &= c < 128 && member[c];
    return all;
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
