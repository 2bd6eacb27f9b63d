/*
 * Tests ThreefishEngine at its three block sizes against a vector file in both directions, against
 * Botan when it is built in, and through round trips, keeping the tweak across key-only inits, a
 * zero-parity key, an init that fails without changing anything, the exact errors and messages,
 * and the word helpers. Local helpers build key or key-and-tweak parameters, push whole buffers
 * through block by block and make seeded random bytes, so every run sees the same data.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "encengine/ciphers/ThreefishEngine.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/TweakableBlockCipherParameters.h"
#include "tests/common/TestSupport.h"

#ifdef ENCENGINE_HAVE_BOTAN
#include <botan/block_cipher.h>
#endif

namespace encengine {
namespace {

using test::hex;

CipherParametersPtr keyParam(const ByteArray& key) { return std::make_shared<KeyParameter>(key); }

// The key goes inside the tweakable parameters, which also carry the 16 tweak bytes.
CipherParametersPtr tweakParam(const ByteArray& key, const ByteArray& tweak) {
    return std::make_shared<TweakableBlockCipherParameters>(std::make_shared<KeyParameter>(key), tweak);
}

ByteArray run(ThreefishEngine& engine, const ByteArray& in) {
    ByteArray out(in.size());
    // Steps by the block size, so in must hold whole blocks: 192 bytes at 512 bits gives offsets
    // 0, 64 and 128, and each call must report a full block.
    for (std::size_t off = 0; off < in.size(); off += static_cast<std::size_t>(engine.getBlockSize())) {
        EXPECT_EQ(engine.processBlock(in, static_cast<int>(off), out, static_cast<int>(off)), engine.getBlockSize());
    }
    return out;
}

ByteArray randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    ByteArray out(n);
    // Each byte is the low 8 bits of one generator output, so a seed always gives the same bytes.
    for (auto& b : out) b = static_cast<std::int8_t>(gen());
    return out;
}

// Published vectors, each checked in both directions; where the tweak is zero, a plain key on a
// fresh engine must give the same result, since a fresh engine has a zero tweak.
TEST(ThreefishEngine, PublishedVectors) {
    for (const auto& r : test::readVectorFile("threefish/threefish.vec")) {
        SCOPED_TRACE("line " + std::to_string(r.line));
        const int bits = static_cast<int>(r.number("bits"));
        const ByteArray key = r.bytes("key"), plain = r.bytes("plain"), cipher = r.bytes("cipher");
        // A record without a tweak is run with 16 zero bytes.
        const ByteArray tweak = r.has("tweak") ? r.bytes("tweak") : ByteArray(16, 0);

        ThreefishEngine engine(bits);
        engine.init(true, tweakParam(key, tweak));
        EXPECT_EQ(test::toHex(run(engine, plain)), test::toHex(cipher));
        engine.init(false, tweakParam(key, tweak));
        EXPECT_EQ(test::toHex(run(engine, cipher)), test::toHex(plain));

        if (tweak == ByteArray(16, 0)) {
            ThreefishEngine fresh(bits);
            fresh.init(true, keyParam(key));
            EXPECT_EQ(test::toHex(run(fresh, plain)), test::toHex(cipher));
        }
    }
}

// The tweaked 1024-bit vector: the tweak set by an earlier init stays when a later init brings
// only a key, whether the tweak came through bytes or words.
TEST(ThreefishEngine, TweakSurvivesKeyOnlyInit) {
    const auto records = test::readVectorFile("threefish/threefish.vec");
    // Takes the file's last record, and the two asserts below stop the test if it is not the
    // tweaked 1024-bit one.
    const auto& r = records.back();
    ASSERT_EQ(r.text("bits"), "1024");
    const ByteArray key = r.bytes("key"), tweak = r.bytes("tweak"), plain = r.bytes("plain");
    ASSERT_NE(tweak, ByteArray(16, 0));

    ThreefishEngine viaBytes(1024);
    // The first init brings a throwaway key of 128 bytes of 1 with the real tweak; after the
    // key-only init the record's cipher text can only come out if the key was replaced and the
    // tweak kept.
    viaBytes.init(true, tweakParam(ByteArray(128, 1), tweak));
    viaBytes.init(true, keyParam(key));
    EXPECT_EQ(test::toHex(run(viaBytes, plain)), r.text("cipher"));

    ThreefishEngine viaWords(1024);
    // bytesToWord reads little-endian (see WordHelpers), so these two words hold the same tweak as
    // the 16 bytes.
    const LongArray tweakWords{ThreefishEngine::bytesToWord(tweak, 0), ThreefishEngine::bytesToWord(tweak, 8)};
    viaWords.init(true, nullptr, &tweakWords);
    viaWords.init(true, keyParam(key));
    EXPECT_EQ(test::toHex(run(viaWords, plain)), r.text("cipher"));
}

// A key whose words XOR to the key-schedule constant has a zero parity word; it is a valid key.
TEST(ThreefishEngine, KeyWithZeroParityWordIsUsable) {
    for (int bits : {256, 512, 1024}) {
        SCOPED_TRACE(bits);
        ThreefishEngine engine(bits);
        const int nw = bits / 64;
        // nw - 1 equal words (an odd count) leave one copy of their value in the XOR.
        LongArray key(static_cast<std::size_t>(nw), 0x0123456789ABCDEFLL);
        // For 256 bits, nw is 4: C_240 ^ (C_240 ^ v) ^ v ^ v ^ v leaves 0, and 8 and 16 words work
        // the same since 7 and 15 are odd.
        key[0] = ThreefishEngine::C_240 ^ 0x0123456789ABCDEFLL;
        std::int64_t parity = ThreefishEngine::C_240;
        for (auto w : key) parity ^= w;
        ASSERT_EQ(parity, 0);

        const LongArray tweak{5, 6};
        engine.init(true, &key, &tweak);
        LongArray block(static_cast<std::size_t>(nw), 42), encrypted(block.size());
        // The word form returns the number of words processed, nw.
        EXPECT_EQ(engine.processBlock(block, encrypted), nw);
        EXPECT_NE(encrypted, block);
        // Two null pointers change only the direction; decryption gives back the block only
        // because key and tweak from the last init are kept.
        engine.init(false, nullptr, nullptr);
        LongArray decrypted(block.size());
        engine.processBlock(encrypted, decrypted);
        EXPECT_EQ(decrypted, block);
    }
}

#ifdef ENCENGINE_HAVE_BOTAN
// The zero-parity key and random keys, tweaks and blocks against Botan's Threefish-512.
TEST(ThreefishEngine, Threefish512MatchesBotan) {
    auto botan = Botan::BlockCipher::create_or_throw("Threefish-512");
    auto* tweakable = dynamic_cast<Botan::Tweakable_Block_Cipher*>(botan.get());
    ASSERT_NE(tweakable, nullptr);
    for (unsigned seed = 0; seed < 8; ++seed) {
        ByteArray key = randomBytes(64, seed), tweak = randomBytes(16, seed + 100), block = randomBytes(64 * 3, seed + 200);
        if (seed == 0) {
            // The last word is chosen to make the parity word zero.
            std::int64_t parity = ThreefishEngine::C_240;
            for (int i = 0; i < 7; ++i) parity ^= ThreefishEngine::bytesToWord(key, 8 * i);
            // Writing that value as word 7 makes C_240 ^ w0 ^ ... ^ w7 zero, the same construction
            // as in KeyWithZeroParityWordIsUsable.
            ThreefishEngine::wordToBytes(parity, key, 56);
        }
        ThreefishEngine ours(512);
        ours.init(true, tweakParam(key, tweak));
        botan->set_key(reinterpret_cast<const uint8_t*>(key.data()), key.size());
        tweakable->set_tweak(reinterpret_cast<const uint8_t*>(tweak.data()), tweak.size());
        ByteArray expected(block.size());
        // Botan gets the same key and tweak bytes and encrypts the 192 bytes as 3 blocks, which
        // run() splits the same way.
        botan->encrypt_n(reinterpret_cast<const uint8_t*>(block.data()), reinterpret_cast<uint8_t*>(expected.data()), 3);
        EXPECT_EQ(test::toHex(run(ours, block)), test::toHex(expected)) << "seed " << seed;
    }
}
#endif

TEST(ThreefishEngine, RoundTripInPlaceForEverySize) {
    for (int bits : {256, 512, 1024}) {
        SCOPED_TRACE(bits);
        // The key is one block long; plain is a block plus 3 bytes, so processing at offset 3
        // exercises offsets and leaves the first 3 bytes untouched.
        const auto bytes = static_cast<std::size_t>(bits / 8);
        const ByteArray key = randomBytes(bytes, 1), tweak = randomBytes(16, 2), plain = randomBytes(bytes + 3, 3);
        ThreefishEngine engine(bits);
        EXPECT_EQ(engine.getAlgorithmName(), "Threefish-" + std::to_string(bits));
        EXPECT_EQ(engine.getBlockSize(), bits / 8);

        ByteArray buffer = plain;
        engine.init(true, tweakParam(key, tweak));
        // Input and output are the same buffer at the same offset: the in-place case.
        engine.processBlock(buffer, 3, buffer, 3);
        const ByteArray encrypted = buffer;
        engine.reset();
        engine.processBlock(plain, 3, buffer, 3);  // reset kept key and tweak
        EXPECT_EQ(buffer, encrypted);
        engine.init(false, tweakParam(key, tweak));
        engine.processBlock(buffer, 3, buffer, 3);
        // The whole buffer is compared, so the 3 bytes before the block must also be unchanged.
        EXPECT_EQ(buffer, plain);
    }
}

// A failed init leaves key, tweak and direction as they were.
TEST(ThreefishEngine, FailedInitChangesNothing) {
    const ByteArray key = randomBytes(32, 7), tweak = randomBytes(16, 8), block = randomBytes(32, 9);
    ThreefishEngine reference(256);
    reference.init(true, tweakParam(key, tweak));
    const ByteArray expected = run(reference, block);

    ThreefishEngine engine(256);
    engine.init(true, tweakParam(key, tweak));
    // Each of these four inits is wrong in one way only: a 15-byte tweak, a 31-byte key, a 5-word
    // key, a 3-word tweak.
    EXPECT_THROW(engine.init(false, tweakParam(ByteArray(32, 0), ByteArray(15, 0))), InvalidArgumentError);
    EXPECT_THROW(engine.init(false, keyParam(ByteArray(31, 0))), InvalidArgumentError);
    const LongArray goodKey(4, 3), badKey(5, 0), badTweak(3, 0);
    EXPECT_THROW(engine.init(false, &badKey, nullptr), InvalidArgumentError);
    EXPECT_THROW(engine.init(false, &goodKey, &badTweak), InvalidArgumentError);
    // Still encrypts with the first key and tweak, so none of the failed inits changed key, tweak
    // or direction.
    EXPECT_EQ(run(engine, block), expected);
}

// A parameter type the engine does not know; its class name shows up in the error message.
class OtherParameters final : public CipherParameters {
public:
    std::string getClassName() const override { return "OtherParameters"; }
};

// Catches only E; an exception of any other type is not caught here and escapes the test body.
template <class E>
void expectError(const std::function<void()>& action, const std::string& message) {
    try {
        action();
        ADD_FAILURE() << "no exception, expected: " << message;
    } catch (const E& e) {
        EXPECT_EQ(e.getMessage(), message);
    }
}

TEST(ThreefishEngine, Failures) {
    ThreefishEngine engine(1024);
    ByteArray block(128), small(127);
    LongArray words(16), longer(17);

    // 128 is not one of the three block sizes, so the constructor throws.
    expectError<InvalidArgumentError>([] { ThreefishEngine bad(128); },
                                      "Invalid blocksize - Threefish is defined with block size of 256, 512, or 1024 bits");
    expectError<InvalidStateError>([&] { engine.processBlock(block, 0, block, 0); }, "Threefish engine not initialised");
    expectError<InvalidStateError>([&] { engine.processBlock(words, words); }, "Threefish engine not initialised");
    expectError<InvalidArgumentError>([&] { engine.init(true, std::make_shared<OtherParameters>()); },
                                      "Invalid parameter passed to Threefish init - OtherParameters");
    expectError<InvalidArgumentError>([&] { engine.init(true, keyParam(ByteArray(64))); },
                                      "Threefish key must be same size as block (128 bytes)");
    expectError<InvalidArgumentError>([&] { engine.init(true, tweakParam(ByteArray(128), ByteArray(15))); },
                                      "Threefish tweak must be 16 bytes");
    expectError<InvalidArgumentError>([&] { engine.init(true, &longer, nullptr); },
                                      "Threefish key must be same size as block (16 words)");
    const LongArray threeWords(3);
    expectError<InvalidArgumentError>([&] { engine.init(true, nullptr, &threeWords); }, "Tweak must be 2 words.");
    // Null parameters, and tweakable parameters with a null key, raise NullReferenceError instead
    // of InvalidArgumentError.
    EXPECT_THROW(engine.init(true, nullptr), NullReferenceError);
    EXPECT_THROW(engine.init(true, std::make_shared<TweakableBlockCipherParameters>(nullptr, ByteArray(16))),
                 NullReferenceError);

    engine.init(true, keyParam(ByteArray(128)));
    // Both buffers are 127 bytes and the message names the output, so the byte form checks output
    // length first.
    expectError<DataLengthException>([&] { engine.processBlock(small, 0, small, 0); }, "Output buffer too short");
    expectError<DataLengthException>([&] { engine.processBlock(small, 0, block, 0); }, "Input buffer too short");
    // Offset 1 in a 128-byte buffer leaves 127 bytes, one short.
    expectError<DataLengthException>([&] { engine.processBlock(block, 1, block, 0); }, "Input buffer too short");
    // The word form takes exactly 16 words here: 17 is refused with the same message as a short
    // buffer.
    expectError<DataLengthException>([&] { engine.processBlock(longer, words); }, "Input buffer too short");
    expectError<DataLengthException>([&] { engine.processBlock(words, longer); }, "Output buffer too short");
    // Negative offsets raise IndexError, not DataLengthException.
    EXPECT_THROW(engine.processBlock(block, -1, block, 0), IndexError);
    EXPECT_THROW(engine.processBlock(block, 0, block, -1), IndexError);

    ByteArray eight(8);
    // Offset 1 in 8 bytes leaves 7, too few for a word; a negative offset raises IndexError
    // instead.
    EXPECT_THROW(ThreefishEngine::bytesToWord(eight, 1), InvalidArgumentError);
    EXPECT_THROW(ThreefishEngine::wordToBytes(0, eight, 1), InvalidArgumentError);
    ByteArray sixteen(16);
    EXPECT_THROW(ThreefishEngine::bytesToWord(sixteen, -1), IndexError);
    EXPECT_THROW(ThreefishEngine::wordToBytes(0, sixteen, -1), IndexError);
}

TEST(ThreefishEngine, WordHelpers) {
    ByteArray bytes = hex("00 0102030405060708 09");
    // Bytes 1 to 8 are read little-endian: byte 01 becomes the lowest byte of the word.
    EXPECT_EQ(ThreefishEngine::bytesToWord(bytes, 1), 0x0807060504030201LL);
    ThreefishEngine::wordToBytes(static_cast<std::int64_t>(0xF0E0D0C0B0A09080ULL), bytes, 1);
    // The word is written little-endian at offset 1, and bytes 0 and 9 keep their values.
    EXPECT_EQ(test::toHex(bytes), "008090a0b0c0d0e0f009");

    const std::int64_t x = static_cast<std::int64_t>(0x8000000000000001ULL);
    // Rotates left and then XORs: rotating x left by 1 gives 3, and 3 ^ 0 is 3.
    EXPECT_EQ(ThreefishEngine::rotlXor(x, 1, 0), 3);
    // 65 rotates like 1, giving 3, and 3 ^ 1 is 2.
    EXPECT_EQ(ThreefishEngine::rotlXor(x, 65, 1), 2);
    EXPECT_EQ(ThreefishEngine::rotlXor(x, 0, 0), x);
    // XORs and then rotates right: x ^ 1 is 0x8000000000000000, and rotating it right by 1 gives
    // 0x4000000000000000.
    EXPECT_EQ(ThreefishEngine::xorRotr(x, 1, 1), 0x4000000000000000LL);
    // A rotation of 64 leaves x as it was.
    EXPECT_EQ(ThreefishEngine::xorRotr(x, 64, 0), x);
}

}  // namespace
}  // namespace encengine
