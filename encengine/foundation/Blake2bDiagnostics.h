// Helpers of the engine's BLAKE2b libraries that expose the whole parameter block: little-endian
// packing and hex text, dumps of a machine's registers and of byte buffers, and the messages
// for parameter values out of range. Nothing in the digest path calls them.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "encengine/foundation/Blake2bMachine.h"
#include "encengine/foundation/Types.h"

namespace encengine {

struct Blake2bDiagnostics {
    class LittleEndian {
    public:
        static std::int32_t readInt(const ByteArray& bytes, int offset);
        static std::int64_t readLong(const ByteArray& bytes, int offset);
        static void writeLong(std::int64_t value, ByteArray& bytes, int offset);
        static void writeInt(std::int32_t value, ByteArray& bytes, int offset);
        static std::string toHexStr(const ByteArray& bytes);
        static std::string toHexStr(const ByteArray& bytes, bool upperCase);

        static constexpr std::array<char, 16> hex_digits{'0', '1', '2', '3', '4', '5', '6', '7',
                                                         '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
        static constexpr std::array<char, 16> HEX_digits{'0', '1', '2', '3', '4', '5', '6', '7',
                                                         '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    };

    class Debug {
    public:
        // To standard output: the counter, chain value, flags and buffer fill of a machine.
        static void dumpState(const Blake2bMachine& machine, const std::string& mark);
        static void dumpArray(const std::string& label, const std::uint64_t* words,
                              std::size_t count);
        // To the given stream; a null label prints no title.
        static void dumpBuffer(std::ostream& out, const char* label, const ByteArray& bytes);
        static void dumpBuffer(std::ostream& out, const ByteArray& bytes);
        static void dumpBuffer(std::ostream& out, const ByteArray& bytes, int offset, int length);
        static void dumpBuffer(std::ostream& out, const char* label, const ByteArray& bytes,
                               int offset, int length);
    };

    class Assert final {
    public:
        static constexpr const char* exclusiveUpperBound = "'%s' %d is >= %d";
        static constexpr const char* inclusiveUpperBound = "'%s' %d is > %d";
        static constexpr const char* exclusiveLowerBound = "'%s' %d is <= %d";
        static constexpr const char* inclusiveLowerBound = "'%s' %d is < %d";

        // Reports the failure on the error console, under the library's name, and returns the
        // format filled with name, value and bound.
        static std::string assertFail(const std::string& name, std::int64_t value,
                                      const std::string& format, std::int64_t bound);
    };
};

}  // namespace encengine
