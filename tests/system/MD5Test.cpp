/*
 * Checks the MD5 class against test vectors read from a file. Each text is hashed once as a whole,
 * then again fed in pieces of 1, 7 and 64 bytes. The tests also check that reset() and digest()
 * both clear earlier input.
 */
#include <gtest/gtest.h>

#include "system/MD5.h"
#include "tests/common/TestSupport.h"

namespace encengine {
namespace {

using ::platform::MD5;

std::string toHex(const MD5::Digest& d) {
    return test::toHex(ByteArray(d.begin(), d.end()));
}

TEST(MD5, PublishedVectorsInOneAndInManyUpdates) {
    for (const auto& r : test::readVectorFile("md5/rfc1321.vec")) {
        SCOPED_TRACE("line " + std::to_string(r.line));
        const std::string piece = r.text("text");
        // A vector may give a piece and a repeat count, so a long input stays short in the file.
        const long long repeat = r.has("repeat") ? r.number("repeat") : 1;
        std::string whole;
        for (long long i = 0; i < repeat; ++i)
            whole += piece;
        EXPECT_EQ(toHex(MD5::digest(whole.data(), whole.size())), r.text("md5"));
        // Updates of 1, 7 and 64 bytes cross the block boundaries at every offset.
        for (std::size_t step : {1u, 7u, 64u}) {
            MD5 md5;
            for (std::size_t at = 0; at < whole.size(); at += step) {
                // The min keeps the last piece inside the string: a 10-byte input at step 7 is fed
                // as 7 bytes, then 3.
                md5.update(whole.data() + at, std::min(step, whole.size() - at));
            }
            EXPECT_EQ(toHex(md5.digest()), r.text("md5")) << step;
            // digest() resets.
            EXPECT_EQ(toHex(md5.digest()), "d41d8cd98f00b204e9800998ecf8427e");
        }
    }
}

TEST(MD5, ResetDropsWhatCameBefore) {
    MD5 md5;
    md5.update("message digest", 14);
    md5.reset();
    md5.update("abc", 3);
    // The expected value is the digest of "abc" alone, so none of the 14 bytes before reset()
    // survive.
    EXPECT_EQ(toHex(md5.digest()), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
}  // namespace encengine
