#include "encengine/textengine/Regex.h"

#include <re2/re2.h>

#include <algorithm>
#include <cstdint>

#include "encengine/foundation/Exceptions.h"

namespace encengine {

namespace {

constexpr char32_t kMaxCodePoint = 0x10FFFF;
// How deeply groups may nest: RE2 takes more, the dialect's patterns never need it.
constexpr int kMaxDepth = 200;
constexpr int kInfinite = -1;

struct Range {
    char32_t first, last;
};

// Sorted and merged, negated when asked.
std::vector<Range> normalised(std::vector<Range> ranges, bool negated) {
    std::sort(ranges.begin(), ranges.end(),
              [](const Range& a, const Range& b) { return a.first < b.first; });
    std::vector<Range> merged;
    for (const Range& r : ranges) {
        if (!merged.empty() && r.first <= merged.back().last + 1) {
            merged.back().last = std::max(merged.back().last, r.last);
        } else {
            merged.push_back(r);
        }
    }
    if (!negated) return merged;
    std::vector<Range> complement;
    char32_t next = 0;
    for (const Range& r : merged) {
        if (r.first > next) complement.push_back({next, r.first - 1});
        next = r.last + 1;
    }
    if (next <= kMaxCodePoint) complement.push_back({next, kMaxCodePoint});
    return complement;
}

std::string hexOf(char32_t c) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    do {
        out.insert(out.begin(), digits[c & 15]);
        c >>= 4;
    } while (c != 0);
    return out;
}

// One code point as RE2 reads it literally.
std::string literalOf(char32_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return std::string(1, static_cast<char>(c));
    }
    std::string out = "\\x{";
    out += hexOf(c);
    out += '}';
    return out;
}

// A class of code points as RE2 reads it; an empty one matches nothing.
std::string classOf(const std::vector<Range>& ranges) {
    if (ranges.empty()) return "[^\\x{0}-\\x{10FFFF}]";
    std::string out = "[";
    for (const Range& r : ranges) {
        out += literalOf(r.first);
        if (r.last != r.first) {
            out += '-';
            out += literalOf(r.last);
        }
    }
    return out + "]";
}

// Java's line terminators: what "." does not match, and what may follow "$" at the end.
bool isLineTerminator(char32_t c) {
    return c == '\n' || c == '\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Reads the Java dialect, writes RE2's syntax. The grammar and every refusal are those of the
// dialect; RE2 then raises what it cannot run (counts above 1000, programs too large).
class Translator {
public:
    explicit Translator(const std::u16string& pattern) {
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            const char16_t u = pattern[i];
            if (u >= 0xD800 && u <= 0xDBFF && i + 1 < pattern.size() && pattern[i + 1] >= 0xDC00 &&
                pattern[i + 1] <= 0xDFFF) {
                cps.push_back(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
                              (static_cast<char32_t>(pattern[i + 1]) - 0xDC00));
                ++i;
            } else {
                cps.push_back(u);
            }
        }
    }

    // The pattern in RE2's syntax, cut at each "$" and "\Z".
    std::vector<std::string> translate() {
        pieces.emplace_back();
        alternation(0, true);
        if (pos < cps.size()) fail("Unmatched closing ')'");
        return std::move(pieces);
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw InvalidArgumentError(what + " near index " + std::to_string(pos) +
                                   " of the regular expression");
    }
    bool atEnd() const { return pos >= cps.size(); }
    char32_t peek() const { return cps[pos]; }
    bool accept(char32_t c) {
        if (!atEnd() && peek() == c) {
            ++pos;
            return true;
        }
        return false;
    }
    void out(const std::string& s) { pieces.back() += s; }

    // `last`: nothing follows in the pattern, so "$" may stand at its end.
    void alternation(int depth, bool last) {
        if (depth > kMaxDepth) fail("Groups nested too deeply");
        concatenation(depth, last);
        while (accept('|')) {
            out("|");
            concatenation(depth, last);
        }
    }

    void concatenation(int depth, bool last) {
        while (!atEnd() && peek() != '|' && peek() != ')') {
            const std::size_t dollars = pieces.size();
            // A group may hold the "$" that ends the pattern only when nothing follows it.
            repetition(depth, last && (peek() != '(' || endsConcatenation()));
            // "$" (and "\Z") is read at the end only: what RE2 reads for it consumes the line
            // terminator that may stand there.
            const bool more = !atEnd() && peek() != '|' && peek() != ')';
            if (pieces.size() != dollars && (more || !last)) {
                fail("\"$\" and \"\\Z\" may only end the regular expression");
            }
        }
    }

    // One element and its quantifier; `last`: nothing follows it in the pattern.
    void repetition(int depth, bool last) {
        const std::size_t dollars = pieces.size();
        const std::size_t start = pieces.back().size();
        const bool assertion = atom(depth, last);
        if (atEnd()) return;
        const char32_t c = peek();
        std::string quantifier;
        if (c == '*' || c == '+' || c == '?') {
            quantifier = std::string(1, static_cast<char>(c));
            ++pos;
        } else if (c == '{') {
            ++pos;
            const int min = number();
            int max = min;
            quantifier = '{';
            quantifier += std::to_string(min);
            if (accept(',')) {
                max = (!atEnd() && peek() == '}') ? kInfinite : number();
                quantifier += ',';
                if (max != kInfinite) quantifier += std::to_string(max);
            }
            if (!accept('}')) fail("Unclosed counted closure");
            if (max != kInfinite && max < min) fail("Illegal repetition range");
            quantifier += "}";
        } else {
            return;
        }
        if (assertion) fail("Dangling meta character");
        if (pieces.size() != dollars) fail("\"$\" and \"\\Z\" may only end the regular expression");
        if (accept('?')) {
            quantifier += "?";
        } else if (!atEnd() && peek() == '+') {
            fail("Possessive quantifiers are not supported");
        }
        if (!atEnd() && (peek() == '*' || peek() == '+' || peek() == '?' || peek() == '{')) {
            fail("Dangling meta character");
        }
        // The quantifier applies to the element just written, as one group.
        pieces.back().insert(start, "(?:");
        out(")");
        out(quantifier);
    }

    int number() {
        if (atEnd() || peek() < '0' || peek() > '9') fail("Illegal repetition");
        std::int64_t v = 0;
        while (!atEnd() && peek() >= '0' && peek() <= '9') {
            v = v * 10 + (peek() - '0');
            if (v > 100000) fail("Repetition count too large");
            ++pos;
        }
        return static_cast<int>(v);
    }

    // Writes one element; returns whether it is an assertion (which takes no quantifier).
    bool atom(int depth, bool last) {
        const char32_t c = cps[pos++];
        switch (c) {
            case '(':
                if (accept('?') && !accept(':')) {
                    fail("Look-around, flags and named groups are not supported");
                }
                out("(?:");
                alternation(depth + 1, last);
                if (!accept(')')) fail("Unclosed group");
                out(")");
                return false;
            case '[':
                out(classOf(bracketClass()));
                return false;
            case '.':
                out("[^\\n\\r\\x{85}\\x{2028}\\x{2029}]");
                return false;
            case '^':
                out("^");
                return true;
            case '$':
                endBeforeTerminator();
                return true;
            case '\\':
                return escape();
            case '*':
            case '+':
            case '?':
                --pos;
                fail("Dangling meta character '" + std::string(1, static_cast<char>(c)) + "'");
            case '{':
                --pos;
                fail("Illegal repetition");
            default:
                out(literalOf(c));
                return false;
        }
    }

    // Whether the element at the position is the last of its concatenation: what follows it
    // (and its quantifier, if any) is the end, "|" or ")".
    bool endsConcatenation() const {
        std::size_t i = pos;
        int open = 0;
        bool inClass = false, quoted = false;
        for (; i < cps.size(); ++i) {
            const char32_t c = cps[i];
            if (quoted) {
                if (c == '\\' && i + 1 < cps.size() && cps[i + 1] == 'E') {
                    quoted = false;
                    ++i;
                    if (open == 0) break;
                }
                continue;
            }
            if (c == '\\') {
                if (i + 1 < cps.size() && cps[i + 1] == 'Q' && !inClass) {
                    quoted = true;
                    ++i;
                    continue;
                }
                ++i;
                if (open == 0 && !inClass) break;
                continue;
            }
            if (inClass) {
                if (c == ']') {
                    inClass = false;
                    if (open == 0) break;
                }
                continue;
            }
            if (c == '[') {
                inClass = true;
                if (i + 1 < cps.size() && cps[i + 1] == '^') ++i;
                if (i + 1 < cps.size() && cps[i + 1] == ']') ++i;  // a first "]" is a member
            } else if (c == '(') {
                ++open;
            } else if (c == ')') {
                if (open == 0) return true;
                if (--open == 0) break;
            } else if (open == 0) {
                break;  // a single-character element
            }
        }
        // The element ends at i; then a quantifier may follow, then the next element.
        ++i;
        while (i < cps.size() && (cps[i] == '*' || cps[i] == '+' || cps[i] == '?' || cps[i] == '{')) {
            if (cps[i] == '{') {
                while (i < cps.size() && cps[i] != '}')
                    ++i;
            }
            ++i;
        }
        return i >= cps.size() || cps[i] == '|' || cps[i] == ')';
    }

    void endBeforeTerminator() { pieces.emplace_back(); }

    bool escape() {
        if (atEnd()) fail("Unexpected internal error: trailing backslash");
        const char32_t c = peek();
        switch (c) {
            case 'b':
                ++pos;
                out("\\b");
                return true;
            case 'B':
                ++pos;
                out("\\B");
                return true;
            case 'A':
                ++pos;
                out("\\A");
                return true;
            case 'z':
                ++pos;
                out("\\z");
                return true;
            case 'Z':
                ++pos;
                endBeforeTerminator();
                return true;
            case 'Q': {
                ++pos;
                std::string quoted;
                while (!atEnd() &&
                       !(peek() == '\\' && pos + 1 < cps.size() && cps[pos + 1] == 'E')) {
                    quoted += literalOf(cps[pos++]);
                }
                if (!atEnd()) pos += 2;
                out("(?:");
                out(quoted);
                out(")");
                return false;
            }
            default: {
                std::vector<Range> ranges;
                bool negated = false;
                if (shorthand(ranges, negated)) {
                    out(classOf(normalised(std::move(ranges), negated)));
                } else {
                    out(literalOf(escapedCharacter()));
                }
                return false;
            }
        }
    }

    // \d \D \s \S \w \W (ASCII); the position stays when it is none of them.
    bool shorthand(std::vector<Range>& ranges, bool& negated) {
        const char32_t c = peek();
        const char32_t lower = c | 0x20;
        if (lower != 'd' && lower != 's' && lower != 'w') return false;
        ++pos;
        negated = c != lower;
        if (lower == 'd') {
            ranges = {{'0', '9'}};
        } else if (lower == 's') {
            ranges = {{'\t', '\r'}, {' ', ' '}};
        } else {
            ranges = {{'0', '9'}, {'A', 'Z'}, {'_', '_'}, {'a', 'z'}};
        }
        return true;
    }

    std::uint32_t hexDigit() {
        if (atEnd()) fail("Illegal hexadecimal escape sequence");
        const char32_t c = cps[pos++];
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        --pos;
        fail("Illegal hexadecimal escape sequence");
    }
    std::uint32_t hexDigits(int count) {
        std::uint32_t v = 0;
        for (int i = 0; i < count; ++i)
            v = v * 16 + hexDigit();
        return v;
    }

    // One character named by an escape (the backslash is behind, the position on its letter).
    char32_t escapedCharacter() {
        const char32_t c = cps[pos++];
        switch (c) {
            case 't':
                return '\t';
            case 'n':
                return '\n';
            case 'r':
                return '\r';
            case 'f':
                return '\f';
            case 'a':
                return 0x07;
            case 'e':
                return 0x1B;
            case '0': {
                std::uint32_t v = 0;
                int digits = 0;
                while (digits < 3 && !atEnd() && peek() >= '0' && peek() <= '7' &&
                       v * 8 + (peek() - '0') <= 0377) {
                    v = v * 8 + (cps[pos++] - '0');
                    ++digits;
                }
                if (digits == 0) fail("Illegal octal escape sequence");
                return v;
            }
            case 'x': {
                if (accept('{')) {
                    std::uint32_t v = 0;
                    int digits = 0;
                    while (!atEnd() && peek() != '}') {
                        v = v * 16 + hexDigit();
                        if (++digits > 8 || v > kMaxCodePoint)
                            fail("Hexadecimal codepoint is too big");
                    }
                    if (digits == 0 || !accept('}')) fail("Unclosed hexadecimal escape sequence");
                    return v;
                }
                return hexDigits(2);
            }
            case 'u':
                return hexDigits(4);
            case 'c':
                if (atEnd()) fail("Illegal control escape sequence");
                return cps[pos++] ^ 64;
            default:
                if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
                    --pos;
                    fail("Illegal or unsupported escape sequence");
                }
                return c;
        }
    }

    std::vector<Range> bracketClass() {
        const bool negated = accept('^');
        std::vector<Range> ranges;
        bool first = true;
        while (true) {
            if (atEnd()) fail("Unclosed character class");
            char32_t c = peek();
            if (c == ']' && !first) {
                ++pos;
                break;
            }
            first = false;
            if (c == '[') fail("Nested character classes are not supported");
            if (c == '&' && pos + 1 < cps.size() && cps[pos + 1] == '&') {
                fail("Character class intersections are not supported");
            }
            ++pos;
            if (c == '\\') {
                if (atEnd()) fail("Unclosed character class");
                std::vector<Range> shorthandRanges;
                bool shorthandNegated = false;
                if (shorthand(shorthandRanges, shorthandNegated)) {
                    for (const Range& r :
                         normalised(std::move(shorthandRanges), shorthandNegated)) {
                        ranges.push_back(r);
                    }
                    continue;
                }
                c = escapedCharacter();
            }
            // A range, unless the '-' closes the class.
            if (pos + 1 < cps.size() && peek() == '-' && cps[pos + 1] != ']') {
                ++pos;
                char32_t last = cps[pos++];
                if (last == '\\') {
                    if (atEnd()) fail("Unclosed character class");
                    last = escapedCharacter();
                } else if (last == '[') {
                    fail("Nested character classes are not supported");
                }
                if (last < c) fail("Illegal character range");
                ranges.push_back({c, last});
            } else {
                ranges.push_back({c, c});
            }
        }
        return normalised(std::move(ranges), negated);
    }

    std::vector<char32_t> cps;
    std::size_t pos = 0;
    std::vector<std::string> pieces;
};

std::unique_ptr<re2::RE2> compile(const std::string& pattern) {
    re2::RE2::Options options;
    options.set_encoding(re2::RE2::Options::EncodingUTF8);
    options.set_log_errors(false);
    auto re = std::make_unique<re2::RE2>(pattern, options);
    if (!re->ok()) throw InvalidArgumentError("regular expression not supported: " + re->error());
    return re;
}

// "$" and "\Z" hold at the end of the text and before a line terminator that ends it ("\r\n",
// or one terminator alone): given the text, RE2 reads them as the end, or as that terminator
// before the end, captured so that the match can end where the terminator starts.
std::string endBeforeTerminatorFor(const std::u16string& text) {
    std::vector<std::u16string> endings;
    const std::size_t n = text.size();
    if (n >= 2 && text[n - 2] == u'\r' && text[n - 1] == u'\n') endings.push_back(u"\r\n");
    if (n >= 1 && isLineTerminator(text[n - 1])) endings.push_back(text.substr(n - 1));
    if (endings.empty()) return "\\z";
    std::string alternatives;
    for (const std::u16string& e : endings) {
        if (!alternatives.empty()) alternatives += "|";
        for (char16_t c : e)
            alternatives += literalOf(c);
    }
    std::string expression = "(?:\\z|(";
    expression += alternatives;
    expression += ")\\z)";
    return expression;
}

std::string joined(const std::vector<std::string>& pieces, const std::string& dollar) {
    std::string out = pieces[0];
    for (std::size_t i = 1; i < pieces.size(); ++i)
        out += dollar + pieces[i];
    return out;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isHigh(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLow(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

}  // namespace

// The text in UTF-8 for RE2 (a lone surrogate as the three bytes of its value), with a cursor
// that maps positions in UTF-16 units to bytes and back, moving forwards only. A search that
// starts between the two units of a pair splits that pair into two lone surrogates, as a
// matcher over UTF-16 units sees it from there.
struct Regex::Search {
    explicit Search(const std::u16string& text) : text(text) {
        bytes.reserve(text.size() + text.size() / 2);
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char16_t u = text[i];
            if (isHigh(u) && i + 1 < text.size() && isLow(text[i + 1])) {
                appendUtf8(bytes, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
                                      (static_cast<char32_t>(text[i + 1]) - 0xDC00));
                ++i;
            } else {
                appendUtf8(bytes, u);
            }
        }
    }

    // The units and bytes of the character at the cursor.
    std::size_t unitsHere() const {
        const bool pair = isHigh(text[unit]) && unit + 1 < text.size() && isLow(text[unit + 1]) &&
                          !(split && *split == unit);
        return pair ? 2 : 1;
    }
    std::size_t bytesHere() const {
        if (unitsHere() == 2) return 4;
        const char16_t u = text[unit];
        return u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
    }

    // The byte offset of a unit position at or after the cursor.
    std::size_t byteOf(std::size_t target) {
        while (unit < target) {
            if (unit + 1 == target && unitsHere() == 2) splitPairAt(unit);
            byte += bytesHere();
            unit += unitsHere();
        }
        return byte;
    }
    // The unit position of a byte offset (a character boundary) at or after the cursor.
    std::size_t unitOf(std::size_t target) {
        while (byte < target) {
            byte += bytesHere();
            unit += unitsHere();
        }
        return unit;
    }

    // A search from inside the pair at the cursor: from here on its two units are characters
    // of their own (later pairs stay whole).
    void splitPairAt(std::size_t at) {
        std::string two;
        appendUtf8(two, text[at]);
        appendUtf8(two, text[at + 1]);
        bytes.replace(byte, 4, two);
        split = at;
    }

    // The leftmost match at or after unit `from`.
    std::optional<std::pair<std::size_t, std::size_t>> find(const re2::RE2& re, std::size_t from) {
        const std::size_t start = byteOf(from);
        const int groups = 1 + re.NumberOfCapturingGroups();
        std::vector<re2::StringPiece> match(static_cast<std::size_t>(groups));
        if (!re.Match(bytes, start, bytes.size(), re2::RE2::UNANCHORED, match.data(), groups)) {
            return std::nullopt;
        }
        std::size_t end = static_cast<std::size_t>(match[0].data() - bytes.data()) + match[0].size();
        for (int g = 1; g < groups; ++g) {
            if (match[static_cast<std::size_t>(g)].data() != nullptr) {
                // The terminator "$" stood before ends no match: it ends where it starts.
                end = static_cast<std::size_t>(match[static_cast<std::size_t>(g)].data() - bytes.data());
            }
        }
        const std::size_t first = unitOf(static_cast<std::size_t>(match[0].data() - bytes.data()));
        return std::make_pair(first, unitOf(end));
    }

    const std::u16string& text;
    std::string bytes;
    std::size_t unit = 0, byte = 0;
    std::optional<std::size_t> split;  // the pair split last (earlier ones lie behind the cursor)
};

Regex::Regex(const std::u16string& pattern) : pieces(Translator(pattern).translate()) {
    whole = compile(joined(pieces, "\\z"));
}

Regex::~Regex() = default;

std::optional<std::pair<std::size_t, std::size_t>> Regex::find(const std::u16string& text,
                                                                std::size_t from) const {
    if (from > text.size()) return std::nullopt;
    Search search(text);
    if (pieces.size() == 1) return search.find(*whole, from);
    return search.find(*compile(joined(pieces, endBeforeTerminatorFor(text))), from);
}

int Regex::countFinds(const std::u16string& text) const {
    std::unique_ptr<re2::RE2> withEnding;
    if (pieces.size() != 1) withEnding = compile(joined(pieces, endBeforeTerminatorFor(text)));
    const re2::RE2& re = withEnding ? *withEnding : *whole;
    Search search(text);
    int count = 0;
    std::size_t from = 0;
    while (from <= text.size()) {
        const auto match = search.find(re, from);
        if (!match) break;
        ++count;
        from = match->second == match->first ? match->second + 1 : match->second;
    }
    return count;
}

bool Regex::matchesWhole(const std::u16string& text) const {
    // A whole match ends at the end, where "$" and "\Z" hold whatever the text ends with.
    Search search(text);
    return whole->Match(search.bytes, 0, search.bytes.size(), re2::RE2::ANCHOR_BOTH, nullptr, 0);
}

}  // namespace encengine
