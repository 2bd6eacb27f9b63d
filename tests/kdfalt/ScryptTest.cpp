/*
 * Tests the argument checks, accepted bounds and results of the two scrypt implementations, SCrypt
 * and SCryptX. Checks are driven from case tables, each expecting one exception type and exact
 * message. This pins the order in which each implementation tests its arguments, because a call
 * with several bad values reports only the first. Results are compared with the libscrypt peer and
 * with vector files, including costs that are no power of two.
 */
#include <gtest/gtest.h>

#include "encengine/foundation/Exceptions.h"
#include "encengine/kdfalt/SCrypt.h"
#include "encengine/kdfalt/SCryptX.h"
#include "tests/common/Expect.h"
#include "tests/common/TestSupport.h"
#include "tests/kdfalt/Peers.h"

namespace encengine {
namespace {

using test::bytesOf;
using test::toHex;

// The scrypt arguments in call order: cost, block size, parallelisation and output length.
struct Params {
    int N;
    int r;
    int p;
    int dkLen;
};

TEST(SCrypt, GenerateChecksInOrder) {
    const ByteArray P = bytesOf("pw");
    const ByteArray S = bytesOf("salt");
    // P is checked before S, and both before any number.
    EXPECT_TRUE(test::raises<InvalidArgumentError>(
        [&] { SCrypt::generate(nullptr, nullptr, 0, 0, 0, 0); }, "Passphrase P must be provided."));
    EXPECT_TRUE(test::raises<InvalidArgumentError>(
        [&] { SCrypt::generate(&P, nullptr, 0, 0, 0, 0); }, "Salt S must be provided."));
    struct Case {
        Params params;
        std::string message;
    };
    // N is checked first, so {1, 0, 0, 0} fails on N although r, p and dkLen are also bad. The
    // upper bound on N shows up with r = 1, where 65536 is refused. The bound on p is 2147483647 /
    // (1024 r), so r = 8 gives 262143 and r = 1 gives 2097151. dkLen is checked last.
    const std::vector<Case> cases = {
        {{1, 0, 0, 0}, "Cost parameter N must be > 1."},
        {{-16, 8, 1, 64}, "Cost parameter N must be > 1."},
        {{65536, 1, 0, 0}, "Cost parameter N must be > 1 and < 65536."},
        {{16, 0, 0, 0}, "Block size r must be >= 1."},
        {{16, -8, 1, 64}, "Block size r must be >= 1."},
        {{16, 8, 0, 0},
         "Parallelisation parameter p must be >= 1 and <= 262143 (based on block size r of 8)"},
        {{16, 1, 2097152, 64},
         "Parallelisation parameter p must be >= 1 and <= 2097151 (based on block size r of 1)"},
        // Block sizes whose bound 2147483647 / (1024 r) is 0; 1024 r would overflow 32 bits.
        {{16, 2097152, 1, 64},
         "Parallelisation parameter p must be >= 1 and <= 0 (based on block size r of 2097152)"},
        {{16, 4194304, 1, 64},
         "Parallelisation parameter p must be >= 1 and <= 0 (based on block size r of 4194304)"},
        {{16, 1, 1, 0}, "Generated key length dkLen must be >= 1."},
        {{16, 1, 1, -1}, "Generated key length dkLen must be >= 1."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_TRUE(test::raises<InvalidArgumentError>(
            [&] { SCrypt::generate(P, S, c.params.N, c.params.r, c.params.p, c.params.dkLen); },
            c.message));
    }
}

// Each accepted edge must match libscrypt, not merely avoid throwing: r = 1 takes N = 32768 and r
// = 2 takes N = 65536.
TEST(SCrypt, AcceptedCostBounds) {
    const ByteArray P = bytesOf("pw");
    const ByteArray S = bytesOf("salt");
    // The smallest block size takes N up to 32768, larger ones go further.
    EXPECT_EQ(toHex(SCrypt::generate(P, S, 32768, 1, 1, 16)),
              toHex(test::libscrypt(P, S, 32768, 1, 1, 16)));
    EXPECT_EQ(toHex(SCrypt::generate(P, S, 65536, 2, 1, 16)),
              toHex(test::libscrypt(P, S, 65536, 2, 1, 16)));
}

TEST(SCrypt, WorkingMemoryBeyondTheMachineIsRefused) {
    // 2^30 blocks of 1 KiB (r = 8).
    EXPECT_TRUE(test::raises<InvalidArgumentError>(
        [] { SCrypt::generate(bytesOf("pw"), bytesOf("s"), 1 << 30, 8, 1, 32); },
        "scrypt working memory of 1099511629824 bytes cannot be allocated"));
    // MFcrypt, called directly, still rejects r = 0 with the same message as generate.
    EXPECT_TRUE(test::raises<InvalidArgumentError>(
        [] { SCrypt::MFcrypt(bytesOf("pw"), bytesOf("s"), 16, 0, 1, 32); },
        "Block size r must be >= 1."));
    // A negative N surfaces as NegativeArraySizeError.
    EXPECT_THROW(SCrypt::MFcrypt(bytesOf("pw"), bytesOf("s"), -1, 1, 1, 32),
                 NegativeArraySizeError);
}

TEST(SCrypt, Pbkdf2OutputsBeyondTheGeneratorAreRefusedUpFront) {
    // 2^28 bytes are 2^31 bits, one more than the generator counts.
    const std::string message = "PBKDF2 output of 268435456 bytes exceeds 268435455 bytes";
    // Both implementations give the same message for a 2^28-byte output.
    EXPECT_TRUE(test::raises<InvalidArgumentError>(
        [] { SCrypt::generate(bytesOf("pw"), bytesOf("s"), 1 << 20, 8, 1, 1 << 28); }, message));
    // For scryptJ the same limit is also hit through p, because B is 262144 * 128 * 8 = 2^28
    // bytes.
    EXPECT_TRUE(test::raises<InvalidArgumentError>(
        [] { SCryptX::scryptJ(bytesOf("pw"), bytesOf("s"), 1 << 20, 8, 1, 1 << 28); }, message));
    // B of p * 128 * r bytes.
    EXPECT_TRUE(test::raises<InvalidArgumentError>(
        [] { SCryptX::scryptJ(bytesOf("pw"), bytesOf("s"), 2, 8, 262144, 32); }, message));
}

TEST(SCryptX, ChecksInOrder) {
    const ByteArray P = bytesOf("pw");
    const ByteArray S = bytesOf("salt");
    struct Case {
        Params params;
        std::string message;
        bool arithmetic;
    };
    // The table fixes the order: N a power of two above 1, then a division by r, then N too large
    // for r, then a division by p, then r too large for p. A zero r or p raises ArithmeticError "/
    // by zero", while a negative one fails the size checks.
    const std::vector<Case> cases = {
        {{1, 0, 0, -1}, "N must be a power of 2 greater than 1", false},
        {{6, 1, 1, 32}, "N must be a power of 2 greater than 1", false},
        {{-8, 1, 1, 32}, "N must be a power of 2 greater than 1", false},
        {{16, 0, 0, -1}, "/ by zero", true},
        {{16777216, 1, 1, 32}, "Parameter N is too large", false},
        {{4, 4194304, 1, 32}, "Parameter N is too large", false},
        {{2, -1, 1, 32}, "Parameter N is too large", false},
        {{16, 1, 0, -1}, "/ by zero", true},
        {{2, 4194304, 4, 32}, "Parameter r is too large", false},
        {{16, 1, -1, 32}, "Parameter r is too large", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const auto call = [&] {
            SCryptX::scryptJ(P, S, c.params.N, c.params.r, c.params.p, c.params.dkLen);
        };
        EXPECT_TRUE(c.arithmetic ? test::raises<ArithmeticError>(call, c.message)
                                 : test::raises<InvalidArgumentError>(call, c.message));
    }
    // dkLen of -1 passes every table check and fails as a negative array size; 0 returns an empty
    // key.
    EXPECT_THROW(SCryptX::scryptJ(P, S, 16, 1, 1, -1), NegativeArraySizeError);
    EXPECT_TRUE(SCryptX::scryptJ(P, S, 16, 1, 1, 0).empty());
}

TEST(SCrypt, CostThatIsNoPowerOfTwo) {
    // Only SCrypt::generate runs here, since scryptJ refuses any N that is not a power of two.
    for (const auto& v : test::readVectorFile("scrypt/non-power-of-two.vec")) {
        SCOPED_TRACE("N = " + v.text("N"));
        const ByteArray out = SCrypt::generate(
            bytesOf(v.text("P")), bytesOf(v.text("S")), static_cast<int>(v.number("N")),
            static_cast<int>(v.number("r")), static_cast<int>(v.number("p")),
            static_cast<int>(v.text("output").size() / 2));
        EXPECT_EQ(toHex(out), v.text("output"));
    }
}

TEST(ScryptDifferential, BothAgreeWithHashlibAndLibscrypt) {
    // Random parameter sets are checked against both implementations and libscrypt, whose unsigned
    // argument types need the casts.
    for (const auto& v : test::readVectorFile("scrypt/hashlib-random.vec")) {
        SCOPED_TRACE("record at line " + std::to_string(v.line));
        const ByteArray P = v.bytes("P");
        const ByteArray S = v.bytes("S");
        const auto N = static_cast<int>(v.number("N"));
        const auto r = static_cast<int>(v.number("r"));
        const auto p = static_cast<int>(v.number("p"));
        const std::string expected = v.text("output");
        const auto dkLen = static_cast<int>(expected.size() / 2);
        EXPECT_EQ(toHex(SCrypt::generate(P, S, N, r, p, dkLen)), expected);
        EXPECT_EQ(toHex(SCryptX::scryptJ(P, S, N, r, p, dkLen)), expected);
        EXPECT_EQ(toHex(test::libscrypt(
                      P, S, static_cast<std::uint64_t>(N), static_cast<std::uint32_t>(r),
                      static_cast<std::uint32_t>(p), static_cast<std::size_t>(dkLen))),
                  expected);
    }
}

}  // namespace
}  // namespace encengine
