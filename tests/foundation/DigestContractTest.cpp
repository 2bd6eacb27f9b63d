// What every digest promises: the same value for every split of the input, a fresh state after
// doFinal and reset, independent copies, and its names and sizes.
#include <gtest/gtest.h>

#include "encengine/foundation/Exceptions.h"
#include "tests/foundation/DigestTestSupport.h"

namespace encengine {
namespace {

using test::finish;
using test::sequence;

// Describes one digest under test: the name it must report, a factory for a fresh instance, its
// output size and its block length in bytes.
struct DigestCase {
    std::string name;
    std::function<std::unique_ptr<ExtendedDigest>()> make;
    int digestSize;
    int byteLength;
};

// The SHA3 and Keccak block lengths are 200 minus twice the digest size; for example, SHA3-256
// gives 200 - 64 = 136. The last three entries are Blake2b instances built directly, since
// makeDigest only makes the default one. All four Blake2b entries report the name "Blake2b".
std::vector<DigestCase> allDigests() {
    auto named = [](const std::string& name, int size, int byteLength) {
        // name is captured by value because the lambda outlives this call, where name is only a
        // reference parameter.
        return DigestCase{name, [name] { return test::makeDigest(name); }, size, byteLength};
    };
    return {
        named("SHA-1", 20, 64),
        named("SHA-224", 28, 64),
        named("SHA-256", 32, 64),
        named("SHA-384", 48, 128),
        named("SHA-512", 64, 128),
        named("SHA3-224", 28, 144),
        named("SHA3-256", 32, 136),
        named("SHA3-384", 48, 104),
        named("SHA3-512", 64, 72),
        named("Keccak-128", 16, 168),
        named("Keccak-224", 28, 144),
        named("Keccak-256", 32, 136),
        named("Keccak-288", 36, 128),
        named("Keccak-384", 48, 104),
        named("Keccak-512", 64, 72),
        named("Blake2b", 64, 128),
        DigestCase{"Blake2b", [] { return std::make_unique<Blake2bDigest>(160); }, 20, 128},
        DigestCase{"Blake2b", [] { return std::make_unique<Blake2bDigest>(sequence(64)); }, 64,
                   128},
        DigestCase{"Blake2b",
                   [] {
                       return std::make_unique<Blake2bDigest>(sequence(5), 33, sequence(16),
                                                              sequence(16));
                   },
                   33, 128},
    };
}

// Members initialise in declaration order, so message must come before expected. expected comes
// from a separate fresh instance, leaving digest untouched.
class DigestContract : public testing::TestWithParam<DigestCase> {
protected:
    std::unique_ptr<ExtendedDigest> digest = GetParam().make();
    // Long enough for several blocks of every digest, with a ragged end.
    const ByteArray message = sequence(1000);
    const ByteArray expected = oneCall(message);

    // A new instance per call keeps the reference value independent of whatever state the
    // fixture's digest is in.
    ByteArray oneCall(const ByteArray& m) {
        auto d = GetParam().make();
        return test::digestOf(*d, m);
    }
};

TEST_P(DigestContract, NameAndSizes) {
    EXPECT_EQ(digest->getAlgorithmName(), GetParam().name);
    EXPECT_EQ(digest->getDigestSize(), GetParam().digestSize);
    EXPECT_EQ(digest->getByteLength(), GetParam().byteLength);
    // expected was sized by a fresh instance's getDigestSize, so this checks the factory's object
    // against the table.
    EXPECT_EQ(static_cast<int>(expected.size()), GetParam().digestSize);
}

// Each finish resets the digest, so the same object is reused for every way of splitting the
// input.
TEST_P(DigestContract, EverySplitGivesTheSameDigest) {
    for (std::int8_t b : message)
        digest->update(b);
    EXPECT_EQ(finish(*digest), expected) << "byte by byte";

    const int rate = digest->getByteLength();
    // The sizes around rate and 2 * rate + 3 meet the block buffer in different places. The last
    // piece is clipped by std::min; pieces of 3, for example, give 333 calls of 3 bytes and one of
    // 1.
    for (int piece : {3, 4, 5, 8, 9, rate - 1, rate, rate + 1, 2 * rate + 3}) {
        for (int off = 0; off < static_cast<int>(message.size()); off += piece) {
            digest->update(message, off, std::min(piece, static_cast<int>(message.size()) - off));
        }
        EXPECT_EQ(finish(*digest), expected) << "pieces of " << piece;
    }
    // A single byte first leaves every later block unaligned.
    digest->update(message[0]);
    digest->update(message, 1, static_cast<int>(message.size()) - 1);
    EXPECT_EQ(finish(*digest), expected) << "one byte, then the rest";
}

TEST_P(DigestContract, DoFinalAndResetStartAfresh) {
    const ByteArray empty = oneCall({});
    digest->update(message, 0, 500);
    EXPECT_EQ(finish(*digest), oneCall(ByteArray(message.begin(), message.begin() + 500)));
    // doFinal resets the digest, so finishing again with no input must give the digest of the
    // empty message.
    EXPECT_EQ(finish(*digest), empty) << "a second doFinal hashes the empty message";

    digest->update(message, 0, 777);
    // reset must drop the 777 bytes fed before it.
    digest->reset();
    digest->update(message, 0, 40);
    EXPECT_EQ(finish(*digest), oneCall(ByteArray(message.begin(), message.begin() + 40)));
}

TEST_P(DigestContract, EmptyAndNegativeLengthsTakeNothing) {
    const ByteArray none;
    digest->update(none, 0, 0);
    // A zero-length update at offset 1000, one past the last byte, must be accepted.
    digest->update(message, 1000, 0);
    // A length of -1 raises IndexError for Blake2b. The others accept it, and the final comparison
    // proves they took nothing.
    if (GetParam().name == "Blake2b") {
        EXPECT_THROW(digest->update(message, 0, -1), IndexError);
    } else {
        digest->update(message, 0, -1);
    }
    digest->update(message, 0, 1000);
    EXPECT_EQ(finish(*digest), expected);
}

TEST_P(DigestContract, RangeOutsideTheInputIsRefusedWholly) {
    digest->update(message, 0, 10);
    // 995 + 6 = 1001 runs one byte past the end, and offset -1 starts before the start. Both must
    // throw and keep the 10 bytes already fed, since the final digest covers exactly the 1000
    // bytes.
    EXPECT_THROW(digest->update(message, 995, 6), IndexError);
    EXPECT_THROW(digest->update(message, -1, 2), IndexError);
    digest->update(message, 10, 990);
    EXPECT_EQ(finish(*digest), expected);
}

TEST_P(DigestContract, CopiesAreIndependent) {
    digest->update(message, 0, 333);
    // Digests that implement Memoable are copied through copy(); the others go through the branch
    // below.
    auto* memo = dynamic_cast<Memoable*>(digest.get());
    if (memo == nullptr) {
        // The Keccak family and BLAKE2b copy through their copy constructors instead.
        std::unique_ptr<Digest> copy;
        if (auto* k = dynamic_cast<SHA3Digest*>(digest.get()))
            copy = std::make_unique<SHA3Digest>(*k);
        else if (auto* k2 = dynamic_cast<KeccakDigest*>(digest.get()))
            copy = std::make_unique<KeccakDigest>(*k2);
        else
            copy = std::make_unique<Blake2bDigest>(dynamic_cast<Blake2bDigest&>(*digest));
        copy->update(message, 333, 667);
        // This byte goes only to the source, and the copy must not see it.
        digest->update(message[0]);
        EXPECT_EQ(finish(*copy), expected);
        return;
    }
    auto copy = memo->copy();
    auto& copyDigest = dynamic_cast<Digest&>(*copy);
    digest->update(message[5]);  // later input to the source does not reach the copy
    copyDigest.update(message, 333, 667);
    EXPECT_EQ(finish(copyDigest), expected);

    // reset(other) takes over the whole running state, again independently.
    auto fresh = GetParam().make();
    // digest is rebuilt to 333 bytes, and memo still points at it, so fresh takes over that state.
    digest->reset();
    digest->update(message, 0, 333);
    dynamic_cast<Memoable&>(*fresh).reset(*memo);
    // The extra byte given to digest after the transfer must not reach fresh.
    digest->update(message[9]);
    fresh->update(message, 333, 667);
    EXPECT_EQ(finish(*fresh), expected);
}

// A test name is the digest name with non-alphanumeric characters turned into '_', plus the index.
// The index keeps the four "Blake2b" entries apart; for example, SHA3-256 at index 7 becomes
// "SHA3_256_7".
INSTANTIATE_TEST_SUITE_P(All, DigestContract, testing::ValuesIn(allDigests()),
                         [](const testing::TestParamInfo<DigestCase>& info) {
                             std::string name;
                             for (char c : info.param.name)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name + "_" + std::to_string(info.index);
                         });

// Holds a label for the failure report, an action that should throw, and the exact message
// expected.
struct ConstructorFailure {
    std::string what;
    std::function<void()> construct;
    std::string message;
};

// The last cases fix the order of the Blake2b checks: the length is checked before the salt, and
// the salt before the key. The message of the first failing check is the one reported.
TEST(DigestConstructors, RefuseUnknownSettingsWithTheirMessages) {
    const std::vector<ConstructorFailure> cases = {
        {"Keccak-160", [] { KeccakDigest d(160); },
         "bitLength must be one of 128, 224, 256, 288, 384, or 512."},
        {"SHA3-288", [] { SHA3Digest d(288); }, "'bitLength' 288 not supported for SHA-3"},
        {"SHA3-0", [] { SHA3Digest d(0); }, "'bitLength' 0 not supported for SHA-3"},
        {"SHA3--256", [] { SHA3Digest d(-256); }, "'bitLength' -256 not supported for SHA-3"},
        {"Blake2b(200)", [] { Blake2bDigest d(200); },
         "Blake2b digest restricted to one of [160, 256, 384, 512]"},
        {"Blake2b(65 key)", [] { Blake2bDigest d(ByteArray(65)); }, "Keys > 64 are not supported"},
        {"Blake2b length 0", [] { Blake2bDigest d(std::nullopt, 0, std::nullopt, std::nullopt); },
         "Invalid digest length (required: 1 - 64)"},
        {"Blake2b length 65", [] { Blake2bDigest d(std::nullopt, 65, std::nullopt, std::nullopt); },
         "Invalid digest length (required: 1 - 64)"},
        {"Blake2b salt 15", [] { Blake2bDigest d(std::nullopt, 64, ByteArray(15), std::nullopt); },
         "salt length must be exactly 16 bytes"},
        {"Blake2b personalization 17",
         [] { Blake2bDigest d(std::nullopt, 64, ByteArray(16), ByteArray(17)); },
         "personalization length must be exactly 16 bytes"},
        {"Blake2b checks the length before the salt",
         [] { Blake2bDigest d(ByteArray(99), 70, ByteArray(1), ByteArray(1)); },
         "Invalid digest length (required: 1 - 64)"},
        {"Blake2b checks the salt before the key",
         [] { Blake2bDigest d(ByteArray(99), 64, ByteArray(1), ByteArray(16)); },
         "salt length must be exactly 16 bytes"},
        {"Blake2b keyed form, long key",
         [] { Blake2bDigest d(ByteArray(65), 64, std::nullopt, std::nullopt); },
         "Keys > 64 are not supported"},
    };
    // A constructor that returns records a failure. Only InvalidArgumentError is caught here, so
    // any other exception type leaves the test and fails it.
    for (const auto& c : cases) {
        try {
            c.construct();
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const InvalidArgumentError& e) {
            EXPECT_EQ(e.getMessage(), c.message) << c.what;
        }
    }
}

}  // namespace
}  // namespace encengine
