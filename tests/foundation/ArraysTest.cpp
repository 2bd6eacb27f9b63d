/*
 * Unit tests for the Arrays helpers: plain and constant-time equality, hash codes, copying and
 * cloning, joining, filling, contains, and the iterator. Null arrays are passed as null pointers,
 * and the expected hash values are worked out by hand in the comments beside them.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "encengine/foundation/Arrays.h"

namespace encengine {
namespace {

TEST(Arrays, Equality) {
    const ByteArray empty;
    EXPECT_TRUE(Arrays::areEqual(empty, ByteArray{}));
    // A null array and an empty array are unequal, while two nulls are equal.
    EXPECT_FALSE(Arrays::areEqual<std::int8_t>(nullptr, &empty));
    EXPECT_TRUE(Arrays::areEqual<std::int8_t>(nullptr, nullptr));
    EXPECT_FALSE(Arrays::areEqual(IntArray{1, 2}, IntArray{1, 3}));

    const ByteArray a{1, 2, 3}, b{1, 2, 4};
    EXPECT_TRUE(Arrays::constantTimeAreEqual(a, ByteArray{1, 2, 3}));
    EXPECT_FALSE(Arrays::constantTimeAreEqual(a, b));
    // Arrays of different lengths compare unequal rather than raising.
    EXPECT_FALSE(Arrays::constantTimeAreEqual(a, ByteArray{1, 2}));
    EXPECT_TRUE(Arrays::constantTimeAreEqual(static_cast<const ByteArray*>(nullptr), nullptr));
    EXPECT_FALSE(Arrays::constantTimeAreEqual(&a, nullptr));
}

TEST(Arrays, HashCode) {
    EXPECT_EQ(Arrays::hashCode(static_cast<const ByteArray*>(nullptr)), 0);
    // The hash starts at length + 1, so an empty array gives 1, and {1} gives 2 * 257 ^ 1 = 515.
    EXPECT_EQ(Arrays::hashCode(ByteArray{}), 1);
    EXPECT_EQ(Arrays::hashCode(ByteArray{1}), 515);
    // Bytes are sign-extended: (2 * 257) ^ -1.
    EXPECT_EQ(Arrays::hashCode(ByteArray{-1}), 514 ^ -1);
    // Shorts contribute their low 8 bits only.
    EXPECT_EQ(Arrays::hashCode(ShortArray{0x0101}), Arrays::hashCode(ShortArray{1}));
    // A char16_t of 0xFFFF is not sign-extended, unlike the byte -1.
    EXPECT_EQ(Arrays::hashCode(std::u16string(u"\xFFFF")), (2 * 257) ^ 0xFFFF);
    // A long contributes its low half, then its high half.
    const std::uint32_t h = ((2u * 257u) ^ 5u) * 257u ^ 7u;
    // Starting from 2, the low half gives 2 * 257 ^ 5 = 519, and the high half then gives 519 *
    // 257 = 133383 ^ 7 = 133376.
    EXPECT_EQ(Arrays::hashCode(LongArray{(std::int64_t{7} << 32) | 5}),
              static_cast<std::int32_t>(h));
    // The range form hashes only its elements, starting from len + 1.
    EXPECT_EQ(Arrays::hashCode(ByteArray{9, 1, 9}, 1, 1), 515);
    EXPECT_EQ(Arrays::hashCode(IntArray{1}), 515);
    // Offset 1 plus length 2 runs past the end of the two-element array.
    EXPECT_THROW(Arrays::hashCode(ByteArray{1, 2}, 1, 2), IndexError);
    // Nested arrays: h = h * 257 + inner hash.
    EXPECT_EQ(Arrays::hashCode(std::vector<IntArray>{{1}, {}}), 515 * 257 + 1);
}

TEST(Arrays, CopyAndClone) {
    const ByteArray data{1, 2, 3};
    // copyOf pads with zeros or truncates to the requested length.
    EXPECT_EQ(Arrays::copyOf(data, 5), (ByteArray{1, 2, 3, 0, 0}));
    EXPECT_EQ(Arrays::copyOf(data, 2), (ByteArray{1, 2}));
    EXPECT_THROW(Arrays::copyOf(data, -1), NegativeArraySizeError);

    EXPECT_EQ(Arrays::copyOfRange(data, 2, 2), ByteArray{});
    // The end of the range may lie past the array, and the missing positions come back as zeros. A
    // start equal to the length is allowed, as the next line shows with {0}.
    EXPECT_EQ(Arrays::copyOfRange(data, 1, 5), (ByteArray{2, 3, 0, 0}));
    EXPECT_EQ(Arrays::copyOfRange(data, 3, 4), (ByteArray{0}));
    try {
        // A start greater than the end raises InvalidArgumentError with the message "from > to".
        Arrays::copyOfRange(data, 5, 3);
        FAIL();
    } catch (const InvalidArgumentError& e) {
        EXPECT_EQ(e.getMessage(), "5 > 3");
    }
    // A start past the length is an IndexError even though the end is not before the start.
    EXPECT_THROW(Arrays::copyOfRange(data, 4, 6), IndexError);
    EXPECT_THROW(Arrays::copyOfRange(data, -1, 2), IndexError);

    EXPECT_FALSE(Arrays::clone(static_cast<const ByteArray*>(nullptr)).has_value());
}

// Ranges whose width does not fit in an int: the errors of a start below 0 or of to < from.
TEST(Arrays, CopyOfRangeBeyondIntArithmetic) {
    constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    const ByteArray data{1, 2, 3};
    // Here to - from overflows int, yet the negative start must still give IndexError.
    EXPECT_THROW(Arrays::copyOfRange(data, lo, 1), IndexError);
    EXPECT_THROW(Arrays::copyOfRange(data, lo, hi), IndexError);
    EXPECT_THROW(Arrays::copyOfRange(IntArray{1}, -1, hi), IndexError);
    try {
        // This range is both reversed and out of bounds, and the expected InvalidArgumentError
        // shows the order check wins. The message prints both ints in full.
        Arrays::copyOfRange(data, hi, lo);
        FAIL();
    } catch (const InvalidArgumentError& e) {
        EXPECT_EQ(e.getMessage(), "2147483647 > -2147483648");
    }
}

// The existing array is filled and returned only when it has data's length; otherwise it stays
// as it was and a new copy comes back.
TEST(Arrays, CloneIntoExisting) {
    const ByteArray data{1, 2, 3};
    const auto sameLength = std::make_shared<ByteArray>(ByteArray{9, 9, 9});
    // When the lengths match, the same pointer comes back with data's contents.
    EXPECT_EQ(Arrays::clone(data, sameLength), sameLength);
    EXPECT_EQ(*sameLength, data);

    const auto otherLength = std::make_shared<ByteArray>(ByteArray{9, 9});
    const auto cloned = Arrays::clone(data, otherLength);
    ASSERT_NE(cloned, nullptr);
    EXPECT_NE(cloned, otherLength);
    EXPECT_EQ(*cloned, data);
    EXPECT_EQ(*otherLength, (ByteArray{9, 9}));

    // A null existing array gets a fresh copy.
    const auto fresh = Arrays::clone(data, std::shared_ptr<ByteArray>());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(*fresh, data);
    // Null data returns null and leaves the existing array as it was.
    EXPECT_EQ(Arrays::clone<std::int8_t>(nullptr, sameLength), nullptr);
    EXPECT_EQ(*sameLength, data);

    const auto longs = std::make_shared<LongArray>(LongArray{5});
    // An existing array of length 1 against data of length 2 gets a new copy and is itself left
    // unchanged.
    EXPECT_EQ(*Arrays::clone(LongArray{7, 8}, longs), (LongArray{7, 8}));
    EXPECT_EQ(*longs, LongArray{5});
}

TEST(Arrays, Joining) {
    const ByteArray a{1}, b{2, 3}, c{4};
    const auto bOnly = Arrays::concatenate<std::int8_t>(nullptr, &b);
    ASSERT_TRUE(bOnly.has_value());
    EXPECT_EQ(*bOnly, b);
    // Even with one side null, the result is a separate copy and not the same storage.
    EXPECT_NE(bOnly->data(), b.data());
    // Two nulls give an empty optional.
    EXPECT_FALSE(Arrays::concatenate<std::int8_t>(nullptr, static_cast<const ByteArray*>(nullptr)));
    // A null array in the middle is skipped.
    EXPECT_EQ(*Arrays::concatenate<std::int8_t>(&a, static_cast<const ByteArray*>(nullptr), &c),
              Arrays::concatenate(a, c));
    EXPECT_EQ(Arrays::concatenate(a, b, c, a), (ByteArray{1, 2, 3, 4, 1}));

    EXPECT_EQ(Arrays::append(b, std::int8_t{9}), (ByteArray{2, 3, 9}));
    EXPECT_EQ(Arrays::prepend(b, std::int8_t{9}), (ByteArray{9, 2, 3}));
    // Appending to a null array gives a one-element array.
    EXPECT_EQ(Arrays::append<std::int8_t>(nullptr, 9), (ByteArray{9}));
    EXPECT_EQ(Arrays::reverse(IntArray{1, 2, 3}), (IntArray{3, 2, 1}));
}

TEST(Arrays, FillAndContains) {
    ByteArray key(5, 7);
    Arrays::fill(key, std::int8_t{0});
    EXPECT_EQ(key, ByteArray(5, 0));
    EXPECT_TRUE(Arrays::contains(IntArray{1, 2}, 2));
    EXPECT_FALSE(Arrays::contains(ShortArray{1, 2}, std::int16_t{3}));
}

TEST(Arrays, Iterator) {
    Arrays::Iterator<std::string> it(
        std::make_shared<std::vector<std::string>>(std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(it.next(), "x");
    EXPECT_TRUE(it.hasNext());
    EXPECT_EQ(it.next(), "y");
    EXPECT_FALSE(it.hasNext());
    try {
        it.next();
        FAIL();
    } catch (const NoSuchElementError& e) {
        // The message carries 2, which equals the array's length here.
        EXPECT_EQ(e.getMessage(), "Out of elements: 2");
    }
    try {
        // remove is tried on the exhausted iterator, and a raised UnsupportedOperationError must
        // carry this message.
        it.remove();
    } catch (const UnsupportedOperationError& e) {
        EXPECT_EQ(e.getMessage(), "Cannot remove element from an Array.");
    }
}

}  // namespace
}  // namespace encengine
