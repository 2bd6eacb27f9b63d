/*
 * Tests a regex engine that runs in time linear in the text, building each LinearRegex from a
 * UTF-16 pattern and then calling countFinds, find or matchesWhole. A table of Java-style cases
 * checks find counts and first spans. Further tests cover surrogate pairs, whole-text matching,
 * megabyte inputs, the patterns the constructor must refuse, and random agreement with std::regex
 * on short texts.
 */
#include <gtest/gtest.h>

#include <random>
// std::regex is the reference here only; under the sanitizers GCC 12 warns inside its headers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop

#include "encengine/foundation/Exceptions.h"
#include "encengine/textengine/Base32EAM.h"
#include "encengine/textengine/LinearRegex.h"

namespace encengine {
namespace {

// Widens each byte to one UTF-16 unit, which gives the right text only for 7-bit input; every
// pattern and text passed here is ASCII.
std::u16string text(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// One table row: count is the number of non-overlapping finds over the whole input, and
// firstStart/firstEnd is the half-open span of the leftmost find.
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

// Checks countFinds and find on the same input, so a row with count 0 must also have no first
// match. Example: "a{2,3}" on seven 'a' finds (0,3) and (3,6), and the last lone 'a' cannot match,
// so the count is 2.
TEST(LinearRegex, FindsAsJavaDoes) {
    for (const auto& c : kFinds) {
        SCOPED_TRACE(std::string(c.pattern) + " in \"" + c.input + "\"");
        const LinearRegex regex(text(c.pattern));
        EXPECT_EQ(regex.countFinds(text(c.input)), c.count);
        const auto first = regex.find(text(c.input));
        if (c.firstStart < 0) {
            EXPECT_FALSE(first.has_value());
        } else {
            // ASSERT rather than EXPECT, so the dereferences below never run on an empty optional.
            ASSERT_TRUE(first.has_value());
            EXPECT_EQ(static_cast<int>(first->first), c.firstStart);
            EXPECT_EQ(static_cast<int>(first->second), c.firstEnd);
        }
    }
}

TEST(LinearRegex, CodePointsAndWholeMatches) {
    // "." takes a whole surrogate pair; positions count UTF-16 units.
    const LinearRegex dot(u"a.b");
    // The emoji is two UTF-16 units, so the span "a", pair, "b" runs from 1 to 5 and has length 4.
    const auto m = dot.find(u"xa\U0001F600b");
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->second - m->first, 4u);
    EXPECT_TRUE(LinearRegex(u"[\U0001F600-\U0001F64F]+").matchesWhole(u"\U0001F600\U0001F601"));
    // Whole matching accepts any alternative that covers the text, although a leftmost-first find
    // of "a|ab" in "ab" would stop after "a".
    EXPECT_TRUE(LinearRegex(u"a|ab").matchesWhole(u"ab"));
    EXPECT_FALSE(LinearRegex(u"a|ab").matchesWhole(u"abc"));
    EXPECT_TRUE(LinearRegex(u"(a|b)*").matchesWhole(u""));
    // Checks the alphabet pattern Base32EAM exposes: upper-case letters, digits and the text "A|B"
    // pass, while '=' and lower-case letters do not.
    const LinearRegex base32(Base32EAM::getAlphabetRegex());
    EXPECT_TRUE(base32.matchesWhole(u"MFRGG234567"));
    EXPECT_TRUE(base32.matchesWhole(u"A|B"));
    EXPECT_FALSE(base32.matchesWhole(u"MFRGG="));
    EXPECT_FALSE(base32.matchesWhole(u"mfrgg"));
}

// Megabytes of text: a backtracking matcher recurses per character here and overflows the stack.
TEST(LinearRegex, LongTextsNeitherRecurseNorOverflow) {
    // 2 << 20 is 2,097,152 units of 'a'.
    std::u16string longText(2 << 20, u'a');
    EXPECT_TRUE(LinearRegex(u"(a|b)*").matchesWhole(longText));
    EXPECT_EQ(LinearRegex(u"(a|b)*c").countFinds(longText), 0);
    // With a final 'c', the ambiguous (?:a|aa)+c must match from 0 to the very end of the text.
    longText.back() = u'c';
    EXPECT_EQ(LinearRegex(u"(?:a|aa)+c").find(longText)->second, longText.size());
    // Each unit is its own one-character find, so the count equals the text length.
    EXPECT_EQ(LinearRegex(u"[a-z]").countFinds(longText), 2 << 20);
    EXPECT_TRUE(
        LinearRegex(Base32EAM::getAlphabetRegex()).matchesWhole(std::u16string(2 << 20, u'Q')));
}

// Each pattern is either malformed or uses a construct the engine does not accept, and the
// constructor must throw InvalidArgumentError instead of building a matcher.
TEST(LinearRegex, RejectsWhatItCannotRunLinearly) {
    const char* bad[] = {"(a",  "a)",    "[a",      "*a",          "a**",   "a{2",    "a{3,2}",
                         "\\1", "(?=a)", "(?<n>a)", "a++",         "[[a]]", "[a&&b]", "\\k",
                         "\\",  "[z-a]", "\\xg1",   "a{99999999}", "(?i)a", "{1}"};
    for (const char* p : bad) {
        EXPECT_THROW(LinearRegex{text(p)}, InvalidArgumentError) << p;
    }
    // Nested counts expand to 100 × 100 × 100 = 1,000,000 copies of "a", and 1000 nested groups
    // are too deep; both must be refused at construction.
    EXPECT_THROW(LinearRegex(u"(((a{100}){100}){100})"), InvalidArgumentError);
    EXPECT_THROW(LinearRegex(std::u16string(1000, u'(') + std::u16string(1000, u')')),
                 InvalidArgumentError);
}

// Random short texts against std::regex (ECMAScript, also leftmost-first) for the constructs
// both dialects read alike.
TEST(LinearRegex, AgreesWithBacktrackingOnShortTexts) {
    // Each pattern uses only constructs that Java-style and ECMAScript syntax read the same way.
    const char* patterns[] = {"a*b",       "(a|ab)*b?", "[ab]+?c", "a{1,2}b{0,1}", "\\bab",
                              "(?:ba|a)+", "[^a]*",     "a?a?aa",  ".c|b.",        "(a*|b)+c"};
    // A fixed seed makes the 3000 random texts the same on every run.
    std::mt19937 rng(3);
    const std::string alphabet = "abc\n _";
    for (const char* p : patterns) {
        const LinearRegex ours(text(p));
        const std::regex theirs(p);
        for (int trial = 0; trial < 300; ++trial) {
            // Lengths run from 0 to 11, so the empty text is also tried.
            std::string s(rng() % 12, ' ');
            for (char& ch : s)
                ch = alphabet[rng() % alphabet.size()];
            int expected = 0;
            std::size_t from = 0;
            std::vector<std::pair<std::size_t, std::size_t>> spans;
            // Lists the std::regex finds the way the engine counts them: after an empty match the
            // next search starts one unit later, and match_prev_avail lets \b see the unit before
            // `from`. Example: "[^a]*" on "ab" gives (0,0), then (1,2), then (2,2), so expected is
            // 3.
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
            // Replays every reference span through find(text, at), advancing at by the same
            // empty-match rule, so each later find is checked and not only the first.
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
