// HMAC over every digest family, its key handling and its contract.
#include <gtest/gtest.h>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/HMac.h"
#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/ParametersWithIV.h"
#include "tests/foundation/DigestTestSupport.h"

namespace encengine {
namespace {

using test::sequence;
using test::toHex;

KeyParameterPtr keyOf(const ByteArray& key) {
    return std::make_shared<KeyParameter>(key);
}

// Checks that doFinal returns the MAC size, and returns the tag.
ByteArray tagOf(HMac& mac, const ByteArray& message) {
    mac.update(message, 0, static_cast<int>(message.size()));
    ByteArray tag(static_cast<std::size_t>(mac.getMacSize()));
    EXPECT_EQ(mac.doFinal(tag, 0), mac.getMacSize());
    return tag;
}

class HMacVectors : public testing::TestWithParam<std::string> {};

TEST_P(HMacVectors, MatchEveryRecord) {
    for (const auto& r : test::readVectorFile(GetParam())) {
        HMac mac(test::makeDigest(r.text("digest")));
        mac.init(keyOf(r.bytes("key")));
        const std::string expected = r.text("mac");
        // Twice: doFinal leaves the MAC keyed for the next message.
        for (int round = 0; round < 2; ++round) {
            // Only the leading hex digits are compared, so a file may hold a truncated tag.
            EXPECT_EQ(toHex(tagOf(mac, r.bytes("message"))).substr(0, expected.size()), expected)
                << GetParam() << ", record at line " << r.line;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, HMacVectors,
                         testing::Values("hmac/hmac_sha.vec", "hmac/hmac_sha3_blake2b.vec"),
                         [](const auto& info) {
                             // The names follow the order of the two files above.
                             return info.index == 0 ? std::string("Sha")
                                                    : std::string("Sha3Blake2b");
                         });

TEST(HMac, NamesSizesAndBlockLengths) {
    HMac mac(std::make_shared<SHA3Digest>(512));
    EXPECT_EQ(mac.getAlgorithmName(), "SHA3-512/HMAC");
    EXPECT_EQ(mac.getMacSize(), 64);
    EXPECT_EQ(mac.getUnderlyingDigest()->getAlgorithmName(), "SHA3-512");
    // getByteLength reports the block length used to pad the key; SHA3-512's 72 is 200 - 2 * 64.
    EXPECT_EQ(HMac::getByteLength(SHA3Digest(512)), 72);
    EXPECT_EQ(HMac::getByteLength(SHA512Digest()), 128);
    EXPECT_EQ(HMac::getByteLength(SHA1Digest()), 64);
}

// A digest that reports no block length: HMAC looks its name up.
class NamedDigest final : public Digest {
public:
    explicit NamedDigest(std::string name) : name(std::move(name)) {}
    std::string getAlgorithmName() const override { return name; }
    int getDigestSize() const override { return inner.getDigestSize(); }
    void update(std::int8_t in) override { inner.update(in); }
    void update(const ByteArray& in, int inOff, int len) override { inner.update(in, inOff, len); }
    int doFinal(ByteArray& out, int outOff) override { return inner.doFinal(out, outOff); }
    void reset() override { inner.reset(); }

private:
    std::string name;
    SHA256Digest inner;
};

TEST(HMac, BlockLengthOfOtherDigestsByName) {
    EXPECT_EQ(HMac::getByteLength(NamedDigest("MD2")), 16);
    EXPECT_EQ(HMac::getByteLength(NamedDigest("GOST3411")), 32);
    EXPECT_EQ(HMac::getByteLength(NamedDigest("Whirlpool")), 64);
    try {
        // An unknown name makes the HMac constructor throw InvalidArgumentError with this message.
        HMac mac(std::make_shared<NamedDigest>("Foo"));
        ADD_FAILURE();
    } catch (const InvalidArgumentError& e) {
        EXPECT_EQ(e.getMessage(), "unknown digest passed: Foo");
    }
    // Not Memoable: the re-hashing path gives the standard tag too.
    HMac byName(std::make_shared<NamedDigest>("SHA-256"));
    HMac direct(std::make_shared<SHA256Digest>());
    byName.init(keyOf(sequence(100)));
    direct.init(keyOf(sequence(100)));
    EXPECT_EQ(tagOf(byName, sequence(300)), tagOf(direct, sequence(300)));
}

TEST(HMac, UseBeforeInitIsRefused) {
    HMac mac(std::make_shared<SHA256Digest>());
    ByteArray out(32);
    // Before init, update and doFinal throw InvalidStateError, and the message names the
    // algorithm.
    EXPECT_THROW(mac.update(1), InvalidStateError);
    EXPECT_THROW(mac.update(sequence(4), 0, 4), InvalidStateError);
    try {
        mac.doFinal(out, 0);
        ADD_FAILURE();
    } catch (const InvalidStateError& e) {
        EXPECT_EQ(e.getMessage(), "SHA-256/HMAC not initialised");
    }
}

TEST(HMac, InitTakesOnlyAKeyParameter) {
    HMac mac(std::make_shared<SHA1Digest>());
    // A null parameter throws NullReferenceError, and a ParametersWithIV throws ClassCastError
    // even though it carries a key.
    EXPECT_THROW(mac.init(nullptr), NullReferenceError);
    EXPECT_THROW(mac.init(std::make_shared<ParametersWithIV>(keyOf(sequence(4)), sequence(8))),
                 ClassCastError);
    EXPECT_THROW(mac.update(1), InvalidStateError) << "a failed init leaves no key";
}

TEST(HMac, ResetDropsTheMessageAndKeepsTheKey) {
    for (const char* name : {"SHA-256", "SHA3-256"}) {  // restore path and re-hash path
        HMac mac(test::makeDigest(name));
        mac.init(keyOf(sequence(32)));
        const ByteArray expected = tagOf(mac, sequence(50));
        mac.update(sequence(77), 0, 77);
        // reset drops the 77 pending bytes, so the next tag must match the first one.
        mac.reset();
        EXPECT_EQ(tagOf(mac, sequence(50)), expected) << name;
        // init with a different key must change the tag.
        mac.init(keyOf(sequence(31)));
        EXPECT_NE(tagOf(mac, sequence(50)), expected) << name << ": init rekeys";
    }
}

TEST(HMac, KeyOfExactlyTheBlockLengthIsUsedAsItIs) {
    // A block-length key and its own hash give different tags; a longer key and its hash the same.
    HMac mac(std::make_shared<SHA512Digest>());
    SHA512Digest hasher;
    const ByteArray block = sequence(128);
    // A 128-byte key, exactly SHA-512's block length, is used as it is, so it differs from keying
    // with its 64-byte hash.
    mac.init(keyOf(block));
    const ByteArray asIs = tagOf(mac, sequence(10));
    mac.init(keyOf(test::digestOf(hasher, block)));
    EXPECT_NE(tagOf(mac, sequence(10)), asIs);
    const ByteArray longer = sequence(129);
    // A 129-byte key exceeds the block and is hashed first, so it gives the same tag as its own
    // hash.
    mac.init(keyOf(longer));
    const ByteArray hashedFirst = tagOf(mac, sequence(10));
    mac.init(keyOf(test::digestOf(hasher, longer)));
    EXPECT_EQ(tagOf(mac, sequence(10)), hashedFirst);
}

TEST(HMac, ShortOutputIsRefusedBeforeAnythingChanges) {
    HMac mac(std::make_shared<SHA256Digest>());
    mac.init(keyOf(sequence(16)));
    mac.update(sequence(40), 0, 20);
    ByteArray shortOut(31);
    // A 31-byte buffer for a 32-byte tag throws IndexError.
    EXPECT_THROW(mac.doFinal(shortOut, 0), IndexError);
    ByteArray tag(32);
    // The final tag must cover all 40 bytes, so the failed doFinal neither finished nor reset the
    // 20 bytes already fed.
    mac.update(sequence(40), 20, 20);
    mac.doFinal(tag, 0);
    HMac fresh(std::make_shared<SHA256Digest>());
    fresh.init(keyOf(sequence(16)));
    EXPECT_EQ(tag, tagOf(fresh, sequence(40)));
}

}  // namespace
}  // namespace encengine
