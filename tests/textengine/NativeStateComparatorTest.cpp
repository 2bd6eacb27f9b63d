/*
 * Tests a comparator that stores a last processed plain/encrypted pair and, through checkChange,
 * reports whether a new pair differs from it. Each call also writes both texts' lengths, as
 * decimal strings, into the first two slots of the output vector. setLastProcessed stores a pair
 * and resetLastProcessed clears it.
 */
#include <gtest/gtest.h>

#include "encengine/foundation/Exceptions.h"
#include "encengine/textengine/NativeStateComparator.h"

namespace encengine {
namespace {

using Lengths = std::vector<std::u16string>;

TEST(NativeStateComparator, TellsWhetherTheTextsChanged) {
    NativeStateComparator comparator;
    // The output needs at least two slots; a one-slot vector makes checkChange throw IndexError,
    // as the second test shows.
    Lengths out(2);
    // Nothing stored: always a change, and the lengths are written all the same.
    EXPECT_TRUE(comparator.checkChange(u"plain", u"cipher!", out));
    EXPECT_EQ(out, (Lengths{u"5", u"7"}));

    comparator.setLastProcessed(u"plain", u"cipher!");
    // An identical pair reports no change, but out is still filled with the lengths.
    EXPECT_FALSE(comparator.checkChange(u"plain", u"cipher!", out));
    struct Case {
        std::u16string plain, encrypted;
        const char16_t* plainLength;
        const char16_t* encryptedLength;
    } changed[] = {
        {u"plaiN", u"cipher!", u"5", u"7"},  // same lengths, other text
        {u"plain", u"cipher?", u"5", u"7"}, {u"plain ", u"cipher!", u"6", u"7"},
        {u"plain", u"cipher", u"5", u"6"},  {u"cipher!", u"plain", u"7", u"5"},  // the pair swapped
    };
    // Any difference in either text counts as a change, including a swapped pair or equal lengths
    // with other content.
    for (const auto& c : changed) {
        EXPECT_TRUE(comparator.checkChange(c.plain, c.encrypted, out));
        EXPECT_EQ(out, (Lengths{c.plainLength, c.encryptedLength}));
    }
    EXPECT_FALSE(comparator.checkChange(u"plain", u"cipher!", out));

    comparator.resetLastProcessed();
    EXPECT_TRUE(comparator.checkChange(u"plain", u"cipher!", out));
}

TEST(NativeStateComparator, LengthsCountUtf16Units) {
    NativeStateComparator comparator;
    // The third slot shows that only the first two entries are overwritten.
    Lengths out{u"", u"", u"kept"};
    comparator.setLastProcessed(u"\U0001F600", u"");
    EXPECT_FALSE(comparator.checkChange(u"\U0001F600", u"", out));
    EXPECT_EQ(out, (Lengths{u"2", u"0", u"kept"}));
    EXPECT_TRUE(comparator.checkChange(u"\U0001F601", u"", out));

    // A text UTF-8 cannot carry still compares, and differs from its neighbours.
    const std::u16string lone = u"a\xD800";
    // A lone surrogate still compares exactly: it equals itself but differs from "a?" and from a
    // different lone surrogate.
    comparator.setLastProcessed(lone, u"x");
    EXPECT_FALSE(comparator.checkChange(lone, u"x", out));
    EXPECT_TRUE(comparator.checkChange(u"a?", u"x", out));
    EXPECT_TRUE(comparator.checkChange(u"a\xD801", u"x", out));

    Lengths tooShort(1);
    EXPECT_THROW(comparator.checkChange(lone, u"x", tooShort), IndexError);
}

}  // namespace
}  // namespace encengine
