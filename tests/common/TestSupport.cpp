/*
 * Provides hex and byte conversion helpers and a parser for vector files. readVectorFile reads the
 * file line by line, adding name-value fields to the current record until a blank line or the end
 * of the file closes it. Values stay as raw text; VectorRecord's accessors turn them into bytes or
 * numbers on demand and name the record's start line when a field is missing.
 */
#include "tests/common/TestSupport.h"

#include <fstream>
#include <stdexcept>

namespace encengine::test {

ByteArray hex(const std::string& text) {
    ByteArray out;
    // pending holds the high nibble of a byte until its low nibble arrives, and -1 means no nibble
    // is pending.
    int pending = -1;
    for (char c : text) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else if (c == ' ' || c == '\t' || c == ':')
            continue;
        else
            throw std::invalid_argument("not a hex digit in \"" + text + "\"");
        if (pending < 0) {
            pending = v;
        } else {
            // For example, "7f" first sets pending to 7, then pushes 7 << 4 | 15 = 127.
            out.push_back(static_cast<std::int8_t>(pending << 4 | v));
            pending = -1;
        }
    }
    // A leftover high nibble means an odd number of digits, which is reported rather than dropped.
    if (pending >= 0) throw std::invalid_argument("odd number of hex digits in \"" + text + "\"");
    return out;
}

std::string toHex(const ByteArray& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * bytes.size());
    for (std::int8_t b : bytes) {
        // The mask follows the sign-extending shift: for -1, b >> 4 is -1 and & 0xF gives 15, so
        // -1 prints as "ff".
        out.push_back(digits[(b >> 4) & 0xF]);
        out.push_back(digits[b & 0xF]);
    }
    return out;
}

ByteArray bytesOf(const std::string& text) {
    return ByteArray(text.begin(), text.end());
}

std::string dataPath(const std::string& relative) {
    return std::string(ENCENGINE_TEST_DATA_DIR) + "/" + relative;
}

const std::string& VectorRecord::text(const std::string& name) const {
    auto it = fields.find(name);
    if (it == fields.end()) {
        // The message carries the line where the record starts, taken from the file when the
        // record was read.
        throw std::out_of_range("record at line " + std::to_string(line) + " has no " + name);
    }
    return it->second;
}

namespace {

std::string trim(const std::string& s) {
    // Trimming \r as well lets files with CRLF line endings parse.
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

}  // namespace

std::vector<VectorRecord> readVectorFile(const std::string& relative) {
    std::ifstream in(dataPath(relative));
    if (!in) throw std::runtime_error("cannot open " + dataPath(relative));
    std::vector<VectorRecord> records;
    VectorRecord current;
    std::string line;
    int lineNo = 0;
    auto flush = [&] {
        // An empty current record, from repeated blank lines or comment-only blocks, adds no
        // record.
        if (!current.fields.empty()) records.push_back(std::move(current));
        // Reassigning after the move leaves current in a known empty state.
        current = VectorRecord{};
    };
    while (std::getline(in, line)) {
        ++lineNo;
        const std::string t = trim(line);
        if (t.empty()) {
            flush();
            continue;
        }
        // Comment lines neither close a record nor add fields, and leading whitespace before '#'
        // is allowed because the line is already trimmed.
        if (t[0] == '#') continue;
        const auto eq = t.find('=');
        if (eq == std::string::npos) {
            throw std::runtime_error(relative + ":" + std::to_string(lineNo) + ": no '='");
        }
        // The line number is set at the first field, not at a preceding comment.
        if (current.fields.empty()) current.line = lineNo;
        // The line is split at the first '=', so a value may itself contain '='. A repeated name
        // overwrites its earlier value.
        current.fields[trim(t.substr(0, eq))] = trim(t.substr(eq + 1));
    }
    // This keeps a final record that has no blank line after it.
    flush();
    return records;
}

}  // namespace encengine::test
