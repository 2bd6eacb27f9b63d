// BLAKE2b: keyed, salted and personalised hashing, RFC 7693's self-test, and the key handling.
#include <gtest/gtest.h>

#include "encengine/foundation/Exceptions.h"
#include "tests/foundation/DigestTestSupport.h"

namespace encengine {
namespace {

using test::finish;
using test::hex;
using test::sequence;
using test::toHex;

// Gives std::nullopt when the record lacks the field, so the constructor sees an absent key, salt
// or personalization rather than an empty array.
std::optional<ByteArray> field(const test::VectorRecord& r, const std::string& name) {
    if (!r.has(name)) return std::nullopt;
    return r.bytes(name);
}

TEST(Blake2bVectors, KeyedSaltedPersonalised) {
    for (const auto& r : test::readVectorFile("blake2b/blake2b_parameters.vec")) {
        // Each record sets all four constructor arguments; a field the record omits is passed as
        // std::nullopt.
        Blake2bDigest digest(field(r, "key"), static_cast<int>(r.number("length")),
                             field(r, "salt"), field(r, "personalization"));
        const ByteArray message = r.bytes("message");
        // The second check compares the same hex digest again, because doFinal must keep the key
        // and parameters for the next message.
        EXPECT_EQ(toHex(test::digestOf(digest, message)), r.text("digest")) << "line " << r.line;
        // doFinal leaves the same key and parameters for the next message.
        EXPECT_EQ(toHex(test::digestOf(digest, message)), r.text("digest")) << "line " << r.line;
        // The one-argument key constructor gives a 64-byte digest with no salt or personalization,
        // so only records of that shape can be checked through it. A record without a key passes
        // an empty ByteArray here, which relies on an empty key meaning no key (see
        // EmptyKeyIsNoKey).
        if (!r.has("salt") && !r.has("personalization") && r.number("length") == 64) {
            Blake2bDigest keyOnly(r.has("key") ? r.bytes("key") : ByteArray{});
            EXPECT_EQ(toHex(test::digestOf(keyOnly, message)), r.text("digest"))
                << "line " << r.line;
        }
    }
}

// RFC 7693, Appendix E: BLAKE2b-256 over the unkeyed and keyed digests of lengths 20, 32, 48,
// 64 of messages of 0, 3, 128, 129, 255 and 1024 bytes from the RFC's generator.
ByteArray selftestSequence(int length, std::uint32_t seed) {
    ByteArray out(static_cast<std::size_t>(length));
    // The multiplication wraps modulo 2^32. The pair (a, b) then steps as a Fibonacci recurrence,
    // and each output byte is the top 8 bits of the new sum.
    std::uint32_t a = 0xDEAD4BAD * seed, b = 1;
    for (auto& byte : out) {
        const std::uint32_t t = a + b;
        a = b;
        b = t;
        // The cast to std::int8_t keeps the bit pattern of bits 24 to 31.
        byte = static_cast<std::int8_t>(t >> 24);
    }
    return out;
}

TEST(Blake2bVectors, Rfc7693SelfTest) {
    // Every plain digest and every MAC is fed into this 32-byte digest: 4 output lengths times 6
    // input lengths times 2 gives 48 results. Their combined hash is compared with the expected
    // hex value.
    Blake2bDigest grand(std::nullopt, 32, std::nullopt, std::nullopt);
    for (int outlen : {20, 32, 48, 64}) {
        for (int inlen : {0, 3, 128, 129, 255, 1024}) {
            const ByteArray in = selftestSequence(inlen, static_cast<std::uint32_t>(inlen));
            Blake2bDigest plain(std::nullopt, outlen, std::nullopt, std::nullopt);
            const ByteArray md = test::digestOf(plain, in);
            grand.update(md, 0, outlen);
            // The key is the generator's output for outlen bytes with seed outlen, so each key is
            // as long as its digest: 20, 32, 48 or 64 bytes.
            Blake2bDigest keyed(selftestSequence(outlen, static_cast<std::uint32_t>(outlen)),
                                outlen, std::nullopt, std::nullopt);
            const ByteArray mac = test::digestOf(keyed, in);
            grand.update(mac, 0, outlen);
        }
    }
    EXPECT_EQ(toHex(finish(grand)),
              "c23a7800d98123bd10f506c61e29da5603d763b8bbad2e737f5e765a7bccd475");
}

// An empty key through the one-argument constructor and through the four-argument constructor must
// both equal the default unkeyed digest of 50 bytes.
TEST(Blake2bKey, EmptyKeyIsNoKey) {
    Blake2bDigest unkeyed;
    const ByteArray expected = test::digestOf(unkeyed, sequence(50));
    Blake2bDigest emptyKey(ByteArray{});
    EXPECT_EQ(test::digestOf(emptyKey, sequence(50)), expected);
    Blake2bDigest emptyKeyFull(ByteArray{}, 64, std::nullopt, std::nullopt);
    EXPECT_EQ(test::digestOf(emptyKeyFull, sequence(50)), expected);
}

TEST(Blake2bKey, ClearKeyForgetsTheKey) {
    Blake2bDigest keyed(sequence(32));
    Blake2bDigest reference(sequence(32));
    EXPECT_EQ(test::digestOf(keyed, sequence(7)), test::digestOf(reference, sequence(7)));
    // Three bytes go in while keyed, then clearKey is called mid-message. The next check expects
    // those three bytes to be absent, so clearKey also discards the running message.
    keyed.update(sequence(3), 0, 3);
    keyed.clearKey();
    // From here on the digest is the unkeyed one, not one keyed with 32 zero bytes.
    Blake2bDigest unkeyed;
    EXPECT_EQ(test::digestOf(keyed, sequence(7)), test::digestOf(unkeyed, sequence(7)));
    // After the reset done by doFinal, the empty message must also hash as unkeyed.
    EXPECT_EQ(test::digestOf(keyed, sequence(0)), test::digestOf(unkeyed, sequence(0)));
    // ByteArray(32) is 32 zero bytes. A later reset must not bring any key back, so the result
    // must differ from this zero-keyed digest.
    Blake2bDigest zeroKey(ByteArray(32));
    keyed.reset();
    EXPECT_NE(test::digestOf(keyed, sequence(7)), test::digestOf(zeroKey, sequence(7)));
}

TEST(Blake2bSalt, ClearSaltTakesEffectAtTheNextReset) {
    const ByteArray salt = sequence(16);
    Blake2bDigest salted(std::nullopt, 64, salt, std::nullopt);
    Blake2bDigest reference(std::nullopt, 64, salt, std::nullopt);
    // clearSalt is called before any input, yet the first digest still uses the old salt. Only the
    // reset inside that doFinal drops it.
    salted.clearSalt();
    EXPECT_EQ(test::digestOf(salted, sequence(9)), test::digestOf(reference, sequence(9)))
        << "the running hash keeps the old salt";
    // After the reset of doFinal the salt is all zero, which is the parameter block of no salt.
    Blake2bDigest unsalted;
    EXPECT_EQ(test::digestOf(salted, sequence(9)), test::digestOf(unsalted, sequence(9)));
}

TEST(Blake2bCopy, CopyMidMessageComputesWhatTheSourceWould) {
    // The source has a 10-byte key, a 40-byte output and a 16-byte salt. reference copies it
    // before any input.
    Blake2bDigest source(sequence(10), 40, sequence(16), std::nullopt);
    Blake2bDigest reference(source);
    source.update(sequence(300), 0, 150);
    // The copy is taken halfway through a 300-byte message, and both objects then get the same
    // second half.
    Blake2bDigest copy(source);
    source.update(sequence(300), 150, 150);
    copy.update(sequence(300), 150, 150);
    EXPECT_EQ(finish(copy), finish(source));
    // The copy was reset by the previous finish, so this hashes the empty message. It must still
    // carry the key, salt and length, and so match reference on no input.
    EXPECT_EQ(finish(copy), test::digestOf(reference, {}));
}

TEST(Blake2bDoFinal, ShortOutputRaisesAfterTheWholeWordsThatFit) {
    Blake2bDigest digest;
    ByteArray out(20, 0);
    // The default digest is 64 bytes, but only 20 fit. The test expects the two whole 8-byte words
    // (16 bytes) to be written before IndexError is raised, leaving byte 16 untouched at zero.
    EXPECT_THROW(digest.doFinal(out, 0), IndexError);
    Blake2bDigest reference;
    const ByteArray expected = finish(reference);
    EXPECT_EQ(ByteArray(out.begin(), out.begin() + 16),
              ByteArray(expected.begin(), expected.begin() + 16));
    EXPECT_EQ(out[16], 0);
}

TEST(Blake2bCore, DrivesAFrontEndFromItsParameterBlock) {
    // RFC 7693, Appendix A, through the core as another front end would use it: "abc" in one
    // zero-padded final block of 3 counted bytes.
    Blake2bCore core;
    // The parameter block has a 64-byte output, a key length of 0, and no salt or personalization.
    core.initialize(Blake2bCore::parameterBlock(64, 0, nullptr, nullptr).data());
    std::array<std::uint8_t, 128> block{'a', 'b', 'c'};
    // The counter holds the message bytes, 3, not the 128 bytes of the zero-padded block.
    core.addToCounter(3);
    // Setting the first finalization flag marks this compression as the last block.
    core.f[0] = Blake2bCore::FLAG_SET;
    core.compress(block.data());
    ByteArray out(64);
    core.writeOutput(reinterpret_cast<std::uint8_t*>(out.data()), 64);
    EXPECT_EQ(toHex(out),
              "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d1"
              "7d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923");

    // A key block counts 128 bytes before the message (keyed mode).
    const ByteArray key = sequence(64);
    // The key length of 64 in the parameter block selects keyed mode with a 32-byte output.
    core.initialize(Blake2bCore::parameterBlock(32, 64, nullptr, nullptr).data());
    // The 64-byte key is zero-padded to a full 128-byte block and compressed as an ordinary,
    // non-final block.
    std::array<std::uint8_t, 128> keyBlock{};
    std::memcpy(keyBlock.data(), key.data(), 64);
    core.compressBlocks(keyBlock.data(), 1);
    std::array<std::uint8_t, 128> last{'a', 'b', 'c'};
    core.addToCounter(3);
    core.f[0] = Blake2bCore::FLAG_SET;
    core.compress(last.data());
    ByteArray tag(32);
    core.writeOutput(reinterpret_cast<std::uint8_t*>(tag.data()), 32);
    Blake2bDigest digest(key, 32, std::nullopt, std::nullopt);
    // The core driven by hand must give the same tag as the front end keyed with the same key over
    // "abc".
    EXPECT_EQ(tag, test::digestOf(digest, test::bytesOf("abc")));

    // The counter carries into its high word.
    core.t = {~std::uint64_t{0} - 5, 0};
    core.addToCounter(128);
    EXPECT_EQ(core.t[0], 122u);
    EXPECT_EQ(core.t[1], 1u);
}

}  // namespace
}  // namespace encengine
