/*
 * Lower-case hex encoding and case-insensitive decoding built on three tables that the constructor
 * fills in order: the sixteen digit characters, both digit bytes for each of the 256 byte values,
 * and a 128-entry reverse table from character code to digit value, or -1. Encoding copies digit
 * pairs into a reusable chunk buffer and writes it in pieces of up to 4096 input bytes. Both
 * decode overloads share the decodeUnits template, which skips characters codec::ignored accepts,
 * pairs up digits and writes bytes through a ChunkedWriter.
 */
#include "encengine/textengine/HexEncoder.h"

#include <algorithm>

#include "encengine/foundation/Exceptions.h"
#include "encengine/textengine/ChunkedWriter.h"
#include "encengine/textengine/CodecUnits.h"

namespace encengine {

namespace {

// The index of each character is its nibble value; only the first 16 characters are copied,
// leaving the terminator out.
constexpr char kDigits[] = "0123456789abcdef";

using codec::codeOf;
using codec::ignored;

}  // namespace

HexEncoder::HexEncoder() {
    for (std::size_t i = 0; i < encodingTable.size(); ++i) {
        encodingTable[i] = static_cast<std::int8_t>(kDigits[i]);
    }
    for (std::size_t b = 0; b < digitPairs.size(); ++b) {
        // For example, b = 0xA7 gives encodingTable[0xA] = 'a' and encodingTable[7] = '7'.
        digitPairs[b] = {static_cast<std::uint8_t>(encodingTable[b >> 4]),
                         static_cast<std::uint8_t>(encodingTable[b & 0x0F])};
    }
    // Must run after encodingTable is filled, because the reverse table is derived from it.
    initialiseDecodingTable();
}

void HexEncoder::initialiseDecodingTable() {
    // 0xFF stored in an int8_t is -1, the "not a digit" marker that decodeUnits detects with its
    // sign test.
    decodingTable.fill(static_cast<std::int8_t>(0xFF));
    for (std::size_t i = 0; i < encodingTable.size(); ++i) {
        decodingTable[static_cast<std::size_t>(encodingTable[i])] = static_cast<std::int8_t>(i);
    }
    // Upper-case letters copy the value of their lower-case twin, so 'C' decodes to 12 just like
    // 'c'.
    for (char c = 'A'; c <= 'F'; ++c) {
        decodingTable[static_cast<std::size_t>(c)] =
            decodingTable[static_cast<std::size_t>(c - 'A' + 'a')];
    }
}

int HexEncoder::encode(const ByteArray& data, int off, int length, OutputStream& out) const {
    checkRange(data, off, length);
    constexpr int kChunkBytes = 4096;
    ByteArray chunk(2 * static_cast<std::size_t>(std::min(length, kChunkBytes)));
    // Reading through uint8_t makes bytes 0x80 and above index digitPairs[128..255] rather than a
    // negative slot.
    const auto* from = reinterpret_cast<const std::uint8_t*>(data.data()) + off;
    for (int done = 0; done < length;) {
        const int n = std::min(kChunkBytes, length - done);
        auto* to = reinterpret_cast<std::uint8_t*>(chunk.data());
        for (int i = 0; i < n; ++i) {
            const auto& pair = digitPairs[from[done + i]];
            to[2 * i] = pair[0];
            to[2 * i + 1] = pair[1];
        }
        // Only the 2 * n filled bytes are written, so a final partial chunk carries no stale
        // digits.
        out.write(chunk, 0, 2 * n);
        done += n;
    }
    // Reports characters produced, not bytes consumed; 3 input bytes return 6.
    return 2 * length;
}

template <typename Unit>
int HexEncoder::decodeUnits(const Unit* data, std::size_t length, OutputStream& out,
                            const char* failure) const {
    // Trailing ignored characters are trimmed first, so running out of input inside digit() means
    // an odd digit count rather than trailing whitespace.
    std::size_t end = length;
    while (end > 0 && ignored(codeOf(data[end - 1])))
        --end;
    // Skips ignored characters and returns the next digit's table value, which is -1 for a
    // non-digit. It throws IndexError when no character is left or when a code falls outside the
    // table.
    auto digit = [&](std::size_t& i) {
        while (i < end && ignored(codeOf(data[i])))
            ++i;
        if (i >= end) {
            throw IndexError("Index " + std::to_string(i) + " out of bounds for length " +
                             std::to_string(end) + ": odd number of hex digits");
        }
        const std::int32_t code = codeOf(data[i++]);
        // decodingTable has only 128 entries, so a code such as 0xE9 is rejected here instead of
        // being used as an index.
        if (code < 0 || code >= 128) {
            throw IndexError("Index " + std::to_string(code) + " out of bounds for length 128");
        }
        return static_cast<std::int32_t>(decodingTable[static_cast<std::size_t>(code)]);
    };
    ChunkedWriter w(out);
    int written = 0;
    try {
        std::size_t i = 0;
        while (true) {
            while (i < end && ignored(codeOf(data[i])))
                ++i;
            if (i >= end) break;
            const std::int32_t high = digit(i);
            const std::int32_t low = digit(i);
            // The OR of the two values is negative exactly when either is the -1 marker, so one
            // test covers both; for "4g", high is 4 and low is -1.
            if ((high | low) < 0) throw DataFormatError(failure);
            // For "a7", this computes (10 << 4) | 7 = 0xA7.
            w.put((high << 4) | low);
            ++written;
        }
    } catch (const Exception&) {
        w.flush();
        throw;
    }
    w.flush();
    // Counts decoded bytes, not characters read.
    return written;
}

int HexEncoder::decode(const ByteArray& data, int off, int length, OutputStream& out) const {
    checkRange(data, off, length);
    // The message here says "data", which sets it apart from the string overload.
    return decodeUnits(data.data() + off, static_cast<std::size_t>(length), out,
                       "invalid characters encountered in Hex data");
}

int HexEncoder::decode(const std::u16string& data, OutputStream& out) const {
    return decodeUnits(data.data(), data.size(), out,
                       "invalid characters encountered in Hex string");
}

}  // namespace encengine
