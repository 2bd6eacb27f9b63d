/*
 * Backs the diagnostic helpers with the engine's Pack routines and plain stream output.
 * Little-endian reads and writes delegate to Pack, and the writes check the target range first.
 * Hex text emits two digits per byte, high nibble first. Debug reads a machine's core registers
 * and buffer fill and prints each as 16-digit uppercase hex words. Assert fills a bound message
 * from name, value and bound.
 */
#include "encengine/foundation/Blake2bDiagnostics.h"

#include <cstdio>
#include <iostream>

#include "encengine/foundation/Pack.h"

namespace encengine {

std::int32_t Blake2bDiagnostics::LittleEndian::readInt(const ByteArray& bytes, int offset) {
    return Pack::littleEndianToInt(bytes, offset);
}

std::int64_t Blake2bDiagnostics::LittleEndian::readLong(const ByteArray& bytes, int offset) {
    return Pack::littleEndianToLong(bytes, offset);
}

void Blake2bDiagnostics::LittleEndian::writeLong(std::int64_t value, ByteArray& bytes, int offset) {
    // Eight bytes from offset are checked before Pack writes, so a range that does not fit is
    // caught before any byte of bytes is changed.
    checkRange(bytes, offset, 8);
    Pack::longToLittleEndian(value, bytes, offset);
}

void Blake2bDiagnostics::LittleEndian::writeInt(std::int32_t value, ByteArray& bytes, int offset) {
    checkRange(bytes, offset, 4);
    Pack::intToLittleEndian(value, bytes, offset);
}

std::string Blake2bDiagnostics::LittleEndian::toHexStr(const ByteArray& bytes) {
    return toHexStr(bytes, false);
}

std::string Blake2bDiagnostics::LittleEndian::toHexStr(const ByteArray& bytes, bool upperCase) {
    // Both tables index by nibble, so only the letter case differs between the two overloads.
    const std::array<char, 16>& digits = upperCase ? HEX_digits : hex_digits;
    std::string out;
    // Exactly two characters per byte, so the string never reallocates while it is filled.
    out.reserve(2 * bytes.size());
    for (const std::int8_t b : bytes) {
        // High nibble first; for example, byte 0x3C becomes "3c", or "3C" with upperCase.
        out.push_back(digits[static_cast<std::size_t>(u8(b) >> 4)]);
        out.push_back(digits[static_cast<std::size_t>(u8(b) & 0x0F)]);
    }
    return out;
}

void Blake2bDiagnostics::Debug::dumpState(const Blake2bMachine& machine, const std::string& mark) {
    const Blake2bCore& core = machine.getCore();
    std::cout << "-- MARK == @ " << mark << " @ ===========\n";
    dumpArray("register t", core.t.data(), core.t.size());
    dumpArray("register h", core.h.data(), core.h.size());
    dumpArray("register f", core.f.data(), core.f.size());
    // The fill is widened to a word so it prints through dumpArray in the same 16-digit form as
    // the registers.
    const auto offset = static_cast<std::uint64_t>(machine.getBufferLength());
    dumpArray("register offset", &offset, 1);
    std::cout << "-- END MARK =================\n";
}

void Blake2bDiagnostics::Debug::dumpArray(const std::string& label, const std::uint64_t* words,
                                          std::size_t count) {
    std::cout << "-- " << label << " -- :\n{\n";
    // "    [%2d] : " plus 16 hex digits and a newline is 28 characters, which leaves room in 48
    // even for three-digit indices.
    char line[48];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, "    [%2d] : %016llX\n", static_cast<int>(i),
                      static_cast<unsigned long long>(words[i]));
        std::cout << line;
    }
    std::cout << "}\n";
}

void Blake2bDiagnostics::Debug::dumpBuffer(std::ostream& out, const char* label,
                                           const ByteArray& bytes) {
    dumpBuffer(out, label, bytes, 0, static_cast<int>(bytes.size()));
}

void Blake2bDiagnostics::Debug::dumpBuffer(std::ostream& out, const ByteArray& bytes) {
    dumpBuffer(out, nullptr, bytes, 0, static_cast<int>(bytes.size()));
}

void Blake2bDiagnostics::Debug::dumpBuffer(std::ostream& out, const ByteArray& bytes, int offset,
                                           int length) {
    dumpBuffer(out, nullptr, bytes, offset, length);
}

void Blake2bDiagnostics::Debug::dumpBuffer(std::ostream& out, const char* label,
                                           const ByteArray& bytes, int offset, int length) {
    // The range is checked before the label or any byte is printed.
    checkRange(bytes, offset, length);
    if (label != nullptr) out << "-- " << label << " -- :\n";
    out << "{\n    ";
    for (int i = 0; i < length; ++i) {
        const int b = u8(bytes[static_cast<std::size_t>(offset + i)]);
        out << LittleEndian::HEX_digits[static_cast<std::size_t>(b >> 4)]
            << LittleEndian::HEX_digits[static_cast<std::size_t>(b & 0x0F)];
        // Pairs are separated by spaces, with a new indented line after every eighth; for example,
        // 10 bytes print as 8 pairs, then 2. No separator follows the last pair.
        if (i + 1 < length) out << ((i + 1) % 8 == 0 ? "\n    " : " ");
    }
    out << "\n}\n";
}

std::string Blake2bDiagnostics::Assert::assertFail(const std::string& name, std::int64_t value,
                                                   const std::string& format, std::int64_t bound) {
    // Fill %s with the name, then the two %d with value and bound, in that order.
    std::string out;
    int numbers = 0;
    // The first %d takes value and every later one takes bound; a % followed by anything else, or
    // at the end, is copied as it stands.
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() &&
            (format[i + 1] == 's' || format[i + 1] == 'd')) {
            // For example, exclusiveUpperBound with "digestLength", 65 and 64 gives
            // "'digestLength' 65 is >= 64".
            out += format[i + 1] == 's' ? name : std::to_string(numbers++ == 0 ? value : bound);
            ++i;
        } else {
            out += format[i];
        }
    }
    // Only the console line carries the prefix; the returned text does not.
    std::cerr << "BLAKE2b parameter out of range: " << out << "\n";
    return out;
}

}  // namespace encengine
