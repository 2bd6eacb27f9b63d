// A regular-expression matcher whose running time is linear in the text and whose stack use does
// not depend on it, so texts of many megabytes are safe to search: the pattern compiles to a
// small program that runs as a set of parallel threads over the text (one pass, no
// backtracking, no recursion).
//
// The syntax is the common subset of the Java and Perl dialects: literals; "."; bracket
// classes with ranges and negation; \d \D \s \S \w \W (ASCII); the escapes \t \n \r \f \a \e
// \0ooo \xhh \x{h...} \uhhhh \cX and \Q...\E; groups "( )" and "(?: )"; alternation "|";
// the quantifiers * + ? {n} {n,} {n,m}, greedy or lazy (a trailing "?"); the assertions
// ^ $ \b \B \A \z \Z. Matching runs over code points, positions count UTF-16 units. Constructs
// that need backtracking (back-references, look-around, possessive quantifiers) and flags are
// rejected with InvalidArgumentError, as is every syntax error.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace encengine {

class LinearRegex final {
public:
    explicit LinearRegex(const std::u16string& pattern);

    // The leftmost match that starts at or after `from`, with the end a backtracking matcher
    // would choose; as [start, end) in UTF-16 units.
    std::optional<std::pair<std::size_t, std::size_t>> find(const std::u16string& text,
                                                            std::size_t from = 0) const;
    // How many successive non-overlapping matches the text holds; after an empty match the
    // search goes on one unit further.
    int countFinds(const std::u16string& text) const;
    // Whether the whole text matches.
    bool matchesWhole(const std::u16string& text) const;

    struct Range {
        char32_t first, last;
    };
    struct Instruction {
        enum Op : unsigned char { Char, Any, Class, Split, Jump, Assert, Match } op;
        int x = 0;  // Char: the code point; Class: the class index; Split, Jump: the target;
                    // Assert: the assertion
        int y = 0;  // Split: the second (lower-priority) target
    };

private:
    struct Scratch;
    std::optional<std::pair<std::size_t, std::size_t>> run(const std::u16string& text,
                                                           std::size_t from, bool whole,
                                                           Scratch& scratch) const;

    std::vector<Instruction> program;
    std::vector<std::vector<Range>> classes;  // sorted, merged, already negated
};

}  // namespace encengine
