#include <gtest/gtest.h>

#include <limits>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Integers.h"
#include "encengine/foundation/Strings.h"
#include "tests/common/TestSupport.h"

namespace encengine {
namespace {

using test::hex;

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
    for (const auto& c : cases)
        EXPECT_EQ(Strings::fromUTF8ByteArray(hex(c.utf8)), c.text) << c.utf8;
    for (const char* cut : {"c3", "e282", "f09f98", "41f0"}) {
        EXPECT_THROW(Strings::fromUTF8ByteArray(hex(cut)), IndexError) << cut;
    }
}

TEST(Strings, UnpairedSurrogatesAreRejected) {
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
    EXPECT_EQ(out.toByteArray(), hex("6162"));
}

TEST(Strings, OneBytePerCharacter) {
    EXPECT_EQ(Strings::toByteArray(u"A\u0141\u00FF"), hex("4141ff"));
    EXPECT_EQ(Strings::fromByteArray(hex("41ff")), u"A\u00FF");
    ByteArray buf(3);
    EXPECT_EQ(Strings::toByteArray(u"xy", buf, 1), 2);
    EXPECT_EQ(buf, hex("007879"));
    EXPECT_THROW(Strings::toByteArray(u"xyz", buf, 1), IndexError);
    EXPECT_EQ(Strings::toByteArray(u"", buf, 5), 0);
}

TEST(Strings, AsciiCase) {
    EXPECT_EQ(Strings::toUpperCase(u"\u00E4bc"), u"\u00E4BC");
    EXPECT_EQ(Strings::toLowerCase(u"A-Z\u00C4"), u"a-z\u00C4");
}

TEST(Strings, Split) {
    using V = std::vector<std::u16string>;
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
    EXPECT_THROW(list->toStringArray(-2, hi), IndexError);
    EXPECT_THROW(list->toStringArray(lo, hi), IndexError);
    EXPECT_THROW(list->toStringArray(-1, 0), IndexError);
    EXPECT_THROW(list->toStringArray(hi, lo), NegativeArraySizeError);
    EXPECT_TRUE(list->toStringArray(-3, -3).empty());
    EXPECT_TRUE(list->toStringArray(hi, hi).empty());
}

TEST(Integers, Rotations) {
    EXPECT_EQ(Integers::rotateLeft(static_cast<std::int32_t>(0x80000001), 1), 3);
    EXPECT_EQ(Integers::rotateRight(3, 1), static_cast<std::int32_t>(0x80000001));
    EXPECT_EQ(Integers::rotateLeft(5, 32), 5);
    EXPECT_EQ(Integers::rotateLeft(1, -1), static_cast<std::int32_t>(0x80000000));
}

}  // namespace
}  // namespace encengine
