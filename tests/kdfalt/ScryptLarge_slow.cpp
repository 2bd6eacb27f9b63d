// The 1 GiB RFC 7914 vector, through both implementations.
#include <gtest/gtest.h>

#include "encengine/kdfalt/SCrypt.h"
#include "encengine/kdfalt/SCryptX.h"
#include "tests/common/TestSupport.h"

namespace encengine {
namespace {

TEST(ScryptLarge, Rfc7914GibibyteVector) {
    // Each large record goes through both SCrypt::generate and SCryptX::scryptJ with the same
    // arguments.
    for (const auto& v : test::readVectorFile("scrypt/rfc7914-large.vec")) {
        // P and S are taken as text bytes, not as hex.
        const ByteArray P = test::bytesOf(v.text("P"));
        const ByteArray S = test::bytesOf(v.text("S"));
        const auto N = static_cast<int>(v.number("N"));
        const auto r = static_cast<int>(v.number("r"));
        const auto p = static_cast<int>(v.number("p"));
        const std::string expected = v.text("output");
        // dkLen is half the hex length, two digits per byte.
        const auto dkLen = static_cast<int>(expected.size() / 2);
        EXPECT_EQ(test::toHex(SCrypt::generate(P, S, N, r, p, dkLen)), expected);
        EXPECT_EQ(test::toHex(SCryptX::scryptJ(P, S, N, r, p, dkLen)), expected);
    }
}

}  // namespace
}  // namespace encengine
