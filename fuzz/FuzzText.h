// A compact text form for the targets of the text fast paths: long texts of every UTF-8 length
// cost few input bytes, so that the fuzzer crosses the readers' pieces and thresholds (4,096 and
// 2,048 units, 64 KiB) and the vector steps (16, 32, 64 units) with texts of every kind of unit.
//
// Each input byte is one item:
//   00..7F  that ASCII unit (so plain-text seeds read as themselves);
//   80..9F  a unit of a two-byte form (U+0080 to U+07FF);
//   A0..BF  a unit of a three-byte form (U+0800 to U+FFFF, no surrogate);
//   C0..C7  a lone high surrogate, C8..CF a lone low one;
//   D0..DF  a code point above U+FFFF: a pair, two units;
//   E0..EF  the last item again n times, n = 2^k + d, where k = b & 15 and d is the next byte
//           as a signed number (n at least 0): lengths next to the powers of two are one byte
//           apart;
//   F0..FF  the last item again until the length of the text plus d is a multiple of 2^k (k
//           and d as above; at most 2^k times): a run that ends just before, on or after an
//           edge of 2^k units whatever came before it.
// The text stops growing at `maxUnits`.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "encengine/foundation/Types.h"

// The targets' own models and input decoding carry no coverage feedback: their branches say
// nothing about the code under test, and their loops over long texts would cost most of the time.
#if defined(__clang__)
#define FUZZ_MODEL __attribute__((no_sanitize("coverage")))
#else
#define FUZZ_MODEL
#endif

namespace fuzz {

FUZZ_MODEL inline std::u16string compactTextOf(const std::uint8_t* data, std::size_t size,
                                               std::size_t maxUnits) {
    static constexpr char16_t kTwo[32] = {
        0x0080, 0x0081, 0x00A0, 0x00BF, 0x00C0, 0x00E9, 0x00FF, 0x0100, 0x017F, 0x0200, 0x02FF,
        0x0391, 0x03C9, 0x0400, 0x0416, 0x044F, 0x04FF, 0x0500, 0x05D0, 0x05EA, 0x0600, 0x0627,
        0x06FF, 0x0700, 0x0780, 0x07BF, 0x07C0, 0x07F0, 0x07FD, 0x07FE, 0x07FF, 0x03B1};
    static constexpr char16_t kThree[32] = {
        0x0800, 0x0801, 0x0FFF, 0x1000, 0x20AC, 0x2262, 0x3000, 0x3042, 0x30A2, 0x4E00, 0x4E2D,
        0x65E5, 0x7FFF, 0x8000, 0x9FFF, 0xAC00, 0xD55C, 0xD7A3, 0xD7FF, 0xE000, 0xE001, 0xF8FF,
        0xF900, 0xFB01, 0xFDD0, 0xFE0F, 0xFEFF, 0xFF01, 0xFF21, 0xFFFD, 0xFFFE, 0xFFFF};
    static constexpr char16_t kSurrogate[8] = {0x000, 0x001, 0x03D, 0x07F,
                                               0x100, 0x200, 0x3FE, 0x3FF};
    static constexpr char32_t kSupplementary[16] = {
        0x10000, 0x10001, 0x103FF, 0x10400, 0x1D11E, 0x1F600, 0x1F64F,  0x1FFFF,
        0x20000, 0x233B4, 0x2FFFF, 0xE0001, 0xEFFFF, 0xFFFFF, 0x100000, 0x10FFFF};
    // Written through a pointer into room made once per process: the standard library's member
    // functions are instrumented, and a call of one per unit would cost most of the time.
    static std::vector<char16_t> room;
    if (room.size() < maxUnits + 1) room.resize(maxUnits + 1);
    char16_t* const t = room.data();
    std::size_t n = 0;
    std::size_t item = 0;  // where the last item starts
    for (std::size_t i = 0; i < size && n < maxUnits; ++i) {
        const std::uint8_t b = data[i];
        if (b >= 0xE0) {
            const int d = i + 1 < size ? static_cast<std::int8_t>(data[++i]) : 0;
            const std::size_t power = std::size_t{1} << (b & 15);
            const std::size_t length = n - item;
            if (length == 0) continue;
            const std::size_t mask = power - 1;
            const long times = b < 0xF0 ? static_cast<long>(power) + d : static_cast<long>(power);
            for (long k = 0; k < times && n + length <= maxUnits; ++k) {
                if (b >= 0xF0 && ((n + static_cast<std::size_t>(d)) & mask) == 0) break;
                for (std::size_t j = 0; j < length; ++j)
                    t[n + j] = t[item + j];
                n += length;
            }
            continue;
        }
        item = n;
        if (b < 0x80) {
            t[n++] = static_cast<char16_t>(b);
        } else if (b < 0xA0) {
            t[n++] = kTwo[b & 31];
        } else if (b < 0xC0) {
            t[n++] = kThree[b & 31];
        } else if (b < 0xC8) {
            t[n++] = static_cast<char16_t>(0xD800 + kSurrogate[b & 7]);
        } else if (b < 0xD0) {
            t[n++] = static_cast<char16_t>(0xDC00 + kSurrogate[b & 7]);
        } else {
            const char32_t cp = kSupplementary[b & 15] - 0x10000;
            t[n++] = static_cast<char16_t>(0xD800 + (cp >> 10));
            t[n++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
    }
    return std::u16string(t, std::min(n, maxUnits));
}

// UTF-8 the plain way, unit by unit; absent for a text with an unpaired surrogate.
FUZZ_MODEL inline std::optional<encengine::ByteArray> plainUtf8(const std::u16string& text) {
    encengine::ByteArray out(3 * text.size());
    std::int8_t* o = out.data();
    auto put = [&o](std::uint32_t b) { *o++ = static_cast<std::int8_t>(b); };
    const char16_t* p = text.data();
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++i) {
        std::uint32_t c = p[i];
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c >= 0xDC00 || i + 1 == size) return std::nullopt;
            const std::uint32_t d = p[i + 1];
            if (d < 0xDC00 || d > 0xDFFF) return std::nullopt;
            c = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            put(c);
        } else if (c < 0x800) {
            put(0xC0 | c >> 6);
            put(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            put(0xE0 | c >> 12);
            put(0x80 | (c >> 6 & 0x3F));
            put(0x80 | (c & 0x3F));
        } else {
            put(0xF0 | c >> 18);
            put(0x80 | (c >> 12 & 0x3F));
            put(0x80 | (c >> 6 & 0x3F));
            put(0x80 | (c & 0x3F));
        }
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

}  // namespace fuzz
