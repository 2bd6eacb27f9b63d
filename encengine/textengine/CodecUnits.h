// What the table-driven decoders share about their input units: the white space they skip, and
// a unit's code for the table lookup. A byte widens with its sign, a UTF-16 unit without; either
// way codes outside 0..127 are not in a table.
#pragma once

#include <cstdint>

namespace encengine::codec {

constexpr bool ignored(std::int32_t c) noexcept {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

constexpr std::int32_t codeOf(std::int8_t b) noexcept {
    return b;
}
constexpr std::int32_t codeOf(char16_t c) noexcept {
    return c;
}

}  // namespace encengine::codec
