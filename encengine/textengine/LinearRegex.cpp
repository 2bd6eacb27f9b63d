/*
 * A regular-expression engine whose matching time grows linearly with the text. Parser turns a
 * UTF-16 pattern into code points and a Node tree, storing each character class as a sorted,
 * merged Range list in the shared classes vector. Compiler flattens the tree into Char, Any,
 * Class, Assert, Split and Jump instructions, and the constructor appends a final Match. run steps
 * every live thread forward one code point at a time, marking each pc at most once per position,
 * so the work is bounded by program size times text length. find, countFinds and matchesWhole
 * build a Scratch and call run.
 */
#include "encengine/textengine/LinearRegex.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "encengine/foundation/Exceptions.h"

namespace encengine {

namespace {

using Range = LinearRegex::Range;
using Instruction = LinearRegex::Instruction;

// These values are stored in Node::index and Instruction::x. assertionHolds treats every value
// past the first three as a word-boundary test, with the two boundary values giving opposite
// results.
enum Assertion { kBeginInput, kEndInput, kEndBeforeTerminator, kWordBoundary, kNotWordBoundary };

// The upper end used when a negated class is complemented.
constexpr char32_t kMaxCodePoint = 0x10FFFF;
// Bounds what a pattern may expand to ("a{1000}{1000}" would otherwise ask for a million
// instructions) and how deeply groups may nest.
constexpr std::size_t kMaxProgram = 100000;
// Each nested group adds one to the depth, and going past this limit fails. This bounds the
// parser's recursion.
constexpr int kMaxDepth = 200;
// A max of -1 marks an unbounded repetition, as in *, + and {n,}.
constexpr int kInfinite = -1;

// The characters that '.' refuses and that '$' and \Z may stand before.
bool isLineTerminator(char32_t c) {
    return c == '\n' || c == '\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// ASCII letters, digits and '_', the same set as \w; \b and \B use it.
bool isWordChar(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Sorts by start and merges overlapping or adjacent ranges: {a-c},{d-f},{x-x} becomes {a-f},{x-x}
// because 'd' <= 'c' + 1. A negated class is then replaced by the gaps up to 0x10FFFF.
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
        // For example, negating {'0','9'} yields {0,'/'} and {':',0x10FFFF}. A range starting at 0
        // produces no leading gap.
        if (r.first > next) complement.push_back({next, r.first - 1});
        next = r.last + 1;
    }
    // When the last range ends at 0x10FFFF, next is 0x110000 and nothing is appended.
    if (next <= kMaxCodePoint) complement.push_back({next, kMaxCodePoint});
    return complement;
}

// upper_bound finds the first range starting after c, so only the range before it can contain c.
// This relies on the sorted, disjoint lists that normalised returns.
bool inClass(const std::vector<Range>& ranges, char32_t c) {
    auto it = std::upper_bound(ranges.begin(), ranges.end(), c,
                               [](char32_t v, const Range& r) { return v < r.first; });
    return it != ranges.begin() && c <= std::prev(it)->last;
}

// ---- syntax tree -----------------------------------------------------------------------------

struct Node {
    // Concat and Alternation hold their parts in children, and Repeat holds exactly one body with
    // min and max (max may be kInfinite). Each construct the parser builds sets only the fields
    // its kind uses.
    enum Kind { Empty, Char, Any, Class, Concat, Alternation, Repeat, Assert } kind = Empty;
    char32_t ch = 0;
    int index = 0;  // Class: class index; Assert: the assertion
    int min = 0, max = 0;
    bool greedy = true;
    std::vector<Node> children;
};

class Parser {
public:
    // The pattern is converted to code points up front, joining each valid surrogate pair.
    // Unpaired surrogates stay as they are, and the indices in error messages count code points.
    Parser(const std::u16string& pattern, std::vector<std::vector<Range>>& classes)
        : classes(classes) {
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            const char16_t u = pattern[i];
            if (u >= 0xD800 && u <= 0xDBFF && i + 1 < pattern.size() && pattern[i + 1] >= 0xDC00 &&
                pattern[i + 1] <= 0xDFFF) {
                // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                cps.push_back(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
                              (static_cast<char32_t>(pattern[i + 1]) - 0xDC00));
                ++i;
            } else {
                cps.push_back(u);
            }
        }
    }

    Node parse() {
        Node n = alternation(0);
        // The top-level alternation stops at a ')' it cannot close, so leftover input means a
        // stray closing parenthesis.
        if (pos < cps.size()) fail("Unmatched closing ')'");
        return n;
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw InvalidArgumentError(what + " near index " + std::to_string(pos) +
                                   " of the regular expression");
    }
    bool atEnd() const { return pos >= cps.size(); }
    // Does no bounds check; each caller tests atEnd first.
    char32_t peek() const { return cps[pos]; }
    bool accept(char32_t c) {
        if (!atEnd() && peek() == c) {
            ++pos;
            return true;
        }
        return false;
    }

    Node alternation(int depth) {
        if (depth > kMaxDepth) fail("Groups nested too deeply");
        Node first = concatenation(depth);
        // A single branch is returned unwrapped; an Alternation node appears only when '|'
        // follows.
        if (atEnd() || peek() != '|') return first;
        Node alt;
        alt.kind = Node::Alternation;
        alt.children.push_back(std::move(first));
        while (accept('|'))
            alt.children.push_back(concatenation(depth));
        return alt;
    }

    Node concatenation(int depth) {
        Node cat;
        cat.kind = Node::Concat;
        // Stops before '|' or ')' without consuming it, leaving that to alternation or atom.
        while (!atEnd() && peek() != '|' && peek() != ')')
            cat.children.push_back(repetition(depth));
        return cat;
    }

    Node repetition(int depth) {
        Node atom = this->atom(depth);
        // A quantifier applies only to the atom just parsed.
        if (atEnd()) return atom;
        int min, max;
        const char32_t c = peek();
        if (c == '*') {
            min = 0, max = kInfinite;
        } else if (c == '+') {
            min = 1, max = kInfinite;
        } else if (c == '?') {
            min = 0, max = 1;
        } else if (c == '{') {
            ++pos;
            min = number();
            max = min;
            // "{3}" gives min = max = 3, "{2,}" gives min 2 with kInfinite, and "{2,5}" gives 2
            // and 5.
            if (accept(',')) max = (!atEnd() && peek() == '}') ? kInfinite : number();
            if (!accept('}')) fail("Unclosed counted closure");
            if (max != kInfinite && max < min) fail("Illegal repetition range");
            --pos;  // stand on the '}' like the single-character quantifiers
        } else {
            return atom;
        }
        // Consumes the quantifier character, or the '}' of a counted form.
        ++pos;
        if (atom.kind == Node::Assert || atom.kind == Node::Empty) fail("Dangling meta character");
        Node rep;
        rep.kind = Node::Repeat;
        rep.min = min;
        rep.max = max;
        // A trailing '?' makes the repetition lazy, while a trailing '+' would ask for a
        // possessive form, which is rejected.
        if (accept('?'))
            rep.greedy = false;
        else if (!atEnd() && peek() == '+')
            fail("Possessive quantifiers are not supported");
        rep.children.push_back(std::move(atom));
        // A second quantifier, as in "a**" or "a{2}{3}", is rejected.
        if (!atEnd() && (peek() == '*' || peek() == '+' || peek() == '?' || peek() == '{')) {
            fail("Dangling meta character");
        }
        return rep;
    }

    int number() {
        if (atEnd() || peek() < '0' || peek() > '9') fail("Illegal repetition");
        // Accumulates in 64 bits and fails as soon as the value passes kMaxProgram, so the int
        // cast cannot overflow; "{100001}" fails on its last digit.
        std::int64_t v = 0;
        while (!atEnd() && peek() >= '0' && peek() <= '9') {
            v = v * 10 + (peek() - '0');
            if (v > static_cast<std::int64_t>(kMaxProgram)) fail("Repetition count too large");
            ++pos;
        }
        return static_cast<int>(v);
    }

    Node literal(char32_t c) {
        Node n;
        n.kind = Node::Char;
        n.ch = c;
        return n;
    }
    Node classNode(std::vector<Range> ranges, bool negated) {
        Node n;
        n.kind = Node::Class;
        // The index is the class's position in the shared classes vector, and the Class
        // instruction carries it to run.
        n.index = static_cast<int>(classes.size());
        classes.push_back(normalised(std::move(ranges), negated));
        return n;
    }
    Node assertion(Assertion a) {
        Node n;
        n.kind = Node::Assert;
        n.index = a;
        return n;
    }

    Node atom(int depth) {
        // Consumes one code point before dispatching; the concatenation loop ensures the input is
        // not at its end.
        const char32_t c = cps[pos++];
        switch (c) {
            case '(': {
                if (accept('?')) {
                    // Only "(?:" is accepted. A group returns its inner node alone, so plain and
                    // non-capturing groups compile the same and record no capture.
                    if (!accept(':')) fail("Look-around, flags and named groups are not supported");
                }
                Node inner = alternation(depth + 1);
                if (!accept(')')) fail("Unclosed group");
                return inner;
            }
            case '[':
                return bracketClass();
            case '.': {
                Node n;
                n.kind = Node::Any;
                return n;
            }
            case '^':
                // Without a multiline mode, '^' holds only at the start of the input and '$' only
                // at the end or before a final terminator.
                return assertion(kBeginInput);
            case '$':
                return assertion(kEndBeforeTerminator);
            case '\\':
                return escape();
            case '*':
            case '+':
            case '?':
                // Steps back so the error index points at the quantifier itself.
                --pos;
                fail("Dangling meta character '" + std::string(1, static_cast<char>(c)) + "'");
            case '{':
                --pos;
                fail("Illegal repetition");
            default:
                return literal(c);
        }
    }

    // After a backslash, outside a class: an assertion, a class shorthand, a quoted run or one
    // character.
    Node escape() {
        if (atEnd()) fail("Unexpected internal error: trailing backslash");
        const char32_t c = peek();
        switch (c) {
            case 'b':
                ++pos;
                return assertion(kWordBoundary);
            case 'B':
                ++pos;
                return assertion(kNotWordBoundary);
            case 'A':
                ++pos;
                return assertion(kBeginInput);
            case 'z':
                ++pos;
                return assertion(kEndInput);
            case 'Z':
                ++pos;
                return assertion(kEndBeforeTerminator);
            case 'Q': {
                // The text between \Q and \E becomes literal characters; without \E the literal
                // runs to the end of the pattern.
                ++pos;
                Node cat;
                cat.kind = Node::Concat;
                while (!atEnd() &&
                       !(peek() == '\\' && pos + 1 < cps.size() && cps[pos + 1] == 'E')) {
                    cat.children.push_back(literal(cps[pos++]));
                }
                // Skips the two code points of "\E".
                if (!atEnd()) pos += 2;
                return cat;
            }
            default: {
                std::vector<Range> ranges;
                bool negated = false;
                if (shorthand(ranges, negated)) return classNode(std::move(ranges), negated);
                return literal(escapedCharacter());
            }
        }
    }

    // \d \D \s \S \w \W; the position stays when it is none of them.
    bool shorthand(std::vector<Range>& ranges, bool& negated) {
        const char32_t c = peek();
        // OR-ing with 0x20 lower-cases the letters: 'D' (0x44) becomes 'd' (0x64). An upper-case
        // letter then sets negated; only these six letters pass the test.
        const char32_t lower = c | 0x20;
        if (lower != 'd' && lower != 's' && lower != 'w') return false;
        ++pos;
        negated = c != lower;
        if (lower == 'd') {
            ranges = {{'0', '9'}};
        } else if (lower == 's') {
            // Tab through carriage return covers tab, line feed, vertical tab, form feed and
            // carriage return, plus the space.
            ranges = {{'\t', '\r'}, {' ', ' '}};
        } else {
            ranges = {{'0', '9'}, {'A', 'Z'}, {'_', '_'}, {'a', 'z'}};
        }
        return true;
    }

    std::uint32_t hexDigits(int count) {
        std::uint32_t v = 0;
        for (int i = 0; i < count; ++i)
            v = v * 16 + hexDigit();
        return v;
    }
    std::uint32_t hexDigit() {
        if (atEnd()) fail("Illegal hexadecimal escape sequence");
        const char32_t c = cps[pos++];
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        // Steps back so the error index names the bad character.
        --pos;
        fail("Illegal hexadecimal escape sequence");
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
                // Takes up to three octal digits but stops before the value would exceed 0377.
                // "\0377" gives 255, while "\0400" takes only "40", giving 32, and leaves the
                // final '0' as a literal.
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
                        // The check after each digit keeps the value at most 0x10FFFF, so the next
                        // multiply by 16 cannot overflow 32 bits.
                        if (++digits > 8 || v > kMaxCodePoint)
                            fail("Hexadecimal codepoint is too big");
                    }
                    if (digits == 0 || !accept('}')) fail("Unclosed hexadecimal escape sequence");
                    return v;
                }
                // Without braces, \x takes exactly two digits.
                return hexDigits(2);
            }
            case 'u':
                return hexDigits(4);
            case 'c':
                if (atEnd()) fail("Illegal control escape sequence");
                // For example, \cJ gives 'J' (0x4A) ^ 64 = 0x0A, a line feed.
                return cps[pos++] ^ 64;
            default:
                // Any other ASCII letter or digit after a backslash is rejected; other characters,
                // such as \. or \\, stand for themselves.
                if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
                    --pos;
                    fail("Illegal or unsupported escape sequence");
                }
                return c;
        }
    }

    Node bracketClass() {
        const bool negated = accept('^');
        std::vector<Range> ranges;
        bool first = true;
        while (true) {
            if (atEnd()) fail("Unclosed character class");
            char32_t c = peek();
            // A ']' right after '[' or '[^' is taken as a literal, because first is still set.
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
                // A shorthand is turned into plain ranges, complemented if upper-case, and cannot
                // start a range. The class's own '^' then applies to the whole union.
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
                // For example, "[z-a]" fails.
                if (last < c) fail("Illegal character range");
                ranges.push_back({c, last});
            } else {
                ranges.push_back({c, c});
            }
        }
        return classNode(std::move(ranges), negated);
    }

    std::vector<char32_t> cps;
    std::size_t pos = 0;
    // A reference to the owning LinearRegex's classes vector, which Class instructions index into.
    std::vector<std::vector<Range>>& classes;
};

// ---- compilation -----------------------------------------------------------------------------

class Compiler {
public:
    explicit Compiler(std::vector<Instruction>& program) : program(program) {}

    // Appends instructions for n. Each consuming instruction continues at the next pc, and the
    // constructor adds the final Match.
    void emit(const Node& n) {
        switch (n.kind) {
            case Node::Empty:
                break;
            case Node::Char:
                // The code point is stored in x and compared against each decoded text code point.
                add({Instruction::Char, static_cast<int>(n.ch), 0});
                break;
            case Node::Any:
                add({Instruction::Any, 0, 0});
                break;
            case Node::Class:
                add({Instruction::Class, n.index, 0});
                break;
            case Node::Assert:
                add({Instruction::Assert, n.index, 0});
                break;
            case Node::Concat:
                for (const Node& c : n.children)
                    emit(c);
                break;
            // a|b|c becomes: split L1,L2; L1: a; jump end; L2: split L3,L4; L3: b; jump end; L4:
            // c; end. Here x is the earlier, preferred alternative.
            case Node::Alternation: {
                std::vector<std::size_t> jumps;
                for (std::size_t i = 0; i < n.children.size(); ++i) {
                    if (i + 1 < n.children.size()) {
                        const std::size_t split = add({Instruction::Split, 0, 0});
                        program[split].x = here();
                        emit(n.children[i]);
                        jumps.push_back(add({Instruction::Jump, 0, 0}));
                        program[split].y = here();
                    } else {
                        emit(n.children[i]);
                    }
                }
                // Every jump is patched to the pc just past the last alternative.
                for (std::size_t j : jumps)
                    program[j].x = here();
                break;
            }
            case Node::Repeat:
                repeat(n);
                break;
        }
    }

private:
    int here() const { return static_cast<int>(program.size()); }
    std::size_t add(Instruction i) {
        // Caps the program size, so "(a{1000}){1000}" throws instead of emitting a million
        // instructions.
        if (program.size() >= kMaxProgram) {
            throw InvalidArgumentError("regular expression too large");
        }
        program.push_back(i);
        return program.size() - 1;
    }
    // A split that prefers `body` when greedy and `skip` when lazy.
    void setSplit(std::size_t split, int body, int skip, bool greedy) {
        // addThread explores x before y, so x is the preferred branch.
        program[split].x = greedy ? body : skip;
        program[split].y = greedy ? skip : body;
    }

    void repeat(const Node& n) {
        const Node& body = n.children[0];
        for (int i = 0; i < n.min; ++i)
            emit(body);
        if (n.max == kInfinite) {
            // loop: split body, out; body; jump loop
            const std::size_t split = add({Instruction::Split, 0, 0});
            emit(body);
            add({Instruction::Jump, static_cast<int>(split), 0});
            setSplit(split, static_cast<int>(split) + 1, here(), n.greedy);
            return;
        }
        // (body (body (...)?)?)?: skipping one copy skips all that follow.
        std::vector<std::size_t> splits;
        // a{1,3} emits "a; S1; a; S2; a", with both S1 and S2 skipping to the end.
        for (int i = n.min; i < n.max; ++i) {
            splits.push_back(add({Instruction::Split, 0, 0}));
            emit(body);
        }
        for (std::size_t s : splits)
            setSplit(s, static_cast<int>(s) + 1, here(), n.greedy);
    }

    std::vector<Instruction>& program;
};

// Decodes the same way as Parser's constructor. length (1 or 2) tells run how many UTF-16 units to
// advance, and an unpaired surrogate is returned as itself with length 1.
char32_t codePointAt(const std::u16string& text, std::size_t pos, std::size_t& length) {
    const char16_t u = text[pos];
    if (u >= 0xD800 && u <= 0xDBFF && pos + 1 < text.size() && text[pos + 1] >= 0xDC00 &&
        text[pos + 1] <= 0xDFFF) {
        length = 2;
        return 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
               (static_cast<char32_t>(text[pos + 1]) - 0xDC00);
    }
    length = 1;
    return u;
}

// pos is an index in UTF-16 units, between characters.
bool assertionHolds(int assertion, const std::u16string& text, std::size_t pos) {
    const std::size_t n = text.size();
    switch (assertion) {
        case kBeginInput:
            return pos == 0;
        case kEndInput:
            return pos == n;
        case kEndBeforeTerminator:
            // For "ab\n", positions 2 and 3 both hold; for "ab\r\n", position 2 holds.
            if (pos == n) return true;
            if (pos + 1 == n) return isLineTerminator(text[pos]);
            return pos + 2 == n && text[pos] == u'\r' && text[pos + 1] == u'\n';
        default: {
            // A boundary has a word character on exactly one side. Units are compared one at a
            // time, and surrogates are never word characters.
            const bool before = pos > 0 && isWordChar(text[pos - 1]);
            const bool after = pos < n && isWordChar(text[pos]);
            return (before != after) == (assertion == kWordBoundary);
        }
    }
}

// The threads alive at one position, in priority order, each with the start of its match.
struct ThreadList {
    // One mark slot per program instruction.
    explicit ThreadList(std::size_t size) : mark(size, 0) {}
    struct Thread {
        int pc;
        std::size_t start;
    };
    // Threads are kept in priority order.
    std::vector<Thread> threads;
    std::vector<std::uint32_t> mark;  // the generation in which a pc was last added
};

}  // namespace

// Working memory of the matcher, kept across the successive searches of one count.
struct LinearRegex::Scratch {
    explicit Scratch(std::size_t programSize) : current(programSize), next(programSize) {}
    ThreadList current, next;
    std::vector<int> stack;
    // Compared against ThreadList::mark; a pc counts as already added only when its mark equals
    // the current value.
    std::uint32_t generation = 0;

    // A fresh generation makes every list empty of marks at once.
    void newGeneration() {
        // On wrap-around, both mark arrays are zeroed and counting restarts at 1, so no stale mark
        // can equal a new generation.
        if (++generation == 0) {
            std::fill(current.mark.begin(), current.mark.end(), 0);
            std::fill(next.mark.begin(), next.mark.end(), 0);
            generation = 1;
        }
    }
};

LinearRegex::LinearRegex(const std::u16string& pattern) {
    // The parser fills classes while building the tree and throws InvalidArgumentError on a bad
    // pattern.
    const Node tree = Parser(pattern, classes).parse();
    Compiler compiler(program);
    compiler.emit(tree);
    program.push_back({Instruction::Match, 0, 0});
}

// Returns the start and end, in UTF-16 units, of the match run prefers. When whole is set, that
// match must start at from and end at the text's end.
std::optional<std::pair<std::size_t, std::size_t>> LinearRegex::run(const std::u16string& text,
                                                                    std::size_t from, bool whole,
                                                                    Scratch& scratch) const {
    const std::size_t n = text.size();
    ThreadList& current = scratch.current;
    ThreadList& next = scratch.next;
    std::vector<int>& stack = scratch.stack;
    // A reference, so addThread sees each new value written by newGeneration.
    const std::uint32_t& generation = scratch.generation;
    current.threads.clear();
    next.threads.clear();
    std::optional<std::pair<std::size_t, std::size_t>> found;

    // Follows jumps, splits and assertions from pc at position pos, adding every thread that
    // reaches a consuming instruction or the match; the higher-priority branch first.
    auto addThread = [&](ThreadList& list, int pc, std::size_t start, std::size_t pos) {
        stack.push_back(pc);
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            // A pc already marked in this generation is skipped. This keeps each list at most
            // program-size long and stops an empty loop body from cycling.
            if (list.mark[static_cast<std::size_t>(p)] == generation) continue;
            list.mark[static_cast<std::size_t>(p)] = generation;
            const Instruction& in = program[static_cast<std::size_t>(p)];
            switch (in.op) {
                case Instruction::Jump:
                    stack.push_back(in.x);
                    break;
                case Instruction::Split:
                    stack.push_back(in.y);
                    // y is pushed first so that x is popped and explored first, giving it
                    // priority.
                    stack.push_back(in.x);
                    break;
                case Instruction::Assert:
                    // An assertion is tested at the position where the thread waits to consume.
                    if (assertionHolds(in.x, text, pos)) stack.push_back(p + 1);
                    break;
                default:
                    // Char, Any, Class and Match all stop here and become threads.
                    list.threads.push_back({p, start});
            }
        }
    };

    scratch.newGeneration();
    addThread(current, 0, from, from);
    for (std::size_t pos = from;;) {
        std::size_t length = 0;
        // At the end of the text, c is 0 and never used, because every consuming case tests pos <
        // n.
        const char32_t c = pos < n ? codePointAt(text, pos, length) : 0;
        // A fresh generation empties next's marks before advancing threads fill it.
        scratch.newGeneration();
        for (const auto& t : current.threads) {
            const Instruction& in = program[static_cast<std::size_t>(t.pc)];
            bool advances = false;
            switch (in.op) {
                case Instruction::Match:
                    // A match that ends short of the text's end is dropped, but lower-priority
                    // threads still run.
                    if (whole && pos != n) continue;
                    // A later, higher-priority match overwrites this one; on "aaa", a+ records
                    // (0,1), then (0,2), then (0,3).
                    found = std::make_pair(t.start, pos);
                    break;
                case Instruction::Char:
                    advances = pos < n && c == static_cast<char32_t>(in.x);
                    break;
                case Instruction::Any:
                    advances = pos < n && !isLineTerminator(c);
                    break;
                case Instruction::Class:
                    advances = pos < n && inClass(classes[static_cast<std::size_t>(in.x)], c);
                    break;
                default:
                    break;
            }
            if (in.op == Instruction::Match) break;  // lower-priority threads lose to this match
            // An advancing thread resumes at the next instruction, one code point further on.
            if (advances) addThread(next, t.pc + 1, t.start, pos + length);
        }
        // The end position is processed once, so a Match waiting there is seen before the loop
        // stops.
        if (pos >= n) break;
        pos += length;
        // A new attempt starts at every position until a match is found, with the lowest
        // priority; an anchored run (whole) makes only the first.
        if (!found && !whole) addThread(next, 0, pos, pos);
        std::swap(current.threads, next.threads);
        // The marks travel with their list, so current keeps the generation its threads were added
        // in.
        std::swap(current.mark, next.mark);
        next.threads.clear();
        // With no thread left only a search that still starts new attempts can go on.
        if (current.threads.empty() && (found || whole)) break;
    }
    return found;
}

std::optional<std::pair<std::size_t, std::size_t>> LinearRegex::find(const std::u16string& text,
                                                                     std::size_t from) const {
    // from == text.size() is allowed, so an empty match at the end can still be found.
    if (from > text.size()) return std::nullopt;
    Scratch scratch(program.size());
    return run(text, from, false, scratch);
}

// Counts non-overlapping matches, reusing one Scratch. After an empty match it steps one UTF-16
// unit ahead so the same match is not found again: "a*" on "b" finds (0,0) and (1,1), giving 2.
int LinearRegex::countFinds(const std::u16string& text) const {
    int count = 0;
    std::size_t from = 0;
    Scratch scratch(program.size());
    while (from <= text.size()) {
        const auto match = run(text, from, false, scratch);
        if (!match) break;
        ++count;
        from = match->second == match->first ? match->second + 1 : match->second;
    }
    return count;
}

bool LinearRegex::matchesWhole(const std::u16string& text) const {
    Scratch scratch(program.size());
    // The anchored run starts at 0 and accepts only a match ending at the text's end.
    return run(text, 0, true, scratch).has_value();
}

}  // namespace encengine
