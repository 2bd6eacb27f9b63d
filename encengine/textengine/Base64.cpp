/*
 * Base-64 encoding and decoding over signed byte arrays, driven by two function-local static
 * tables (one per form) that a Base64 object refers to instead of holding. Encoding runs
 * encode3to4 over each slice of up to three bytes. Decoding runs decodeRange, which turns runs of
 * four plain alphabet characters into bytes directly and passes every other character through a
 * four-slot buffer to decode4to3. Negative table entries sort the characters: -1 for padding, -5
 * for blanks and -9 for anything else, so one comparison with the padding entry tells kept
 * characters from skipped ones.
 */
#include "encengine/textengine/Base64.h"

#include <algorithm>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Strings.h"

namespace encengine {

namespace {

// Table entries below the sextets 0..63.
constexpr std::int8_t kPaddingEntry = -1, kWhiteSpace = -5, kInvalid = -9;

// One form's tables: the alphabet character of each sextet, and an entry for each code 0..126, so
// code 127 has no slot.
struct Form {
    std::array<std::int8_t, 64> alphabet;
    std::array<std::int8_t, 127> decodabet;
    std::int8_t padding;
};

Form makeForm(const char (&alphabet)[65], char padding) {
    Form form{};
    form.decodabet.fill(kInvalid);
    for (std::size_t i = 0; i < 64; ++i) {
        form.alphabet[i] = static_cast<std::int8_t>(alphabet[i]);
        form.decodabet[static_cast<std::size_t>(alphabet[i])] = static_cast<std::int8_t>(i);
    }
    for (char blank : {'\t', '\n', '\r', ' '})
        form.decodabet[static_cast<std::size_t>(blank)] = kWhiteSpace;
    form.padding = static_cast<std::int8_t>(padding);
    form.decodabet[static_cast<std::size_t>(padding)] = kPaddingEntry;
    return form;
}

const Form& standardForm() {
    static const Form form =
        makeForm("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", '=');
    return form;
}

const Form& urlSafeForm() {
    static const Form form =
        makeForm("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", '.');
    return form;
}

const Form& formOf(bool urlSafe) {
    return urlSafe ? urlSafeForm() : standardForm();
}

}  // namespace

// The references bind to function-local statics that live until the program ends, so the tables
// outlive every object and every copy of one.
Base64::Base64(bool urlSafe)
    : urlSafe(urlSafe),
      ALPHABET(formOf(urlSafe).alphabet),
      DECODABET(formOf(urlSafe).decodabet),
      PADDING_CHAR(formOf(urlSafe).padding) {}

ByteArray& Base64::encode3to4(const ByteArray& in, int inOff, int count, ByteArray& out,
                              int outOff) const {
    if (count < 1 || count > 3) {
        throw InvalidArgumentError("count must be 1, 2 or 3, not " + std::to_string(count));
    }
    checkRange(in, inOff, count);
    checkRange(out, outOff, 4);
    const std::int8_t* p = in.data() + inOff;
    // The bytes make a 24-bit group, first byte highest; missing bytes stay zero, so the single
    // byte 0x4D gives sextets 19 and 16, that is "TQ==".
    std::uint32_t group = static_cast<std::uint32_t>(u8(p[0])) << 16;
    if (count > 1) group |= static_cast<std::uint32_t>(u8(p[1])) << 8;
    if (count > 2) group |= static_cast<std::uint32_t>(u8(p[2]));
    std::int8_t* q = out.data() + outOff;
    q[0] = ALPHABET[group >> 18];
    q[1] = ALPHABET[(group >> 12) & 0x3F];
    q[2] = count > 1 ? ALPHABET[(group >> 6) & 0x3F] : PADDING_CHAR;
    q[3] = count > 2 ? ALPHABET[group & 0x3F] : PADDING_CHAR;
    return out;
}

ByteArray Base64::encode(const ByteArray& data, int off, int len) const {
    checkRange(data, off, len);
    // Computed in 64 bits so that len + 2 cannot overflow int; 4 bytes give (4 + 2) / 3 * 4 = 8
    // characters, the second group ending in two padding characters.
    ByteArray out(static_cast<std::size_t>((static_cast<std::int64_t>(len) + 2) / 3 * 4));
    int o = 0;
    for (int i = 0; i < len; i += 3, o += 4)
        encode3to4(data, off + i, std::min(3, len - i), out, o);
    return out;
}

ByteArray Base64::encode(const ByteArray& data) const {
    return encode(data, 0, static_cast<int>(data.size()));
}

std::u16string Base64::encodeToString(const ByteArray& data) const {
    return Strings::fromByteArray(encode(data));
}

int Base64::decode4to3(const ByteArray& in, int inOff, ByteArray& out, int outOff) const {
    // Only three bytes are needed up front: a group whose third character is padding is complete
    // without a fourth, which is checked only when it is read.
    checkRange(in, inOff, 3);
    const std::int8_t* p = in.data() + inOff;
    // A table entry widens with its sign; shifting the 32-bit word logically then gives the
    // same bits for every character, padding included.
    auto sextet = [this](std::int8_t code, int shift) {
        checkIndex(DECODABET.size(), code);
        const std::int32_t entry = DECODABET[static_cast<std::size_t>(code)];
        // Shifting up 24 and then down by 6, 12, 18 or 24 puts the k-th sextet at bit 18 - 6k; for
        // "TWFu", 19 << 18 | 22 << 12 | 5 << 6 | 46 = 0x4D616E, the bytes of "Man".
        return (static_cast<std::uint32_t>(entry) << 24) >> shift;
    };
    // With the third character padding, only the first two sextets count and one byte results,
    // whatever the fourth character is.
    if (p[2] == PADDING_CHAR) {
        const std::uint32_t group = sextet(p[0], 6) | sextet(p[1], 12);
        checkRange(out, outOff, 1);
        out[static_cast<std::size_t>(outOff)] = static_cast<std::int8_t>(group >> 16);
        return 1;
    }
    checkIndex(in.size(), static_cast<std::int64_t>(inOff) + 3);
    if (p[3] == PADDING_CHAR) {
        const std::uint32_t group = sextet(p[0], 6) | sextet(p[1], 12) | sextet(p[2], 18);
        checkRange(out, outOff, 2);
        out[static_cast<std::size_t>(outOff)] = static_cast<std::int8_t>(group >> 16);
        out[static_cast<std::size_t>(outOff) + 1] = static_cast<std::int8_t>(group >> 8);
        return 2;
    }
    const std::uint32_t group =
        sextet(p[0], 6) | sextet(p[1], 12) | sextet(p[2], 18) | sextet(p[3], 24);
    checkRange(out, outOff, 3);
    out[static_cast<std::size_t>(outOff)] = static_cast<std::int8_t>(group >> 16);
    out[static_cast<std::size_t>(outOff) + 1] = static_cast<std::int8_t>(group >> 8);
    out[static_cast<std::size_t>(outOff) + 2] = static_cast<std::int8_t>(group);
    return 3;
}

int Base64::decodeRange(const std::int8_t* from, int len, std::int8_t* to) const {
    const std::int8_t* table = DECODABET.data();
    ByteArray group(4), out(3);
    int filled = 0, produced = 0;
    for (int i = 0; i < len; ++i) {
        // Four alphabet characters in a row (neither padding nor skipped) are the usual group.
        if (filled == 0 && len - i >= 4) {
            // Masking to 7 bits keeps each index below 128; code 127 has no table slot, so it is
            // left to the per-character path, where checkIndex rejects it.
            const int c1 = from[i] & 0x7F, c2 = from[i + 1] & 0x7F, c3 = from[i + 2] & 0x7F,
                      c4 = from[i + 3] & 0x7F;
            if (c1 != 127 && c2 != 127 && c3 != 127 && c4 != 127) {
                const std::int32_t x1 = table[c1], x2 = table[c2], x3 = table[c3], x4 = table[c4];
                // The OR of the four entries is negative exactly when one of them is, so padding,
                // blanks and foreign characters fall through to the per-character path, which
                // handles only from[i] before trying four again.
                if ((x1 | x2 | x3 | x4) >= 0) {
                    const std::uint32_t bits = (static_cast<std::uint32_t>(x1) << 18) |
                                               (static_cast<std::uint32_t>(x2) << 12) |
                                               (static_cast<std::uint32_t>(x3) << 6) |
                                               static_cast<std::uint32_t>(x4);
                    to[produced] = static_cast<std::int8_t>(bits >> 16);
                    to[produced + 1] = static_cast<std::int8_t>(bits >> 8);
                    to[produced + 2] = static_cast<std::int8_t>(bits);
                    produced += 3;
                    i += 3;
                    continue;
                }
            }
        }
        const int code = from[i] & 0x7F;
        checkIndex(DECODABET.size(), code);
        // Entries below the padding entry are blanks or foreign characters; padding itself is kept
        // so that decode4to3 sees it.
        if (DECODABET[static_cast<std::size_t>(code)] < kPaddingEntry)
            continue;  // blank or foreign
        group[static_cast<std::size_t>(filled++)] = static_cast<std::int8_t>(code);
        if (filled == 4) {
            const int n = decode4to3(group, 0, out, 0);
            std::copy_n(out.begin(), n, to + produced);
            produced += n;
            filled = 0;
            // Only a fourth slot holding padding ends the decode; nothing after that group is
            // read.
            if (group[3] == PADDING_CHAR) break;
        }
    }
    return produced;
}

ByteArray Base64::decode(const ByteArray& data, int off, int len) const {
    checkRange(data, off, len);
    // len / 4 * 3 bounds the result because each produced group consumes four kept characters; 10
    // characters reserve 6 bytes, and an incomplete pair at the end yields none.
    ByteArray out(static_cast<std::size_t>(len / 4 * 3));
    out.resize(static_cast<std::size_t>(decodeRange(data.data() + off, len, out.data())));
    return out;
}

ByteArray Base64::decode(const ByteArray& data) const {
    return decode(data, 0, static_cast<int>(data.size()));
}

// Decoding in place works because writing never passes reading: after i characters at most i / 4 *
// 3 bytes have been written.
ByteArray Base64::decode(ByteArray&& data) const {
    ByteArray out = std::move(data);
    out.resize(static_cast<std::size_t>(
        decodeRange(out.data(), static_cast<int>(out.size()), out.data())));
    return out;
}

ByteArray Base64::decodeFromString(const std::u16string& text) const {
    return decode(Strings::toUTF8ByteArray(text));
}

}  // namespace encengine
