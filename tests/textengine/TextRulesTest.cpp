#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Strings.h"
#include "encengine/textengine/TextRules.h"

namespace encengine {
namespace {

// Trimmed (units up to U+0020 at both ends) and without \s, step by step.
std::u16string stripped(std::u16string s) {
    while (!s.empty() && s.front() <= u' ')
        s.erase(s.begin());
    while (!s.empty() && s.back() <= u' ')
        s.pop_back();
    std::u16string out;
    for (char16_t c : s) {
        if (!(c == u' ' || (c >= u'\t' && c <= u'\r'))) out.push_back(c);
    }
    return out;
}

// What the base-64 reader decodes, made as the reading rules say, one step after the other:
// strip, cut after the last `cut`, take out "-" and read "~" as "]" and "." as ")", strip again,
// UTF-8. Absent when the text has no UTF-8 form.
std::optional<ByteArray> readerBytesStepByStep(const std::u16string& text, char16_t cut,
                                               bool dashes) {
    std::u16string s = stripped(text);
    if (cut != 0) s = s.substr(s.rfind(cut) + 1);  // npos + 1: all of it
    if (dashes) {
        std::u16string mapped;
        for (char16_t c : s) {
            if (c == u'-') continue;
            mapped.push_back(c == u'~' ? u']' : c == u'.' ? u')' : c);
        }
        s = mapped;
    }
    try {
        return Strings::toUTF8ByteArray(stripped(s));
    } catch (const InvalidStateError&) {
        return std::nullopt;
    }
}

// Base-64 characters among white space of every kind, other control characters, the
// characters the older forms give a meaning to, a non-ASCII letter and surrogates, paired and
// not (some pairs split by white space, which the reader joins).
std::u16string printableNoise(std::mt19937& rng, std::size_t length) {
    using namespace std::string_literals;
    static const std::u16string pool =
        u"ABCabc019)]!=/-~.\t\n\v\f\r \x01\x1f\x00\u00e9\xd83d\xde00\U0001F600"s;
    std::u16string text;
    while (text.size() < length) {
        if (rng() % 3 == 0) {
            text.push_back(pool[rng() % pool.size()]);
        } else {
            const std::size_t run = rng() % 40;
            for (std::size_t k = 0; k < run; ++k)
                text.push_back(static_cast<char16_t>(u'A' + rng() % 26));
        }
    }
    return text;
}

TEST(TextRules, Base64ReaderBytesInOnePassAsStepByStep) {
    std::mt19937 rng(21);
    for (int trial = 0; trial < 6000; ++trial) {
        const std::u16string text = printableNoise(rng, rng() % (trial < 5500 ? 120 : 9000));
        const char16_t cut = trial % 3 == 0 ? u'=' : trial % 3 == 1 ? u'/' : char16_t{0};
        const bool dashes = trial % 2 == 0;
        SCOPED_TRACE(trial);
        const std::optional<ByteArray> expected = readerBytesStepByStep(text, cut, dashes);
        if (!expected) {
            EXPECT_THROW(text::base64ReaderBytes(text, cut, dashes), InvalidStateError);
            continue;
        }
        ASSERT_EQ(text::base64ReaderBytes(text, cut, dashes), *expected);
        // In the memory of a scratch array, with room for the padding.
        ByteArray scratch(expected->size() + 100, 7);
        const std::int8_t* memory = scratch.data();
        const ByteArray reused = text::base64ReaderBytes(text, cut, dashes, std::move(scratch));
        EXPECT_EQ(reused, *expected);
        EXPECT_EQ(reused.data(), memory);
        EXPECT_GE(reused.capacity(), reused.size() + 3);
    }
}

// Units of one UTF-8 length: 1 ("A"), 2 (U+00E9), 3 (U+4E2D) or 4 bytes (U+1F600 as a pair;
// an odd count starts with one three-byte unit so that no pair is cut).
std::u16string unitsOfForm(int form, std::size_t count) {
    std::u16string s;
    if (form == 4 && count % 2 == 1) s.push_back(u'\u4e2d');
    while (s.size() < count) {
        if (form == 4) {
            s += u"\xd83d\xde00";
        } else {
            s.push_back(form == 1 ? u'A' : form == 2 ? u'\u00e9' : u'\u4e2d');
        }
    }
    return s;
}

// The reader goes through the text a piece of 4,096 units at a time, and the UTF-8 bytes of a
// piece must fit its buffer whatever the piece holds: a pair whose low half opens the next
// piece writes four bytes for that one unit. Every surrogate position at the first and the
// second boundary, among units of every length before and after it.
TEST(TextRules, Base64ReaderBytesAtEveryPieceBoundary) {
    using namespace std::string_literals;
    struct Position {
        const char* name;
        std::size_t before;  // units before the boundary that the case itself takes
        std::u16string units;
    };
    const Position positions[] = {
        {"pair across the boundary", 1, u"\xd83d\xde00"s},
        {"pair ending at the boundary", 2, u"\xd83d\xde00"s},
        {"pair starting at the boundary", 0, u"\xd83d\xde00"s},
        {"lone high at the end of a piece", 1, u"\xd83d"s},
        {"lone high before a three-byte unit at the boundary", 1, u"\xd83d\u4e2d"s},
        {"lone low at the start of a piece", 0, u"\xde00"s},
        {"two highs across the boundary", 1, u"\xd83d\xd83d\xde00"s},
        {"nothing special", 0, u""s},
    };
    for (const std::size_t boundary : {std::size_t{4096}, std::size_t{8192}}) {
        for (const Position& position : positions) {
            for (int before = 1; before <= 4; ++before) {
                for (int after = 1; after <= 4; ++after) {
                    SCOPED_TRACE(testing::Message() << position.name << ", boundary " << boundary
                                                    << ", forms " << before << " and " << after);
                    const std::u16string text = unitsOfForm(before, boundary - position.before) +
                                                position.units + unitsOfForm(after, 4096) + u"!";
                    const std::optional<ByteArray> expected = readerBytesStepByStep(text, 0, false);
                    if (!expected) {
                        EXPECT_THROW(text::base64ReaderBytes(text, 0, false), InvalidStateError);
                        continue;
                    }
                    EXPECT_EQ(text::base64ReaderBytes(text, 0, false), *expected);
                }
            }
        }
    }
    // As a person pastes it: Chinese text with one emoji across the first boundary.
    const std::u16string pasted =
        std::u16string(4095, u'A') + u"\xd83d\xde00"s + std::u16string(4095, u'\u4e2d') + u"!";
    EXPECT_EQ(text::base64ReaderBytes(pasted, 0, true), readerBytesStepByStep(pasted, 0, true));
}

TEST(TextRules, StripAndItsPieces) {
    std::mt19937 rng(22);
    for (int trial = 0; trial < 2000; ++trial) {
        const std::u16string text = printableNoise(rng, rng() % 200);
        const std::u16string expected = stripped(text);
        ASSERT_EQ(text::strip(text), expected);
        ASSERT_EQ(text::strippedHead(text, 7), expected.substr(0, 7));
        ASSERT_EQ(text::strippedHead(text, 1000), expected);
        ASSERT_EQ(text::needsStrip(text), expected != text);
        const std::u16string_view trimmed = text::trimmedView(text);
        bool space = false;
        for (char16_t c : trimmed)
            space = space || c == u' ' || (c >= u'\t' && c <= u'\r');
        ASSERT_EQ(text::hasWhitespace(trimmed), space);
    }
    EXPECT_EQ(text::trimmedView(u"\x01 a b\x1f "), u"a b");
    EXPECT_EQ(text::trim(u"  "), u"");
}

}  // namespace
}  // namespace encengine
