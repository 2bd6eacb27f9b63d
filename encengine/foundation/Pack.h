// Big- and little-endian conversion between bytes and 32- and 64-bit words.
//
// The checked forms follow the engine's array rules: a read needs all its bytes inside the array
// (else IndexError, with no effect); a write stores byte by byte and raises IndexError at the
// first byte outside the array, keeping the bytes before it. The load/store forms at the end are
// unchecked, for inner loops whose range was checked once where the operation starts.
#pragma once

#include <bit>
#include <cstring>

#include "encengine/foundation/Types.h"

namespace encengine {

class Pack {
public:
    // Deleted so that Pack is used only through its static members.
    Pack() = delete;

    // --- big-endian ---------------------------------------------------------------------------

    static std::int32_t bigEndianToInt(const ByteArray& bs, int off) {
        checkRange(bs, off, 4);
        // The cast to int32 keeps the bit pattern: bytes 80 00 00 00 give -2147483648.
        return static_cast<std::int32_t>(loadBE32(bs.data() + off));
    }
    static void bigEndianToInt(const ByteArray& bs, int off, IntArray& ns) {
        // One range check covers all ns.size() words, with the product formed in 64 bits.
        checkRange(bs, off, 4 * static_cast<std::int64_t>(ns.size()));
        for (std::size_t i = 0; i < ns.size(); ++i) {
            ns[i] = static_cast<std::int32_t>(loadBE32(bs.data() + off + 4 * i));
        }
    }
    // 0x01020304 gives 01 02 03 04; the new array is exactly 4 bytes, so the unchecked store fits.
    static ByteArray intToBigEndian(std::int32_t n) {
        ByteArray bs(4);
        storeBE32(static_cast<std::uint32_t>(n), bs.data());
        return bs;
    }
    static void intToBigEndian(std::int32_t n, ByteArray& bs, int off) {
        // Widened through uint32, so n = -1 becomes 0xFFFFFFFF and is written as FF FF FF FF.
        writeBytes(static_cast<std::uint64_t>(static_cast<std::uint32_t>(n)), 4, true, bs, off);
    }
    static ByteArray intToBigEndian(const IntArray& ns) {
        ByteArray bs(4 * ns.size());
        intToBigEndian(ns, bs, 0);
        return bs;
    }
    // There is no range check up front: each word is written separately, so with too short an
    // array the earlier words are stored before IndexError.
    static void intToBigEndian(const IntArray& ns, ByteArray& bs, int off) {
        for (std::size_t i = 0; i < ns.size(); ++i)
            intToBigEndian(ns[i], bs, off + 4 * static_cast<int>(i));
    }

    static std::int64_t bigEndianToLong(const ByteArray& bs, int off) {
        checkRange(bs, off, 8);
        // Reads 8 bytes as a signed 64-bit value: 80 followed by seven 00 bytes gives the minimum
        // int64.
        return static_cast<std::int64_t>(loadBE64(bs.data() + off));
    }
    static void bigEndianToLong(const ByteArray& bs, int off, LongArray& ns) {
        checkRange(bs, off, 8 * static_cast<std::int64_t>(ns.size()));
        for (std::size_t i = 0; i < ns.size(); ++i) {
            ns[i] = static_cast<std::int64_t>(loadBE64(bs.data() + off + 8 * i));
        }
    }
    static ByteArray longToBigEndian(std::int64_t n) {
        ByteArray bs(8);
        storeBE64(static_cast<std::uint64_t>(n), bs.data());
        return bs;
    }
    static void longToBigEndian(std::int64_t n, ByteArray& bs, int off) {
        writeBytes(static_cast<std::uint64_t>(n), 8, true, bs, off);
    }
    static ByteArray longToBigEndian(const LongArray& ns) {
        // The array is sized at 8 bytes per word, so an empty input gives an empty array.
        ByteArray bs(8 * ns.size());
        longToBigEndian(ns, bs, 0);
        return bs;
    }
    static void longToBigEndian(const LongArray& ns, ByteArray& bs, int off) {
        for (std::size_t i = 0; i < ns.size(); ++i)
            longToBigEndian(ns[i], bs, off + 8 * static_cast<int>(i));
    }

    // --- little-endian ------------------------------------------------------------------------

    static std::int32_t littleEndianToInt(const ByteArray& bs, int off) {
        checkRange(bs, off, 4);
        // Example: bytes 01 02 03 04 read as 0x04030201.
        return static_cast<std::int32_t>(loadLE32(bs.data() + off));
    }
    static void littleEndianToInt(const ByteArray& bs, int off, IntArray& ns) {
        littleEndianToInt(bs, off, ns, 0, static_cast<int>(ns.size()));
    }
    static void littleEndianToInt(const ByteArray& bs, int bOff, IntArray& ns, int nOff,
                                  int count) {
        // Both ranges are checked before any word is stored, so a failure leaves ns unchanged.
        checkRange(ns, nOff, count);
        checkRange(bs, bOff, 4 * static_cast<std::int64_t>(count));
        for (int i = 0; i < count; ++i) {
            ns[static_cast<std::size_t>(nOff + i)] =
                static_cast<std::int32_t>(loadLE32(bs.data() + bOff + 4 * i));
        }
    }
    // 0x01020304 in little-endian order gives 04 03 02 01.
    static ByteArray intToLittleEndian(std::int32_t n) {
        ByteArray bs(4);
        storeLE32(static_cast<std::uint32_t>(n), bs.data());
        return bs;
    }
    static void intToLittleEndian(std::int32_t n, ByteArray& bs, int off) {
        writeBytes(static_cast<std::uint64_t>(static_cast<std::uint32_t>(n)), 4, false, bs, off);
    }
    static ByteArray intToLittleEndian(const IntArray& ns) {
        ByteArray bs(4 * ns.size());
        intToLittleEndian(ns, bs, 0);
        return bs;
    }
    // As with the big-endian form, the words before a failing one stay written.
    static void intToLittleEndian(const IntArray& ns, ByteArray& bs, int off) {
        for (std::size_t i = 0; i < ns.size(); ++i)
            intToLittleEndian(ns[i], bs, off + 4 * static_cast<int>(i));
    }

    static std::int64_t littleEndianToLong(const ByteArray& bs, int off) {
        checkRange(bs, off, 8);
        return static_cast<std::int64_t>(loadLE64(bs.data() + off));
    }
    static void littleEndianToLong(const ByteArray& bs, int off, LongArray& ns) {
        checkRange(bs, off, 8 * static_cast<std::int64_t>(ns.size()));
        for (std::size_t i = 0; i < ns.size(); ++i) {
            ns[i] = static_cast<std::int64_t>(loadLE64(bs.data() + off + 8 * i));
        }
    }
    static ByteArray longToLittleEndian(std::int64_t n) {
        ByteArray bs(8);
        storeLE64(static_cast<std::uint64_t>(n), bs.data());
        return bs;
    }
    static void longToLittleEndian(std::int64_t n, ByteArray& bs, int off) {
        writeBytes(static_cast<std::uint64_t>(n), 8, false, bs, off);
    }
    static ByteArray longToLittleEndian(const LongArray& ns) {
        ByteArray bs(8 * ns.size());
        longToLittleEndian(ns, bs, 0);
        return bs;
    }
    // Word i lands at bs[off + 8 * i]: with off 4, word 1 occupies bytes 12 to 19.
    static void longToLittleEndian(const LongArray& ns, ByteArray& bs, int off) {
        for (std::size_t i = 0; i < ns.size(); ++i)
            longToLittleEndian(ns[i], bs, off + 8 * static_cast<int>(i));
    }

    // --- unchecked loads and stores -----------------------------------------------------------

    static std::uint32_t loadBE32(const void* p) noexcept {
        // The memcpy-based load accepts any alignment of p, which must point to at least 4
        // readable bytes.
        return fromBig(load<std::uint32_t>(p));
    }
    static std::uint64_t loadBE64(const void* p) noexcept {
        return fromBig(load<std::uint64_t>(p));
    }
    static std::uint32_t loadLE32(const void* p) noexcept {
        return fromLittle(load<std::uint32_t>(p));
    }
    static std::uint64_t loadLE64(const void* p) noexcept {
        return fromLittle(load<std::uint64_t>(p));
    }
    // Stores convert to the target byte order first, then copy the bytes out:
    // storeBE32(0x01020304) writes 01 02 03 04.
    static void storeBE32(std::uint32_t v, void* p) noexcept { store(fromBig(v), p); }
    // 0x0102030405060708 becomes 01 02 03 04 05 06 07 08 in big-endian order.
    static void storeBE64(std::uint64_t v, void* p) noexcept { store(fromBig(v), p); }
    static void storeLE32(std::uint32_t v, void* p) noexcept { store(fromLittle(v), p); }
    static void storeLE64(std::uint64_t v, void* p) noexcept { store(fromLittle(v), p); }

private:
    // memcpy rather than a pointer cast avoids alignment and strict-aliasing problems at arbitrary
    // array offsets.
    template <typename T>
    static T load(const void* p) noexcept {
        T v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    template <typename T>
    static void store(T v, void* p) noexcept {
        // p must have room for sizeof(T) bytes; nothing checks that here.
        std::memcpy(p, &v, sizeof v);
    }
    // Byte swaps are their own inverse, so one function converts in both directions.
    template <typename T>
    static T fromBig(T v) noexcept {
        // if constexpr has no else branch here: on a big-endian host the early return ends the
        // function, and the byteswap line is compiled but not reached.
        if constexpr (std::endian::native == std::endian::big) return v;
        return byteswap(v);
    }
    template <typename T>
    static T fromLittle(T v) noexcept {
        // On a little-endian host this is a no-op, so the LE loads and stores become plain copies.
        if constexpr (std::endian::native == std::endian::little) return v;
        return byteswap(v);
    }
    // __builtin_bswap32 and __builtin_bswap64 are GCC and Clang builtins, so this code needs one
    // of those compilers.
    static std::uint32_t byteswap(std::uint32_t v) noexcept { return __builtin_bswap32(v); }
    static std::uint64_t byteswap(std::uint64_t v) noexcept { return __builtin_bswap64(v); }

    // Stores `width` bytes of v; when the array ends early, the bytes that fit are written and
    // IndexError is raised at the first one that does not.
    static void writeBytes(std::uint64_t v, int width, bool bigEndian, ByteArray& bs, int off);
};

}  // namespace encengine
