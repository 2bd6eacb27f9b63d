/*
 * Checks the UTF-16 to UTF-8 encoders and the UTF-8 decoder and comparison against fixed vectors,
 * against every supplementary code point, and against small reference coders that work one unit or
 * byte at a time over seeded random and block-sized texts. The decoder is lenient: the lead byte
 * alone sets a sequence's length, continuation bytes are masked rather than checked, and only
 * input that ends inside a sequence raises IndexError. Unpaired surrogates make every encoding
 * entry point raise InvalidStateError. The one-byte-per-character conversions, ASCII-only case
 * changes, split, the string list and its ranges, and integer rotations are covered as well.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Integers.h"
#include "encengine/foundation/Strings.h"
#include "tests/common/TestSupport.h"

namespace encengine {
namespace {

using test::hex;

// One UTF-16 text and its UTF-8 form in hex.
struct Utf8Case {
    std::u16string text;
    const char* utf8;
};

// RFC 3629, section 7, and the boundaries of each sequence length.
const Utf8Case kValid[] = {
    {u"A\u2262\u0391.", "41e289a2ce912e"},
    {u"\uD55C\uAD6D\uC5B4", "ed959ceab5adec96b4"},
    {u"\u65E5\u672C\u8A9E", "e697a5e69cace8aa9e"},
    {u"\uFEFF\U000233B4", "efbbbff0a38eb4"},
    {u"\u20AC", "e282ac"},
    {u"\U0001F600", "f09f9880"},
    {u"\u007F\u0080\u07FF\u0800\uFFFF", "7fc280dfbfe0a080efbfbf"},
    {u"\U00010000\U0010FFFF", "f0908080f48fbfbf"},
    {u"\U00100000", "f4808080"},
    {u"", ""},
};

TEST(Strings, Utf8BothWays) {
    for (const auto& c : kValid) {
        EXPECT_EQ(test::toHex(Strings::toUTF8ByteArray(c.text)), c.utf8);
        EXPECT_EQ(Strings::fromUTF8ByteArray(hex(c.utf8)), c.text) << c.utf8;
    }
}

TEST(Strings, EverySupplementaryCodePointRoundTrips) {
    // Builds the surrogate pair and the four bytes by formula; for U+1F600, 0xF600 splits into
    // D83D and DE00 and encodes as f0 9f 98 80, matching the table above.
    for (std::uint32_t cp = 0x10000; cp <= 0x10FFFF; ++cp) {
        const std::u16string text{static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)),
                                  static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF))};
        const ByteArray expected{static_cast<std::int8_t>(0xF0 | (cp >> 18)),
                                 static_cast<std::int8_t>(0x80 | ((cp >> 12) & 0x3F)),
                                 static_cast<std::int8_t>(0x80 | ((cp >> 6) & 0x3F)),
                                 static_cast<std::int8_t>(0x80 | (cp & 0x3F))};
        const ByteArray encoded = Strings::toUTF8ByteArray(text);
        ASSERT_EQ(encoded, expected) << std::hex << cp;
        ASSERT_EQ(Strings::fromUTF8ByteArray(encoded), text) << std::hex << cp;
    }
}

TEST(Strings, LenientDecoding) {
    const Utf8Case cases[] = {
        {u"\u0080", "80"},  // a stray continuation byte stands for itself
        {u"\u00BF", "bf"},
        {u"\u00C1", "c341"},  // continuation bytes are not checked
        {std::u16string{char16_t(0xFFC0), char16_t(0xDC00)},
         "f0808080"},  // a four-byte form below U+10000
    };
    // For "c341" the lead c3 takes 41 as its continuation: (0x03 << 6) | 0x01 = 0xC1. For
    // "f0808080" the code point 0 minus 0x10000 is negative, which yields the units FFC0 and DC00.
    for (const auto& c : cases)
        EXPECT_EQ(Strings::fromUTF8ByteArray(hex(c.utf8)), c.text) << c.utf8;
    // Each cut input ends inside a sequence its lead byte announced: c3 needs two bytes, e2 three,
    // f0 four, including f0 after an A.
    for (const char* cut : {"c3", "e282", "f09f98", "41f0"}) {
        EXPECT_THROW(Strings::fromUTF8ByteArray(hex(cut)), IndexError) << cut;
    }
}

TEST(Strings, UnpairedSurrogatesAreRejected) {
    // A lone low surrogate, a high one at the end, a high one before a letter, and a high one
    // before another high one.
    const std::u16string bad[] = {u"\xDE00", u"a\xD83D", std::u16string(u"\xD83D") + u"A",
                                  std::u16string(u"\xD83D\xD83D\xDE00")};
    for (const auto& text : bad) {
        try {
            Strings::toUTF8ByteArray(text);
            FAIL();
        } catch (const InvalidStateError& e) {
            EXPECT_EQ(e.getMessage(), "invalid UTF-16 codepoint");
        }
    }
    // The stream form keeps what it wrote before the fault.
    ByteArrayOutputStream out;
    EXPECT_THROW(Strings::toUTF8ByteArray(u"ab\xDE00", out), InvalidStateError);
    // The 'a' and 'b' before the lone DE00 stay in the stream.
    EXPECT_EQ(out.toByteArray(), hex("6162"));
}

// The conversion rules one unit and one byte at a time, as written down: the converters' block
// paths (sixteen ASCII characters, eight two-byte forms) must give exactly this.
std::optional<ByteArray> referenceEncode(const std::u16string& text) {
    // Returns nullopt for any unpaired surrogate; a valid pair becomes one four-byte form.
    ByteArray out;
    auto put = [&out](std::uint32_t b) { out.push_back(static_cast<std::int8_t>(b)); };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint32_t c = text[i];
        if (c < 0x80) {
            put(c);
        } else if (c < 0x800) {
            put(0xC0 | (c >> 6));
            put(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A low surrogate first, or a high one as the last unit, has no partner.
            if (c > 0xDBFF || i + 1 == text.size()) return std::nullopt;
            const std::uint32_t d = text[++i];
            if (d < 0xDC00 || d > 0xDFFF) return std::nullopt;
            // For D83D DE00: ((0x03D << 10) | 0x200) + 0x10000 = 0x1F600.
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
    }
    return out;
}

// Mirrors the lenient decoder: the lead byte alone sets the length, so 80 to BF stand for
// themselves and continuation bytes are masked with 0x3F unchecked; only a sequence running past
// the end gives nullopt.
std::optional<std::u16string> referenceDecode(const ByteArray& bytes) {
    std::u16string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::uint32_t b = u8(bytes[i]);
        const std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        if (len > bytes.size() - i) return std::nullopt;
        auto c = [&](std::size_t k) { return static_cast<std::uint32_t>(u8(bytes[i + k])) & 0x3F; };
        if (len == 1) {
            out.push_back(static_cast<char16_t>(b));
        } else if (len == 2) {
            out.push_back(static_cast<char16_t>(((b & 0x1F) << 6) | c(1)));
        } else if (len == 3) {
            out.push_back(static_cast<char16_t>(((b & 0x0F) << 12) | (c(1) << 6) | c(2)));
        } else {
            // An overlong four-byte form can give u below zero; the bit operations on the negative
            // value then yield units such as FFC0 and DC00.
            const std::int32_t u =
                static_cast<std::int32_t>(((b & 0x07) << 18) | (c(1) << 12) | (c(2) << 6) | c(3)) -
                0x10000;
            out.push_back(static_cast<char16_t>(0xD800 | (u >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 | (u & 0x3FF)));
        }
        i += len;
    }
    return out;
}

// Texts with long ASCII runs, runs of two-byte characters (Latin, Cyrillic), three-byte ones,
// pairs and, rarely, lone surrogates, at every length across the block sizes.
std::u16string mixedText(std::mt19937& rng, std::size_t length, bool lone) {
    std::u16string text;
    while (text.size() < length) {
        // Kinds 0 to 6 (seven in sixteen) give ASCII, 7 to 11 two-byte units, 12 and 13 three-byte
        // units up to D7FF, 14 a pair, and 15 a pair or, when lone is set, any single surrogate
        // from D800 to DFFF, which may still happen to pair with its neighbour.
        const unsigned kind = rng() % 16;
        const std::size_t run = 1 + rng() % 24;
        // Runs stop at length, though a pair pushed at length - 1 leaves the text one unit longer.
        for (std::size_t k = 0; k < run && text.size() < length; ++k) {
            if (kind < 7) {
                text.push_back(static_cast<char16_t>(rng() % 0x80));
            } else if (kind < 12) {
                text.push_back(static_cast<char16_t>(0x80 + rng() % 0x780));
            } else if (kind < 14) {
                text.push_back(static_cast<char16_t>(0x800 + rng() % 0xD000));
            } else if (kind < 15 || !lone) {
                text.push_back(static_cast<char16_t>(0xD800 + rng() % 0x400));
                text.push_back(static_cast<char16_t>(0xDC00 + rng() % 0x400));
            } else {
                text.push_back(static_cast<char16_t>(0xD800 + rng() % 0x800));
            }
        }
    }
    return text;
}

TEST(Strings, Utf8EncodingFollowsTheRulesUnitByUnit) {
    std::mt19937 rng(11);
    for (int trial = 0; trial < 3000; ++trial) {
        // The first 2000 trials use texts under 70 units and the rest under 5000; every third
        // trial may contain lone surrogates.
        const std::u16string text = mixedText(rng, rng() % (trial < 2000 ? 70 : 5000), trial % 3 == 0);
        const std::optional<ByteArray> expected = referenceEncode(text);
        SCOPED_TRACE(trial);
        // When the reference refuses the text, the length count, the conversion and the append
        // must all raise.
        if (!expected) {
            EXPECT_THROW(Strings::utf8Length(text), InvalidStateError);
            EXPECT_THROW(Strings::toUTF8ByteArray(text), InvalidStateError);
            ByteArray appended;
            EXPECT_THROW(Strings::appendUTF8(text, appended), InvalidStateError);
            continue;
        }
        ASSERT_EQ(Strings::utf8Length(text), expected->size());
        ASSERT_EQ(Strings::toUTF8ByteArray(text), *expected);
        ByteArray written(expected->size());
        // writeUTF8 must return a pointer just past the last byte it wrote.
        ASSERT_EQ(Strings::writeUTF8(text, written.data()), written.data() + written.size());
        ASSERT_EQ(written, *expected);
        // A leading "x" checks that appendUTF8 adds after existing bytes and leaves them alone.
        ByteArray appended = test::bytesOf("x");
        Strings::appendUTF8(text, appended);
        ASSERT_EQ(ByteArray(appended.begin() + 1, appended.end()), *expected);
    }
    // A pair across the pieces appendUTF8 works in.
    for (std::size_t before : {2046u, 2047u, 2048u, 4095u}) {
        // With before = 2047, the pair's high half is unit 2047 and its low half unit 2048.
        const std::u16string text = std::u16string(before, u'a') + u"😀" + u"b";
        ByteArray appended;
        Strings::appendUTF8(text, appended);
        EXPECT_EQ(appended, *referenceEncode(text)) << before;
    }
}

// Random bytes, mostly ASCII and two-byte forms (some without their continuation byte), with
// stray continuation bytes, leads of every length and endings cut off.
ByteArray mixedBytes(std::mt19937& rng, std::size_t length) {
    ByteArray bytes;
    while (bytes.size() < length) {
        // Kinds 0 to 7 give ASCII, 8 to 14 a two-byte lead whose continuation is left out once in
        // 40, 15 and 16 a whole three-byte form, and 17 to 19 any byte.
        const unsigned kind = rng() % 20;
        const std::size_t run = 1 + rng() % 20;
        for (std::size_t k = 0; k < run; ++k) {
            if (kind < 8) {
                bytes.push_back(static_cast<std::int8_t>(rng() % 0x80));
            } else if (kind < 15) {
                bytes.push_back(static_cast<std::int8_t>(0xC0 + rng() % 0x20));
                if (rng() % 40 != 0) bytes.push_back(static_cast<std::int8_t>(0x80 + rng() % 0x40));
            } else if (kind < 17) {
                bytes.push_back(static_cast<std::int8_t>(0xE0 + rng() % 0x10));
                bytes.push_back(static_cast<std::int8_t>(0x80 + rng() % 0x40));
                bytes.push_back(static_cast<std::int8_t>(0x80 + rng() % 0x40));
            } else {
                bytes.push_back(static_cast<std::int8_t>(rng()));
            }
        }
    }
    // Trimming to length may cut the last sequence short, which the reference then refuses.
    bytes.resize(length);
    return bytes;
}

TEST(Strings, Utf8DecodingFollowsTheRulesByteByByte) {
    std::mt19937 rng(12);
    for (int trial = 0; trial < 4000; ++trial) {
        const ByteArray bytes = mixedBytes(rng, rng() % (trial < 3000 ? 70 : 6000));
        const std::optional<std::u16string> expected = referenceDecode(bytes);
        SCOPED_TRACE(trial);
        if (!expected) {
            EXPECT_THROW(Strings::fromUTF8ByteArray(bytes), IndexError);
            // The comparison raises too, whatever text it is given.
            EXPECT_THROW(Strings::equalsUTF8(u"", bytes.data(), bytes.size()), IndexError);
            continue;
        }
        ASSERT_EQ(Strings::fromUTF8ByteArray(bytes), *expected);
        ASSERT_TRUE(Strings::equalsUTF8(*expected, bytes.data(), bytes.size()));
        // One unit changed, one added, one missing: each is a different text.
        if (!expected->empty()) {
            std::u16string changed = *expected;
            // XOR with a value from 1 to 255 always changes the unit, so the text must compare
            // unequal.
            changed[rng() % changed.size()] ^= static_cast<char16_t>(1 + rng() % 0xFF);
            EXPECT_FALSE(Strings::equalsUTF8(changed, bytes.data(), bytes.size()));
            EXPECT_FALSE(Strings::equalsUTF8(expected->substr(0, expected->size() - 1),
                                             bytes.data(), bytes.size()));
        }
        // One extra unit at the end must also compare unequal.
        EXPECT_FALSE(Strings::equalsUTF8(*expected + u"a", bytes.data(), bytes.size()));
    }
}

// Runs of characters below U+0800 (the widest block paths take 32 of them, or 64 bytes, at once)
// broken by one three-byte character or one pair at every place, at lengths around the blocks;
// and the decoding and the comparison of forms that decode alike (an overlong form) or differ
// in one byte, at every place.
TEST(Strings, Utf8BlocksOfCharactersBelowU0800) {
    std::mt19937 rng(13);
    // About one character in three is a two-byte one, the rest ASCII.
    auto belowU0800 = [&](std::size_t n) {
        std::u16string text(n, u'a');
        for (auto& c : text)
            c = static_cast<char16_t>(rng() % 3 == 0 ? 0x80 + rng() % 0x780 : rng() % 0x80);
        return text;
    };
    for (const std::size_t n : {31, 32, 33, 63, 64, 65, 96, 200}) {
        const std::u16string plain = belowU0800(n);
        std::vector<std::u16string> texts{plain};
        // For each place, the character there is replaced by a three-byte euro sign, and
        // separately a pair is inserted before it.
        for (std::size_t at = 0; at < n; ++at) {
            std::u16string wide = plain;
            wide[at] = u'\u20AC';
            texts.push_back(wide);
            texts.push_back(plain.substr(0, at) + u"\U0001F600" + plain.substr(at));
        }
        for (const std::u16string& text : texts) {
            const ByteArray expected = *referenceEncode(text);
            ASSERT_EQ(Strings::utf8Length(text), expected.size());
            ASSERT_EQ(Strings::toUTF8ByteArray(text), expected);
            ASSERT_TRUE(Strings::equalsUTF8(text, expected.data(), expected.size()));
            ASSERT_EQ(Strings::fromUTF8ByteArray(expected), text);
        }
        const ByteArray bytes = *referenceEncode(plain);
        for (std::size_t at = 0; at < bytes.size(); ++at) {
            ByteArray changed = bytes;
            // Flipping the lowest bit keeps each byte in its class (ASCII, lead or continuation),
            // and the result is compared with the reference decoding.
            changed[at] = static_cast<std::int8_t>(changed[at] ^ 0x01);
            const std::optional<std::u16string> decoded = referenceDecode(changed);
            if (decoded) {
                ASSERT_EQ(Strings::fromUTF8ByteArray(changed), *decoded) << n << " at " << at;
                // The comparison must report equal exactly when the changed bytes decode to the
                // plain text.
                ASSERT_EQ(*decoded == plain,
                          Strings::equalsUTF8(plain, changed.data(), changed.size()))
                    << n << " at " << at;
            } else {
                ASSERT_THROW(Strings::fromUTF8ByteArray(changed), IndexError) << n << " at " << at;
            }
            // An ASCII character in its overlong two-byte form reads as the character.
            if (bytes[at] >= 0) {
                // Only non-negative bytes are rewritten, since lead and continuation bytes are
                // negative as int8_t.
                ByteArray overlong(bytes.begin(), bytes.begin() + static_cast<long>(at));
                // For 'A' (0x41) this gives c1 81, which decodes to (0x01 << 6) | 0x01 = 0x41.
                overlong.push_back(static_cast<std::int8_t>(0xC0 | (bytes[at] >> 6)));
                overlong.push_back(static_cast<std::int8_t>(0x80 | (bytes[at] & 0x3F)));
                overlong.insert(overlong.end(), bytes.begin() + static_cast<long>(at) + 1,
                                bytes.end());
                ASSERT_TRUE(Strings::equalsUTF8(plain, overlong.data(), overlong.size()))
                    << n << " at " << at;
                ASSERT_EQ(Strings::fromUTF8ByteArray(overlong), plain) << n << " at " << at;
            }
        }
    }
}

TEST(Strings, OneBytePerCharacter) {
    // Each unit keeps only its low byte, so U+0141 becomes 41; decoding maps ff to U+00FF.
    EXPECT_EQ(Strings::toByteArray(u"A\u0141\u00FF"), hex("4141ff"));
    EXPECT_EQ(Strings::fromByteArray(hex("41ff")), u"A\u00FF");
    ByteArray buf(3);
    // Writing two bytes at offset 1 of a three-byte buffer fills indices 1 and 2 and returns the
    // count.
    EXPECT_EQ(Strings::toByteArray(u"xy", buf, 1), 2);
    EXPECT_EQ(buf, hex("007879"));
    // Three bytes at offset 1 need four, more than the buffer holds.
    EXPECT_THROW(Strings::toByteArray(u"xyz", buf, 1), IndexError);
    // An empty text writes nothing and returns 0, even at offset 5, beyond the buffer.
    EXPECT_EQ(Strings::toByteArray(u"", buf, 5), 0);
}

TEST(Strings, AsciiCase) {
    // Only A to Z and a to z change; ä and Ä keep their case.
    EXPECT_EQ(Strings::toUpperCase(u"\u00E4bc"), u"\u00E4BC");
    EXPECT_EQ(Strings::toLowerCase(u"A-Z\u00C4"), u"a-z\u00C4");
}

TEST(Strings, Split) {
    using V = std::vector<std::u16string>;
    // The expected pieces pin the splitting down exactly: a trailing separator gives an empty last
    // piece, while a separator at the very start of a piece stays in that piece, as in ",b" and
    // ",a".
    EXPECT_EQ(Strings::split(u"a,b,c", u','), (V{u"a", u"b", u"c"}));
    EXPECT_EQ(Strings::split(u"a,", u','), (V{u"a", u""}));
    EXPECT_EQ(Strings::split(u"a,,b", u','), (V{u"a", u",b"}));
    EXPECT_EQ(Strings::split(u",a", u','), (V{u",a"}));
    EXPECT_EQ(Strings::split(u"", u','), (V{u""}));
}

TEST(Strings, StringList) {
    auto list = Strings::newList();
    EXPECT_TRUE(list->add(u"a"));
    list->add(u"b");
    EXPECT_EQ(list->size(), 2);
    EXPECT_EQ(list->get(1), u"b");
    EXPECT_THROW(list->get(2), IndexError);
    // Asking for 1 to 4 on a two-element list gives three entries: "b" and two empty optionals for
    // positions past the end.
    const auto part = list->toStringArray(1, 4);
    ASSERT_EQ(part.size(), 3u);
    EXPECT_EQ(part[0], u"b");
    EXPECT_FALSE(part[1].has_value());
    std::u16string joined;
    for (const auto& s : *list)
        joined += s;
    EXPECT_EQ(joined, u"ab");
}

// Ranges whose width does not fit in an int end in the errors of a start before the list or of
// to < from.
TEST(Strings, StringListRangeBeyondIntArithmetic) {
    constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    auto list = Strings::newList();
    list->add(u"a");
    // -2 to hi is wider than an int holds and ends as a start before the list; -1 to 0 is a plain
    // start before it.
    EXPECT_THROW(list->toStringArray(-2, hi), IndexError);
    EXPECT_THROW(list->toStringArray(lo, hi), IndexError);
    EXPECT_THROW(list->toStringArray(-1, 0), IndexError);
    // hi to lo reports to < from as a negative size.
    EXPECT_THROW(list->toStringArray(hi, lo), NegativeArraySizeError);
    // An empty range is accepted even where it lies outside the list.
    EXPECT_TRUE(list->toStringArray(-3, -3).empty());
    EXPECT_TRUE(list->toStringArray(hi, hi).empty());
}

TEST(Integers, Rotations) {
    // 0x80000001 rotated left by 1 moves the top bit to bit 0, giving 3.
    EXPECT_EQ(Integers::rotateLeft(static_cast<std::int32_t>(0x80000001), 1), 3);
    EXPECT_EQ(Integers::rotateRight(3, 1), static_cast<std::int32_t>(0x80000001));
    // A distance of 32 acts as 0, and -1 acts as a right rotation by one, taking 1 to 0x80000000.
    EXPECT_EQ(Integers::rotateLeft(5, 32), 5);
    EXPECT_EQ(Integers::rotateLeft(1, -1), static_cast<std::int32_t>(0x80000000));
}

}  // namespace
}  // namespace encengine
