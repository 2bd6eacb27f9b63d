// Helpers shared by the test suites.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "encengine/foundation/Types.h"

namespace encengine::test {

// Hex text (any case, spaces ignored) to bytes, and bytes to lower-case hex.
ByteArray hex(const std::string& text);
std::string toHex(const ByteArray& bytes);

// ASCII or UTF-8 text to bytes, byte for byte.
ByteArray bytesOf(const std::string& text);

// The path of a file under tests/data.
std::string dataPath(const std::string& relative);

// A vector file: records separated by blank lines, each line "name = value"; lines starting
// with '#' are comments (every file names its source in them). Values are kept as written.
struct VectorRecord {
    std::map<std::string, std::string> fields;
    int line = 0;  // where the record starts, for failure messages

    bool has(const std::string& name) const { return fields.count(name) != 0; }
    const std::string& text(const std::string& name) const;
    ByteArray bytes(const std::string& name) const { return hex(text(name)); }
    long long number(const std::string& name) const { return std::stoll(text(name)); }
};

std::vector<VectorRecord> readVectorFile(const std::string& relative);

}  // namespace encengine::test
