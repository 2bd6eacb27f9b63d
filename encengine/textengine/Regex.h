// A regular expression in the Java dialect the engine's callers write, matched by RE2, whose
// running time is linear in the text and whose stack use does not depend on it, so texts of
// many megabytes are safe to search.
//
// The pattern is read with Java's meaning and handed to RE2 in RE2's syntax: literals; ".";
// bracket classes with ranges and negation; \d \D \s \S \w \W (ASCII); the escapes \t \n \r \f
// \a \e \0ooo \xhh \x{h...} \uhhhh \cX and \Q...\E; groups "( )" and "(?: )"; alternation "|";
// the quantifiers * + ? {n} {n,} {n,m} (counts up to RE2's 1000), greedy or lazy (a trailing
// "?"); the assertions ^ \A \z \b \B, and $ and \Z at the end of the pattern (or of one of its
// alternatives). Matching runs over code points; positions count UTF-16 units. What RE2 cannot
// run (back-references, look-around, possessive quantifiers, $ or \Z with more pattern after
// it), flags, nested classes and class intersections are refused with InvalidArgumentError, as
// is every syntax error.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace re2 {
class RE2;
}

namespace encengine {

class Regex final {
public:
    explicit Regex(const std::u16string& pattern);
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    // The leftmost match that starts at or after `from`, with the end a backtracking matcher
    // would choose; as [start, end) in UTF-16 units.
    std::optional<std::pair<std::size_t, std::size_t>> find(const std::u16string& text,
                                                            std::size_t from = 0) const;
    // How many successive non-overlapping matches the text holds; after an empty match the
    // search goes on one unit further (inside a surrogate pair, too: its low half then counts
    // as a character of its own).
    int countFinds(const std::u16string& text) const;
    // Whether the whole text matches.
    bool matchesWhole(const std::u16string& text) const;

private:
    struct Search;
    // The pattern in RE2's syntax, cut where "$" or "\Z" stand: what RE2 reads for each of them
    // depends on how the text ends.
    std::vector<std::string> pieces;
    // The program when no "$" or "\Z" stands in the pattern, and for whole matches.
    std::unique_ptr<re2::RE2> whole;
};

}  // namespace encengine
