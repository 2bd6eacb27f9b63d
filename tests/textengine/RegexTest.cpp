#include <gtest/gtest.h>

#include <random>
// std::regex is the reference here only; under the sanitizers GCC 12 warns inside its headers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop

#include "encengine/foundation/Exceptions.h"
#include "encengine/textengine/Base32EAM.h"
#include "encengine/textengine/Regex.h"

namespace encengine {
namespace {

std::u16string text(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

struct FindCase {
    const char* pattern;
    const char* input;
    int count;
    int firstStart, firstEnd;  // -1: no match
};

// Java semantics: leftmost match, greedy or lazy as written, "$" also before a final line
// terminator, "." not across line terminators.
const FindCase kFinds[] = {
    {"[A-Z]", "aBcDE", 3, 1, 2},
    {"[0-9]", "no digits", 0, -1, -1},
    {"a*", "baaa", 3, 0, 0},  // "", "aaa", "" at the end
    {"a*?", "aa", 3, 0, 0},
    {"a+?", "aaa", 3, 0, 1},
    {"(a|ab)(c|bcd)", "abcd", 1, 0, 4},
    {"x(a|b)*y", "xababy xy xay", 3, 0, 6},
    {"a{2,3}", "aaaaaaa", 2, 0, 3},
    {"a{2}", "aaaaa", 2, 0, 2},
    {"a{2,}", "a aa aaaa", 2, 2, 4},
    {"a{0}b", "ab", 1, 1, 2},
    {"\\.", "a.b.c", 2, 1, 2},
    {".+", "ab\ncd", 2, 0, 2},
    {"^ab", "abab", 1, 0, 2},
    {"ab$", "abab\n", 1, 2, 4},
    {"ab\\z", "abab\n", 0, -1, -1},
    {"\\bfoo\\b", "foo foobar barfoo foo", 2, 0, 3},
    {"\\Bo", "foo o", 2, 1, 2},
    {"[^a-c]+", "abxyzcq", 2, 2, 5},
    {"[a\\-z]", "b-z", 2, 1, 2},
    {"[-a]", "b-a", 2, 1, 2},
    {"[a-]", "b-a", 2, 1, 2},
    {"\\d\\s\\w", "1 a 2\tb", 2, 0, 3},
    {"[\\D]", "1a2", 1, 1, 2},
    {"\\Q.*\\E", "a.*b", 1, 1, 3},
    {"\\x41\\u0042\\x{43}\\0104", "ABCD", 1, 0, 4},
    {"(?:ab)+", "ababab", 1, 0, 6},
    {"a|", "ba", 3, 0, 0},
    {"()", "ab", 3, 0, 0},
    {"(a*)*b", "aaab", 1, 0, 4},
    {"[A|B|C]+", "xA|BCy", 1, 1, 5},
};

TEST(Regex, FindsAsJavaDoes) {
    for (const auto& c : kFinds) {
        SCOPED_TRACE(std::string(c.pattern) + " in \"" + c.input + "\"");
        const Regex regex(text(c.pattern));
        EXPECT_EQ(regex.countFinds(text(c.input)), c.count);
        const auto first = regex.find(text(c.input));
        if (c.firstStart < 0) {
            EXPECT_FALSE(first.has_value());
        } else {
            ASSERT_TRUE(first.has_value());
            EXPECT_EQ(static_cast<int>(first->first), c.firstStart);
            EXPECT_EQ(static_cast<int>(first->second), c.firstEnd);
        }
    }
}

TEST(Regex, CodePointsAndWholeMatches) {
    // "." takes a whole surrogate pair; positions count UTF-16 units.
    const Regex dot(u"a.b");
    const auto m = dot.find(u"xa\U0001F600b");
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->second - m->first, 4u);
    EXPECT_TRUE(Regex(u"[\U0001F600-\U0001F64F]+").matchesWhole(u"\U0001F600\U0001F601"));
    EXPECT_TRUE(Regex(u"a|ab").matchesWhole(u"ab"));
    EXPECT_FALSE(Regex(u"a|ab").matchesWhole(u"abc"));
    EXPECT_TRUE(Regex(u"(a|b)*").matchesWhole(u""));
    const Regex base32(Base32EAM::getAlphabetRegex());
    EXPECT_TRUE(base32.matchesWhole(u"MFRGG234567"));
    EXPECT_TRUE(base32.matchesWhole(u"A|B"));
    EXPECT_FALSE(base32.matchesWhole(u"MFRGG="));
    EXPECT_FALSE(base32.matchesWhole(u"mfrgg"));
}

// Megabytes of text: a backtracking matcher recurses per character here and overflows the stack.
TEST(Regex, LongTextsNeitherRecurseNorOverflow) {
    std::u16string longText(2 << 20, u'a');
    EXPECT_TRUE(Regex(u"(a|b)*").matchesWhole(longText));
    EXPECT_EQ(Regex(u"(a|b)*c").countFinds(longText), 0);
    longText.back() = u'c';
    EXPECT_EQ(Regex(u"(?:a|aa)+c").find(longText)->second, longText.size());
    EXPECT_EQ(Regex(u"[a-z]").countFinds(longText), 2 << 20);
    EXPECT_TRUE(
        Regex(Base32EAM::getAlphabetRegex()).matchesWhole(std::u16string(2 << 20, u'Q')));
}

// "$" (and "\Z") at the end of the pattern also holds before the line terminator that ends the
// text, "\r\n" or a single one, and the match ends there.
TEST(Regex, EndBeforeAFinalLineTerminator) {
    struct Case {
        const char16_t* pattern;
        const char16_t* input;
        int count;
        std::size_t firstStart, firstEnd;
    };
    const Case cases[] = {
        {u"b$", u"ab\r\n", 1, 1, 2},   {u"b$", u"ab\u2028", 1, 1, 2}, {u"b$", u"ab\n\n", 0, 0, 0},
        {u"b\\Z", u"ab\r", 1, 1, 2},   {u"\\s$", u"a \n", 2, 1, 2},  {u"a$|b", u"ba\n", 2, 0, 1},
        {u"(?:x|a$)", u"xa\r\n", 2, 0, 1}, {u"$", u"a\r\n", 3, 1, 1},  {u"^$", u"\n", 1, 0, 0},
    };
    for (const Case& c : cases) {
        const std::u16string pattern = c.pattern;
        SCOPED_TRACE(std::string(pattern.begin(), pattern.end()));
        const Regex regex(c.pattern);
        EXPECT_EQ(regex.countFinds(c.input), c.count);
        const auto first = regex.find(c.input);
        ASSERT_EQ(first.has_value(), c.count != 0);
        if (first) {
            EXPECT_EQ(*first, std::make_pair(c.firstStart, c.firstEnd));
        }
    }
    // A whole match ends at the end of the text.
    EXPECT_FALSE(Regex(u"a$").matchesWhole(u"a\n"));
    EXPECT_TRUE(Regex(u"a\n$").matchesWhole(u"a\n"));
    EXPECT_TRUE(Regex(u"a$|a\n").matchesWhole(u"a\n"));
}

// After an empty match the search goes on one unit further, inside a surrogate pair too,
// where the pair's low half is a character of its own; lone surrogates are characters.
TEST(Regex, SurrogatesAsUnits) {
    const std::u16string face = u"\U0001F600";
    EXPECT_EQ(Regex(u"x*").countFinds(face), 3);
    const Regex lowOrNothing(u"[\\uDC00-\\uDFFF]|x*");
    EXPECT_EQ(lowOrNothing.countFinds(face), 3);
    EXPECT_EQ(lowOrNothing.find(face, 1), std::make_pair(std::size_t{1}, std::size_t{2}));
    EXPECT_EQ(Regex(u"[^a]").countFinds(std::u16string{0xD800, u'a', 0xDC00}), 2);
    EXPECT_EQ(Regex(u".").countFinds(face + face), 2);
    EXPECT_FALSE(Regex(u"a").find(face, 3).has_value());
}

// The engine reads a base-32 text without making its upper-case form: the same as the whole
// match of the alphabet's expression on that form.
TEST(Regex, Base32AlphabetReadsAsItsExpression) {
    const Regex alphabet(Base32EAM::getAlphabetRegex());
    std::mt19937 rng(5);
    const std::u16string pool = u"ABCZabcz234567|018=- \u00e9\u0130";
    for (int trial = 0; trial < 2000; ++trial) {
        std::u16string text(rng() % 12, u' ');
        for (char16_t& c : text)
            c = trial % 2 == 0 ? pool[rng() % 16] : pool[rng() % pool.size()];
        std::u16string upper = text;
        for (char16_t& c : upper) {
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
        }
        ASSERT_EQ(Base32EAM::matchesAlphabetIgnoringCase(text), alphabet.matchesWhole(upper))
            << std::string(text.begin(), text.end());
    }
}

TEST(Regex, RejectsWhatItCannotRunLinearly) {
    const char* bad[] = {"(a",  "a)",    "[a",      "*a",          "a**",   "a{2",    "a{3,2}",
                         "\\1", "(?=a)", "(?<n>a)", "a++",         "[[a]]", "[a&&b]", "\\k",
                         "\\",  "[z-a]", "\\xg1",   "a{99999999}", "(?i)a", "{1}",
                         "a$b", "$a",  "(a$)*", "(a$)b", "\\Zx",   "\\v",   "a{1001}"};
    for (const char* p : bad) {
        EXPECT_THROW(Regex{text(p)}, InvalidArgumentError) << p;
    }
    EXPECT_THROW(Regex(u"(((a{100}){100}){100})"), InvalidArgumentError);
    EXPECT_THROW(Regex(std::u16string(1000, u'(') + std::u16string(1000, u')')),
                 InvalidArgumentError);
}

// Random short texts against std::regex (ECMAScript, also leftmost-first) for the constructs
// both dialects read alike.
TEST(Regex, AgreesWithBacktrackingOnShortTexts) {
    const char* patterns[] = {"a*b",       "(a|ab)*b?", "[ab]+?c", "a{1,2}b{0,1}", "\\bab",
                              "(?:ba|a)+", "[^a]*",     "a?a?aa",  ".c|b.",        "(a*|b)+c"};
    std::mt19937 rng(3);
    const std::string alphabet = "abc\n _";
    for (const char* p : patterns) {
        const Regex ours(text(p));
        const std::regex theirs(p);
        for (int trial = 0; trial < 300; ++trial) {
            std::string s(rng() % 12, ' ');
            for (char& ch : s)
                ch = alphabet[rng() % alphabet.size()];
            int expected = 0;
            std::size_t from = 0;
            std::vector<std::pair<std::size_t, std::size_t>> spans;
            while (from <= s.size()) {
                std::smatch m;
                const auto flags = from == 0 ? std::regex_constants::match_default
                                             : std::regex_constants::match_prev_avail;
                if (!std::regex_search(s.cbegin() + static_cast<long>(from), s.cend(), m, theirs,
                                       flags))
                    break;
                const std::size_t start = from + static_cast<std::size_t>(m.position(0));
                const std::size_t end = start + static_cast<std::size_t>(m.length(0));
                spans.emplace_back(start, end);
                ++expected;
                from = end == start ? end + 1 : end;
            }
            ASSERT_EQ(ours.countFinds(text(s)), expected) << p << " in \"" << s << "\"";
            std::size_t at = 0;
            for (const auto& span : spans) {
                const auto m = ours.find(text(s), at);
                ASSERT_TRUE(m.has_value());
                ASSERT_EQ(*m, span) << p << " in \"" << s << "\"";
                at = span.second == span.first ? span.second + 1 : span.second;
            }
        }
    }
}

}  // namespace
}  // namespace encengine
