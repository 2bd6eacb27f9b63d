/*
 * Checks the conversions between byte arrays and 32- and 64-bit integers in both byte orders:
 * fixed values, round trips, and ranges that run past an array. Signed results follow two's
 * complement, so a set top bit gives a negative value. Reads that would leave the source array
 * throw before any output is stored, so the destination is unchanged. Writes store byte by byte,
 * so a write that overruns keeps the bytes that fit before the error.
 */
#include <gtest/gtest.h>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Pack.h"
#include "tests/common/TestSupport.h"

namespace encengine {
namespace {

using test::hex;

TEST(Pack, KnownValues) {
    // Read big-endian, 0x80...01 sets the sign bit, giving -2^63 + 1.
    EXPECT_EQ(Pack::bigEndianToLong(hex("8000000000000001"), 0), -9223372036854775807LL);
    EXPECT_EQ(Pack::littleEndianToInt(hex("ffffff7f"), 0), 2147483647);
    // Offset 1 skips the leading 00; 0xff010203 is negative as an int32.
    EXPECT_EQ(Pack::bigEndianToInt(hex("00ff01020300"), 1), static_cast<std::int32_t>(0xff010203));
    EXPECT_EQ(Pack::littleEndianToLong(hex("0102030405060708"), 0), 0x0807060504030201LL);
    EXPECT_EQ(Pack::intToBigEndian(0x01020304), hex("01020304"));
    EXPECT_EQ(Pack::intToLittleEndian(0x01020304), hex("04030201"));
    EXPECT_EQ(Pack::longToBigEndian(0x0102030405060708LL), hex("0102030405060708"));
    EXPECT_EQ(Pack::longToLittleEndian(0x0102030405060708LL), hex("0807060504030201"));
    EXPECT_EQ(Pack::intToBigEndian(IntArray{1, -1}), hex("00000001ffffffff"));
    EXPECT_EQ(Pack::longToLittleEndian(LongArray{1}), hex("0100000000000000"));
}

TEST(Pack, RoundTrips) {
    const ByteArray bytes = hex("00112233445566778899aabbccddeeff");
    IntArray ints(4);
    Pack::bigEndianToInt(bytes, 0, ints);
    EXPECT_EQ(Pack::intToBigEndian(ints), bytes);
    Pack::littleEndianToInt(bytes, 0, ints);
    EXPECT_EQ(Pack::intToLittleEndian(ints), bytes);
    LongArray longs(2);
    Pack::bigEndianToLong(bytes, 0, longs);
    EXPECT_EQ(Pack::longToBigEndian(longs), bytes);
    Pack::littleEndianToLong(bytes, 0, longs);
    EXPECT_EQ(Pack::longToLittleEndian(longs), bytes);

    IntArray some(5, -1);
    // Reads 3 ints from byte 4 into slots 1 to 3, leaving slots 0 and 4 at -1. Bytes 44 55 66 77
    // read little-endian give 0x77665544.
    Pack::littleEndianToInt(bytes, 4, some, 1, 3);
    EXPECT_EQ(some, (IntArray{-1, 0x77665544, static_cast<std::int32_t>(0xbbaa9988),
                              static_cast<std::int32_t>(0xffeeddcc), -1}));
}

TEST(Pack, ReadsOutsideTheArrayFailWithoutEffect) {
    const ByteArray three(3);
    EXPECT_THROW(Pack::bigEndianToInt(three, 0), IndexError);
    EXPECT_THROW(Pack::littleEndianToLong(ByteArray(8), 1), IndexError);
    EXPECT_THROW(Pack::bigEndianToInt(three, -1), IndexError);
    IntArray ns{5, 5};
    // Two ints need 8 bytes but only 7 exist, and ns keeps both of its 5s.
    EXPECT_THROW(Pack::littleEndianToInt(ByteArray(7), 0, ns), IndexError);
    EXPECT_EQ(ns, (IntArray{5, 5}));
}

TEST(Pack, PartialWritesKeepTheBytesThatFit) {
    ByteArray two(2);
    EXPECT_THROW(Pack::intToBigEndian(0x01020304, two, 0), IndexError);
    // Big-endian stores the most significant byte first, so 01 02 were written before the third
    // byte failed.
    EXPECT_EQ(two, hex("0102"));
    ByteArray four(4);
    EXPECT_THROW(Pack::longToLittleEndian(0x0102030405060708LL, four, 1), IndexError);
    // Byte 0 stays 0, and 08 07 06 fill bytes 1 to 3 before the fourth byte overruns.
    EXPECT_EQ(four, hex("00080706"));
    EXPECT_THROW(Pack::intToLittleEndian(1, four, -1), IndexError);
    // A negative offset fails before anything is written.
    EXPECT_EQ(four, hex("00080706"));
}

}  // namespace
}  // namespace encengine
