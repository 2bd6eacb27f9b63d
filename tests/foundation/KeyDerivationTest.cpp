// PBKDF2, PKCS #12 key derivation and HKDF.
#include <gtest/gtest.h>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/HKDFBytesGenerator.h"
#include "encengine/foundation/HKDFParameters.h"
#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/PKCS12ParametersGenerator.h"
#include "encengine/foundation/PKCS5S2ParametersGenerator.h"
#include "encengine/foundation/ParametersWithIV.h"
#include "encengine/foundation/Strings.h"
#include "tests/foundation/DigestTestSupport.h"

namespace encengine {
namespace {

using test::bytesOf;
using test::hex;
using test::sequence;
using test::toHex;

// Wraps a copy of the bytes in a new shared pointer, because the generators' init takes
// ByteArrayPtr; the test's own array is never handed over, so only the generator holds the copy.
ByteArrayPtr shared(const ByteArray& bytes) {
    return std::make_shared<ByteArray>(bytes);
}

// Downcasts and returns a reference into the KeyParameter, so callers pass only parameters that
// hold one, after unwrapping a ParametersWithIV with getParameters. The reference lives only as
// long as the object behind params, so results kept past one expression are copied into a
// ByteArray.
const ByteArray& keyBytes(const CipherParametersPtr& params) {
    return std::dynamic_pointer_cast<KeyParameter>(params)->getKey();
}

// --- PBKDF2 --------------------------------------------------------------------------------

TEST(PKCS5S2, PublishedVectors) {
    // Each record names the digest and gives password, salt, iteration count and the expected key
    // in hex. The request in bits is 8 times the key's byte count, so a 32-byte key asks for 256
    // bits.
    for (const auto& r : test::readVectorFile("kdf/pbkdf2.vec")) {
        PKCS5S2ParametersGenerator generator(test::makeDigest(r.text("digest")));
        generator.init(shared(r.bytes("password")), shared(r.bytes("salt")),
                       static_cast<int>(r.number("iterations")));
        const int bits = 8 * static_cast<int>(r.bytes("key").size());
        EXPECT_EQ(toHex(keyBytes(generator.generateDerivedParameters(bits))), r.text("key"))
            << "line " << r.line;
        // The MAC form of the same request must yield the same bytes as the key form.
        EXPECT_EQ(toHex(keyBytes(generator.generateDerivedMacParameters(bits))), r.text("key"));
    }
}

// The generator is set to password "password", salt "salt" and one iteration. A 160-bit request is
// then exactly one SHA-1 block.
class PBKDF2Sha1 : public testing::Test {
protected:
    PKCS5S2ParametersGenerator generator;                                        // SHA-1 by default
    const ByteArray oneBlock = hex("0c60c80f961f0e71f3a9b524af6012062fe037a6");  // RFC 6070, c = 1
    void SetUp() override {
        generator.init(shared(bytesOf("password")), shared(bytesOf("salt")), 1);
    }
};

TEST_F(PBKDF2Sha1, RequestSizesInBits) {
    EXPECT_EQ(keyBytes(generator.generateDerivedParameters(160)), oneBlock);
    // 168 bits is 21 bytes, one more than a block, so a second block is needed. The first 20 bytes
    // still equal oneBlock, so output is blocks laid end to end with the last one cut.
    const ByteArray twentyOne = keyBytes(generator.generateDerivedParameters(168));
    ASSERT_EQ(twentyOne.size(), 21u);
    EXPECT_EQ(ByteArray(twentyOne.begin(), twentyOne.begin() + 20), oneBlock);
    // 100 bits gives 100 / 8 = 12 bytes; the remaining 4 bits are dropped, not rounded up.
    EXPECT_EQ(keyBytes(generator.generateDerivedParameters(100)).size(), 12u)
        << "bits / 8, truncated";
    EXPECT_EQ(keyBytes(generator.generateDerivedParameters(0)).size(), 0u);
    // A negative size reaches the array allocation and is refused there, not as a bad argument.
    EXPECT_THROW(generator.generateDerivedParameters(-8), NegativeArraySizeError);

    // A 128-bit key and a 64-bit IV come from one 192-bit stream: the key is bytes 0 to 15 and the
    // IV bytes 16 to 23. This is checked against a single 192-bit request below.
    const auto withIV =
        std::dynamic_pointer_cast<ParametersWithIV>(generator.generateDerivedParameters(128, 64));
    ASSERT_TRUE(withIV);
    const ByteArray key = keyBytes(withIV->getParameters());
    const ByteArray output = keyBytes(generator.generateDerivedParameters(192));
    EXPECT_EQ(key, ByteArray(output.begin(), output.begin() + 16));
    EXPECT_EQ(withIV->getIV(), ByteArray(output.begin() + 16, output.end()));
}

// init stores any count without checking it. The refusal comes only when a block is computed, so a
// 0-bit request, which needs no block, still succeeds after it.
TEST_F(PBKDF2Sha1, IterationCountBelowOneIsRefusedWhenABlockIsComputed) {
    for (int count : {0, -5}) {
        generator.init(shared(bytesOf("password")), shared(bytesOf("salt")), count);
        try {
            generator.generateDerivedParameters(8);
            ADD_FAILURE() << count;
        } catch (const InvalidArgumentError& e) {
            EXPECT_EQ(e.getMessage(), "iteration count must be at least 1.");
        }
        EXPECT_TRUE(keyBytes(generator.generateDerivedParameters(0)).empty())
            << "no block, no error";
    }
}

// init keeps the caller's shared arrays rather than copying them: the getters return the same
// pointers. Editing "passXord" into "password" after init changes the derived key to oneBlock.
TEST_F(PBKDF2Sha1, KeepsTheCallersArraysAndMayHaveNoSalt) {
    auto password = shared(bytesOf("passXord"));
    auto salt = shared(bytesOf("salt"));
    generator.init(password, salt, 1);
    EXPECT_EQ(generator.getPassword(), password);
    EXPECT_EQ(generator.getSalt(), salt);
    EXPECT_EQ(generator.getIterationCount(), 1);
    (*password)[4] = 'w';  // the generator sees the caller's change
    EXPECT_EQ(keyBytes(generator.generateDerivedParameters(160)), oneBlock);

    // Without a salt, U1 = HMAC(P, INT(1)) alone.
    generator.init(password, nullptr, 1);
    // Builds U1 by hand: HMAC-SHA1 keyed with the password over the 4-byte big-endian block index
    // 1. With one iteration the first output block is U1 itself.
    HMac mac(std::make_shared<SHA1Digest>());
    mac.init(std::make_shared<KeyParameter>(*password));
    mac.update(hex("00000001"), 0, 4);
    ByteArray u1(20);
    mac.doFinal(u1, 0);
    EXPECT_EQ(keyBytes(generator.generateDerivedParameters(160)), u1);
}

// Before init there is no password to key the HMAC with, which surfaces as NullReferenceError.
TEST(PKCS5S2, WithoutInitIsANullReference) {
    PKCS5S2ParametersGenerator generator(std::make_shared<SHA256Digest>());
    EXPECT_THROW(generator.generateDerivedParameters(256), NullReferenceError);
}

// --- password conversions ------------------------------------------------------------------

TEST(PBEParametersGenerator, PasswordsToBytes) {
    // Each UTF-16 unit becomes two big-endian bytes, followed by a two-byte zero terminator, so
    // "ab" gives 00 61 00 62 00 00. The empty string gives no bytes at all, not even the
    // terminator.
    EXPECT_EQ(PBEParametersGenerator::PKCS12PasswordToBytes(u"ab"), hex("006100620000"));
    EXPECT_EQ(PBEParametersGenerator::PKCS12PasswordToBytes(u""), ByteArray{});
    EXPECT_EQ(PBEParametersGenerator::PKCS12PasswordToBytes(u"\u20ac"), hex("20ac0000"));
    // Only the low byte of each unit is kept, so U+20AC becomes 0xac. The UTF-8 form below encodes
    // it fully as e2 82 ac.
    EXPECT_EQ(PBEParametersGenerator::PKCS5PasswordToBytes(u"a\u20ac\u00ff"), hex("61acff"));
    EXPECT_EQ(PBEParametersGenerator::PKCS5PasswordToBytes(u""), ByteArray{});
    EXPECT_EQ(PBEParametersGenerator::PKCS5PasswordToUTF8Bytes(u"a\u20ac\u00ff"),
              hex("61e282acc3bf"));
}

// --- PKCS #12 ------------------------------------------------------------------------------

TEST(PKCS12, OpenSSLValues) {
    // Each record gives UTF-8 text, its expected PKCS #12 password bytes, digest, salt,
    // iterations, an id and the expected output. The id picks the output: 1 a key, 2 an IV,
    // anything else a MAC key.
    for (const auto& r : test::readVectorFile("kdf/pkcs12.vec")) {
        const ByteArray password = PBEParametersGenerator::PKCS12PasswordToBytes(
            Strings::fromUTF8ByteArray(bytesOf(r.text("text"))));
        // Checking the converted password first makes a failure point at the conversion, not at
        // the derivation.
        ASSERT_EQ(toHex(password), r.text("password")) << "line " << r.line;
        PKCS12ParametersGenerator generator(test::makeDigest(r.text("digest")));
        generator.init(shared(password), shared(r.bytes("salt")),
                       static_cast<int>(r.number("iterations")));
        const int bits = 8 * static_cast<int>(r.bytes("key").size());
        CipherParametersPtr params;
        switch (r.number("id")) {
            case 1:
                params = generator.generateDerivedParameters(bits);
                break;
            case 2:
                // With a 0-bit key and a `bits`-bit IV, the IV is the wanted output. It is
                // rewrapped as a KeyParameter so keyBytes reads it like the other ids.
                params = std::dynamic_pointer_cast<ParametersWithIV>(
                    generator.generateDerivedParameters(0, bits));
                params = std::make_shared<KeyParameter>(
                    std::dynamic_pointer_cast<ParametersWithIV>(params)->getIV());
                break;
            default:
                params = generator.generateDerivedMacParameters(bits);
                break;
        }
        EXPECT_EQ(toHex(keyBytes(params)), r.text("key")) << "line " << r.line;
    }
}

TEST(PKCS12, KeyAndIVAreDerivedSeparately) {
    PKCS12ParametersGenerator generator(std::make_shared<SHA1Digest>());
    generator.init(shared(PBEParametersGenerator::PKCS12PasswordToBytes(u"legacy vault")),
                   shared(hex("00112233445566778899aabbccddeeff")), 2048);
    // Asks for a 256-bit key and a 128-bit IV from one call.
    const auto withIV =
        std::dynamic_pointer_cast<ParametersWithIV>(generator.generateDerivedParameters(256, 128));
    ASSERT_TRUE(withIV);
    // Two SHA-1 blocks for the key, the second cut to 12 bytes; the same as the key alone.
    EXPECT_EQ(keyBytes(withIV->getParameters()),
              keyBytes(generator.generateDerivedParameters(256)));
    // Only the first 34 hex digits, 17 bytes, of the key are pinned to a known value.
    EXPECT_EQ(toHex(keyBytes(withIV->getParameters())).substr(0, 34),
              "3fac16e004cc497b919de03c4f8c5187b2");
    // 128 bits of IV gives 16 bytes.
    EXPECT_EQ(withIV->getIV().size(), 16u);
}

// init takes a count of 0 without error, and derivation still runs one hash round. The key matches
// the value pinned for a single round.
TEST(PKCS12, IterationCountsOfZeroAndOneHashOnce) {
    PKCS12ParametersGenerator generator(std::make_shared<SHA1Digest>());
    generator.init(shared(hex("0073006d006500670000")), shared(hex("0a58cf64530d823f")), 0);
    EXPECT_EQ(toHex(keyBytes(generator.generateDerivedParameters(192))),
              "8aaae6297b6cb04642ab5b077851284eb7128f1a2a7fbca3");
    // No password and no salt: I is empty and only D is hashed.
    generator.init(nullptr, nullptr, 1);
    SHA1Digest sha1;
    const ByteArray expected = test::digestOf(sha1, ByteArray(64, 1));
    EXPECT_EQ(keyBytes(generator.generateDerivedParameters(160)), expected);
    // Empty arrays give the same key as null pointers.
    generator.init(shared({}), shared({}), 1);
    EXPECT_EQ(keyBytes(generator.generateDerivedParameters(160)), expected);
}

TEST(PKCS12, NeedsADigestWithABlockLength) {
    // Plain implements only Digest and reports no block length. The constructor refuses it and
    // names the digest in the message.
    class Plain final : public Digest {
    public:
        std::string getAlgorithmName() const override { return "Plain"; }
        int getDigestSize() const override { return 1; }
        void update(std::int8_t) override {}
        void update(const ByteArray&, int, int) override {}
        int doFinal(ByteArray&, int) override { return 1; }
        void reset() override {}
    };
    try {
        PKCS12ParametersGenerator generator(std::make_shared<Plain>());
        ADD_FAILURE();
    } catch (const InvalidArgumentError& e) {
        EXPECT_EQ(e.getMessage(), "Digest Plain unsupported");
    }
}

// --- HKDF ----------------------------------------------------------------------------------

std::optional<ByteArray> optional(const test::VectorRecord& r, const std::string& name) {
    // A missing salt field becomes nullopt, which HKDFParameters treats as no salt; a present
    // field is passed as bytes.
    if (!r.has(name)) return std::nullopt;
    return r.bytes(name);
}

TEST(HKDF, Rfc5869Vectors) {
    for (const auto& r : test::readVectorFile("kdf/hkdf.vec")) {
        const ByteArray okm = r.bytes("okm");
        HKDFBytesGenerator generator(test::makeDigest(r.text("digest")));
        generator.init(
            std::make_shared<HKDFParameters>(r.bytes("ikm"), optional(r, "salt"), r.bytes("info")));
        ByteArray out(okm.size());
        // generateBytes returns the number of bytes written, here the whole request.
        EXPECT_EQ(generator.generateBytes(out, 0, static_cast<int>(out.size())),
                  static_cast<int>(out.size()));
        EXPECT_EQ(out, okm) << "line " << r.line;

        // The same stream in pieces of 1, 7 and the rest.
        generator.init(
            std::make_shared<HKDFParameters>(r.bytes("ikm"), optional(r, "salt"), r.bytes("info")));
        // Pieces of 1, 7 and the rest make the generator keep its place within a block between
        // calls. Records must therefore have at least 8 bytes of output.
        ByteArray pieces(okm.size());
        generator.generateBytes(pieces, 0, 1);
        generator.generateBytes(pieces, 1, 7);
        generator.generateBytes(pieces, 8, static_cast<int>(okm.size()) - 8);
        EXPECT_EQ(pieces, okm) << "line " << r.line;
    }
}

// A request of no bytes, wherever it falls in the stream, computes and skips nothing: the
// stream goes on as one request of the whole length gives it, also at a block boundary, where
// the next block is due but not yet asked for.
TEST(HKDF, EmptyRequestsInMidStreamChangeNothing) {
    // The two digests give 32- and 64-byte blocks, so the boundaries tried below fall at different
    // offsets.
    for (const char* digest : {"SHA-256", "SHA3-512"}) {
        SCOPED_TRACE(digest);
        // Each call builds a new generator from the same inputs, so every trial starts at stream
        // position zero.
        auto fresh = [&] {
            auto generator = std::make_unique<HKDFBytesGenerator>(test::makeDigest(digest));
            generator->init(
                std::make_shared<HKDFParameters>(sequence(22), sequence(13), sequence(10)));
            return generator;
        };
        const int hashLen = fresh()->getDigest()->getDigestSize();
        // Three full blocks and 5 bytes more, e.g. 3 * 32 + 5 = 101 for SHA-256, so the stream
        // ends partway into a fourth block.
        const int total = 3 * hashLen + 5;
        ByteArray whole(static_cast<std::size_t>(total));
        fresh()->generateBytes(whole, 0, total);
        // The positions are the start, inside the first block, either side of the first boundary,
        // the second boundary, and the end, where the empty requests follow the last byte.
        for (int at : {0, 1, hashLen - 1, hashLen, hashLen + 1, 2 * hashLen, total}) {
            SCOPED_TRACE(at);
            const auto generator = fresh();
            ByteArray out(static_cast<std::size_t>(total));
            EXPECT_EQ(generator->generateBytes(out, 0, at), at);
            EXPECT_EQ(generator->generateBytes(out, at, 0), 0);
            EXPECT_EQ(generator->generateBytes(out, at, 0), 0);
            EXPECT_EQ(generator->generateBytes(out, at, total - at), total - at);
            EXPECT_EQ(out, whole);
        }
    }
}

TEST(HKDF, SkipExtractUsesTheKeyAsThePseudoRandomKey) {
    // RFC 5869 test case 1: PRK = 077709362c2e32df0ddc3f0dc47bba6390b6c73bb50f9c3122ec844ad7c2b3e5.
    HKDFBytesGenerator generator(std::make_shared<SHA256Digest>());
    generator.init(HKDFParameters::skipExtractParameters(
        hex("077709362c2e32df0ddc3f0dc47bba6390b6c73bb50f9c3122ec844ad7c2b3e5"),
        hex("f0f1f2f3f4f5f6f7f8f9")));
    ByteArray out(42);
    generator.generateBytes(out, 0, 42);
    EXPECT_EQ(
        toHex(out),
        "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");
    // getDigest returns the digest the generator was built with.
    EXPECT_EQ(generator.getDigest()->getAlgorithmName(), "SHA-256");
}

TEST(HKDF, EmptySaltIsNoSaltWhichIsHashLenZeroBytes) {
    // An empty salt array is stored as no salt, and nullopt info as an empty array.
    const HKDFParameters empty(sequence(22), ByteArray{}, std::nullopt);
    EXPECT_FALSE(empty.getSalt().has_value());
    EXPECT_TRUE(empty.getInfo().empty());
    EXPECT_FALSE(empty.skipExtract());
    auto streamOf = [](const std::shared_ptr<HKDFParameters>& params) {
        HKDFBytesGenerator generator(std::make_shared<SHA3Digest>(512));
        generator.init(params);
        ByteArray out(100);
        generator.generateBytes(out, 0, 100);
        return out;
    };
    const ByteArray none = streamOf(HKDFParameters::defaultParameters(sequence(22)));
    EXPECT_EQ(streamOf(std::make_shared<HKDFParameters>(sequence(22), ByteArray{}, std::nullopt)),
              none);
    // For SHA3-512 the hash length is 64, so a salt of 64 zero bytes gives the same stream as no
    // salt.
    EXPECT_EQ(streamOf(std::make_shared<HKDFParameters>(sequence(22), ByteArray(64), std::nullopt)),
              none);
    // A salt of 64 one-bytes changes the stream, so a salt of that length is used.
    EXPECT_NE(
        streamOf(std::make_shared<HKDFParameters>(sequence(22), ByteArray(64, 1), std::nullopt)),
        none);
}

TEST(HKDF, ParametersCopyTheirArrays) {
    ByteArray ikm = sequence(5), salt = sequence(3), info = sequence(2);
    const HKDFParameters params(ikm, salt, info);
    // Changing the caller's arrays after construction must not show through the getters.
    ikm[0] = salt[0] = info[0] = 9;
    EXPECT_EQ(params.getIKM(), sequence(5));
    EXPECT_EQ(params.getSalt(), sequence(3));
    EXPECT_EQ(params.getInfo(), sequence(2));
    try {
        // IKM is required; nullopt is refused in the constructor.
        HKDFParameters missing(std::nullopt, salt, info);
        ADD_FAILURE();
    } catch (const InvalidArgumentError& e) {
        EXPECT_EQ(e.getMessage(), "IKM (input keying material) should not be null");
    }
    // skipExtractParameters also refuses a missing key.
    EXPECT_THROW(HKDFParameters::skipExtractParameters(std::nullopt, info), InvalidArgumentError);
}

TEST(HKDF, InitNeedsHKDFParameters) {
    HKDFBytesGenerator generator(std::make_shared<SHA256Digest>());
    class Other final : public DerivationParameters {};
    // A null pointer and a foreign DerivationParameters type are both refused with the same
    // message.
    for (const DerivationParametersPtr& param :
         {DerivationParametersPtr(), DerivationParametersPtr(std::make_shared<Other>())}) {
        try {
            generator.init(param);
            ADD_FAILURE();
        } catch (const InvalidArgumentError& e) {
            EXPECT_EQ(e.getMessage(), "HKDF parameters required for HKDFBytesGenerator");
        }
    }
    ByteArray out(4);
    // After the failed inits the generator has no parameters, so output generation hits a null
    // reference.
    EXPECT_THROW(generator.generateBytes(out, 0, 4), NullReferenceError);
}

// SHA3-512 gives 64-byte blocks, so the limit is 255 * 64 = 16320 bytes. out has one byte more,
// 16321, to ask for one past it.
class HKDFLimit : public testing::Test {
protected:
    HKDFBytesGenerator generator{std::make_shared<SHA3Digest>(512)};
    ByteArray out = ByteArray(16321);
    void SetUp() override { generator.init(HKDFParameters::defaultParameters(sequence(64))); }

    void expectLimit(int len) {
        try {
            generator.generateBytes(out, 0, len);
            ADD_FAILURE() << len;
        } catch (const DataLengthException& e) {
            EXPECT_EQ(e.getMessage(), "HKDF may only be used for 255 * HashLen bytes of output");
        }
    }
};

TEST_F(HKDFLimit, AllOfTheStreamAtOnce) {
    // The refused request advances nothing, so the full 16320 bytes can still be taken afterwards.
    expectLimit(16321);
    EXPECT_EQ(generator.generateBytes(out, 0, 16320), 16320);
}

TEST_F(HKDFLimit, NothingBeyondTheLastBlock) {
    ByteArray whole(16320);
    generator.generateBytes(whole, 0, 16320);
    generator.init(HKDFParameters::defaultParameters(sequence(64)));
    // After 16000 bytes, 320 remain, so asking for 321 is one too many.
    generator.generateBytes(out, 0, 16000);
    expectLimit(321);
    // A refused request writes nothing and leaves the stream where it was.
    EXPECT_EQ(generator.generateBytes(out, 16000, 320), 320);
    EXPECT_EQ(ByteArray(out.begin(), out.begin() + 16320), whole);
    // With the stream used up, even one more byte is refused.
    expectLimit(1);
    // No byte is asked for, so no 256th block is computed.
    EXPECT_EQ(generator.generateBytes(out, 0, 0), 0);
}

TEST_F(HKDFLimit, OutOfRangeOutputIsRefusedWithoutAdvancing) {
    ByteArray small(10);
    // Offset 5 plus length 6 is 11, past a 10-byte array; a negative length is also an index
    // error.
    EXPECT_THROW(generator.generateBytes(small, 5, 6), IndexError);
    EXPECT_THROW(generator.generateBytes(small, 0, -1), IndexError);
    ByteArray first(10);
    // After the two refusals, these bytes must equal a fresh generator's first ten, so no refused
    // call consumed any of the stream.
    generator.generateBytes(first, 0, 10);
    HKDFBytesGenerator fresh(std::make_shared<SHA3Digest>(512));
    fresh.init(HKDFParameters::defaultParameters(sequence(64)));
    ByteArray expected(10);
    fresh.generateBytes(expected, 0, 10);
    EXPECT_EQ(first, expected);
}

}  // namespace
}  // namespace encengine
