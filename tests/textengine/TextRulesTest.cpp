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
