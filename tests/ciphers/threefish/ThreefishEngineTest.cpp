/*
 * Tests the Threefish block cipher engine at 256, 512 and 1024 bits: published vectors in both
 * directions, tweaks kept across inits, zero-parity keys, in-place use and reset, failed inits,
 * and the exact error for each bad setup or buffer. The word helpers, the engine's whole-block
 * counter and CBC-MAC paths, and EAX, counter mode and CMAC built on the engine are checked
 * against single-block results. Small helpers build plain or tweaked key parameters and run an
 * engine block by block over a buffer. A BlockCipherContract built per size feeds shared engine
 * checks. When Botan is available, results are also compared with Botan's Threefish-512 and its
 * EAX.
 */
#include <gtest/gtest.h>

#include <functional>

#include "encengine/ciphers/modes/CMac.h"
#include "encengine/ciphers/modes/EAXBlockCipher.h"
#include "encengine/ciphers/modes/SICBlockCipher.h"
#include "encengine/ciphers/threefish/ThreefishEngine.h"
#include "encengine/foundation/AEADParameters.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/ParametersWithIV.h"
#include "encengine/foundation/TweakableBlockCipherParameters.h"
#include "tests/common/BlockCipherContract.h"
#include "tests/common/Expect.h"
#include "tests/common/TestCiphers.h"
#include "tests/common/TestSupport.h"

#ifdef ENCENGINE_HAVE_BOTAN
#include <botan/aead.h>
#include <botan/block_cipher.h>
#endif

namespace encengine {
namespace {

using test::hex;
using test::toHex;

// Builds a key with no tweak. As the tests below show, the engine then keeps whatever tweak it
// already had, which is zero on a fresh engine.
CipherParametersPtr keyParam(const ByteArray& key) {
    return std::make_shared<KeyParameter>(key);
}

// Builds a key plus tweak. The engine accepts only a 16-byte tweak and a key exactly one block
// long.
CipherParametersPtr tweakParam(const ByteArray& key, const ByteArray& tweak) {
    return std::make_shared<TweakableBlockCipherParameters>(std::make_shared<KeyParameter>(key),
                                                            tweak);
}

// Processes the buffer in place-sized steps of one block, starting at offset 0, and expects each
// call to report a full block. For example, 192 bytes at a 64-byte block gives offsets 0, 64 and
// 128. A length that is not a whole number of blocks makes the last processBlock throw.
ByteArray run(ThreefishEngine& engine, const ByteArray& in) {
    ByteArray out(in.size());
    for (std::size_t off = 0; off < in.size();
         off += static_cast<std::size_t>(engine.getBlockSize())) {
        EXPECT_EQ(engine.processBlock(in, static_cast<int>(off), out, static_cast<int>(off)),
                  engine.getBlockSize());
    }
    return out;
}

// Each call site passes its own seed, so keys, tweaks and data within one test differ from one
// another.
ByteArray randomBytes(std::size_t n, unsigned seed) {
    return test::pseudoRandomBytes(n, seed);
}

// Published vectors, each checked in both directions; where the tweak is zero, a plain key on a
// fresh engine must give the same result, since a fresh engine has a zero tweak.
TEST(ThreefishEngine, PublishedVectors) {
    for (const auto& r : test::readVectorFile("threefish/threefish.vec")) {
        SCOPED_TRACE("line " + std::to_string(r.line));
        const int bits = static_cast<int>(r.number("bits"));
        const ByteArray key = r.bytes("key"), plain = r.bytes("plain"), cipher = r.bytes("cipher");
        // A record without a tweak stands for a zero tweak of 16 bytes.
        const ByteArray tweak = r.has("tweak") ? r.bytes("tweak") : ByteArray(16, 0);

        ThreefishEngine engine(bits);
        engine.init(true, tweakParam(key, tweak));
        EXPECT_EQ(test::toHex(run(engine, plain)), test::toHex(cipher));
        // The engine is re-initialised with the same key and tweak to check decryption on the same
        // instance.
        engine.init(false, tweakParam(key, tweak));
        EXPECT_EQ(test::toHex(run(engine, cipher)), test::toHex(plain));

        // Only zero-tweak records can be checked with a plain key, because a key-only init on a
        // fresh engine leaves the tweak at zero.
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
    // Relies on the file's last record being the tweaked 1024-bit vector; the two assertions stop
    // the test if it is not.
    const auto& r = records.back();
    ASSERT_EQ(r.text("bits"), "1024");
    const ByteArray key = r.bytes("key"), tweak = r.bytes("tweak"), plain = r.bytes("plain");
    ASSERT_NE(tweak, ByteArray(16, 0));

    ThreefishEngine viaBytes(1024);
    // The first init uses a throwaway all-0x01 key, so only its tweak can carry over. If the
    // key-only init below reset the tweak, the ciphertext would not match.
    viaBytes.init(true, tweakParam(ByteArray(128, 1), tweak));
    viaBytes.init(true, keyParam(key));
    EXPECT_EQ(test::toHex(run(viaBytes, plain)), r.text("cipher"));

    ThreefishEngine viaWords(1024);
    // bytesToWord reads little-endian words, so bytes 0..7 and 8..15 give the tweak's two words.
    const LongArray tweakWords{ThreefishEngine::bytesToWord(tweak, 0),
                               ThreefishEngine::bytesToWord(tweak, 8)};
    // A null key with tweak words sets only the tweak; the key comes from the next init.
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
        // Worked for 256 bits: key[0] = C_240 ^ v and three words equal to v. The XOR over the key
        // is C_240 ^ v ^ v = C_240, so XOR-ing C_240 in once more leaves 0.
        key[0] = ThreefishEngine::C_240 ^ 0x0123456789ABCDEFLL;
        std::int64_t parity = ThreefishEngine::C_240;
        for (auto w : key)
            parity ^= w;
        ASSERT_EQ(parity, 0);

        const LongArray tweak{5, 6};
        // Word-level init takes the key and tweak as pointers to word arrays.
        engine.init(true, &key, &tweak);
        LongArray block(static_cast<std::size_t>(nw), 42), encrypted(block.size());
        // The word-level processBlock returns the number of words processed, one block's worth.
        EXPECT_EQ(engine.processBlock(block, encrypted), nw);
        EXPECT_NE(encrypted, block);
        // Passing null key and tweak only switches the direction; the key and tweak from the
        // previous init stay.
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
    // Botan sets the tweak only through its Tweakable_Block_Cipher interface, so the cast must
    // succeed.
    auto* tweakable = dynamic_cast<Botan::Tweakable_Block_Cipher*>(botan.get());
    ASSERT_NE(tweakable, nullptr);
    for (unsigned seed = 0; seed < 8; ++seed) {
        // Three 64-byte blocks per seed, compared in one pass.
        ByteArray key = randomBytes(64, seed), tweak = randomBytes(16, seed + 100),
                  block = randomBytes(64 * 3, seed + 200);
        if (seed == 0) {
            // The last word is chosen to make the parity word zero.
            std::int64_t parity = ThreefishEngine::C_240;
            // XOR of the constant with the first seven key words; writing that value as the eighth
            // word makes the XOR over all eight words, with the constant, zero.
            for (int i = 0; i < 7; ++i)
                parity ^= ThreefishEngine::bytesToWord(key, 8 * i);
            // The eighth word occupies bytes 56..63 of the 64-byte key.
            ThreefishEngine::wordToBytes(parity, key, 56);
        }
        ThreefishEngine ours(512);
        ours.init(true, tweakParam(key, tweak));
        botan->set_key(reinterpret_cast<const uint8_t*>(key.data()), key.size());
        tweakable->set_tweak(reinterpret_cast<const uint8_t*>(tweak.data()), tweak.size());
        ByteArray expected(block.size());
        botan->encrypt_n(reinterpret_cast<const uint8_t*>(block.data()),
                         reinterpret_cast<uint8_t*>(expected.data()), 3);
        EXPECT_EQ(test::toHex(run(ours, block)), test::toHex(expected)) << "seed " << seed;
    }
}
#endif

TEST(ThreefishEngine, RoundTripInPlaceForEverySize) {
    for (int bits : {256, 512, 1024}) {
        SCOPED_TRACE(bits);
        const auto bytes = static_cast<std::size_t>(bits / 8);
        // Plain is three bytes longer than a block, so the block at offset 3 ends exactly at the
        // buffer's end.
        const ByteArray key = randomBytes(bytes, 1), tweak = randomBytes(16, 2),
                        plain = randomBytes(bytes + 3, 3);
        ThreefishEngine engine(bits);
        EXPECT_EQ(engine.getAlgorithmName(), "Threefish-" + std::to_string(bits));
        EXPECT_EQ(engine.getBlockSize(), bits / 8);

        ByteArray buffer = plain;
        engine.init(true, tweakParam(key, tweak));
        // Input and output are the same buffer at the same offset.
        engine.processBlock(buffer, 3, buffer, 3);
        const ByteArray encrypted = buffer;
        engine.reset();
        engine.processBlock(plain, 3, buffer, 3);  // reset kept key and tweak
        EXPECT_EQ(buffer, encrypted);
        // Decrypting in place over the encrypted block must restore the original bytes.
        engine.init(false, tweakParam(key, tweak));
        engine.processBlock(buffer, 3, buffer, 3);
        EXPECT_EQ(buffer, plain);
    }
}

// A failed init leaves key, tweak and direction as they were.
TEST(ThreefishEngine, FailedInitChangesNothing) {
    const ByteArray key = randomBytes(32, 7), tweak = randomBytes(16, 8),
                    block = randomBytes(32, 9);
    ThreefishEngine reference(256);
    reference.init(true, tweakParam(key, tweak));
    const ByteArray expected = run(reference, block);

    ThreefishEngine engine(256);
    engine.init(true, tweakParam(key, tweak));
    // A 15-byte tweak is rejected.
    EXPECT_THROW(engine.init(false, tweakParam(ByteArray(32, 0), ByteArray(15, 0))),
                 InvalidArgumentError);
    // A 31-byte key is one short of the 32-byte block.
    EXPECT_THROW(engine.init(false, keyParam(ByteArray(31, 0))), InvalidArgumentError);
    const LongArray goodKey(4, 3), badKey(5, 0), badTweak(3, 0);
    // Five words, where a 256-bit block needs four.
    EXPECT_THROW(engine.init(false, &badKey, nullptr), InvalidArgumentError);
    // A good key with a three-word tweak must also leave the old key in place, not half-applied.
    EXPECT_THROW(engine.init(false, &goodKey, &badTweak), InvalidArgumentError);
    // The engine still encrypts with the first key and tweak.
    EXPECT_EQ(run(engine, block), expected);
}

// A parameters type the engine does not accept; its class name appears in the error message
// checked below.
class OtherParameters final : public CipherParameters {
public:
    std::string getClassName() const override { return "OtherParameters"; }
};

TEST(ThreefishEngine, Failures) {
    ThreefishEngine engine(1024);
    ByteArray block(128), small(127);
    LongArray words(16), longer(17);

    // 128 bits is not one of the three allowed block sizes.
    EXPECT_TRUE(test::raises<InvalidArgumentError>(
        [] { ThreefishEngine bad(128); },
        "Invalid blocksize - Threefish is defined with block size of 256, 512, or 1024 bits"));
    // Before any init, both the byte and the word paths report the engine as not initialised.
    EXPECT_TRUE(test::raises<InvalidStateError>([&] { engine.processBlock(block, 0, block, 0); },
                                                "Threefish engine not initialised"));
    EXPECT_TRUE(test::raises<InvalidStateError>([&] { engine.processBlock(words, words); },
                                                "Threefish engine not initialised"));
    EXPECT_TRUE(test::raises<InvalidArgumentError>(
        [&] { engine.init(true, std::make_shared<OtherParameters>()); },
        "Invalid parameter passed to Threefish init - OtherParameters"));
    // A 64-byte key against a 128-byte block; the message gives the expected size in bytes.
    EXPECT_TRUE(
        test::raises<InvalidArgumentError>([&] { engine.init(true, keyParam(ByteArray(64))); },
                                           "Threefish key must be same size as block (128 bytes)"));
    EXPECT_TRUE(test::raises<InvalidArgumentError>(
        [&] { engine.init(true, tweakParam(ByteArray(128), ByteArray(15))); },
        "Threefish tweak must be 16 bytes"));
    // The word-level check gives the expected size in words instead.
    EXPECT_TRUE(
        test::raises<InvalidArgumentError>([&] { engine.init(true, &longer, nullptr); },
                                           "Threefish key must be same size as block (16 words)"));
    const LongArray threeWords(3);
    EXPECT_TRUE(test::raises<InvalidArgumentError>([&] { engine.init(true, nullptr, &threeWords); },
                                                   "Tweak must be 2 words."));
    // A null parameters object and a tweaked parameter with a null key both raise
    // NullReferenceError, not an argument error.
    EXPECT_THROW(engine.init(true, nullptr), NullReferenceError);
    EXPECT_THROW(
        engine.init(true, std::make_shared<TweakableBlockCipherParameters>(nullptr, ByteArray(16))),
        NullReferenceError);

    // An all-zero key is enough to get past the init check and reach the buffer checks.
    engine.init(true, keyParam(ByteArray(128)));
    // Both buffers are short here, yet the output error is reported, so the output is checked
    // before the input.
    EXPECT_TRUE(test::raises<DataLengthException>([&] { engine.processBlock(small, 0, small, 0); },
                                                  "Output buffer too short"));
    EXPECT_TRUE(test::raises<DataLengthException>([&] { engine.processBlock(small, 0, block, 0); },
                                                  "Input buffer too short"));
    // Offset 1 in a 128-byte buffer leaves only 127 bytes of input.
    EXPECT_TRUE(test::raises<DataLengthException>([&] { engine.processBlock(block, 1, block, 0); },
                                                  "Input buffer too short"));
    EXPECT_TRUE(test::raises<DataLengthException>([&] { engine.processBlock(longer, words); },
                                                  "Input buffer too short"));
    EXPECT_TRUE(test::raises<DataLengthException>([&] { engine.processBlock(words, longer); },
                                                  "Output buffer too short"));
    // Negative offsets raise IndexError rather than DataLengthException.
    EXPECT_THROW(engine.processBlock(block, -1, block, 0), IndexError);
    EXPECT_THROW(engine.processBlock(block, 0, block, -1), IndexError);

    // Skein's step checks what the word-level init and processBlock check, and the block's range.
    const LongArray tweak(2);
    // encryptFeedForward takes key words, tweak words, a byte block with its offset, and output
    // words.
    EXPECT_TRUE(test::raises<InvalidArgumentError>(
        [&] { engine.encryptFeedForward(longer, tweak, block, 0, words); },
        "Threefish key must be same size as block (16 words)"));
    EXPECT_TRUE(test::raises<InvalidArgumentError>(
        [&] { engine.encryptFeedForward(words, threeWords, block, 0, words); },
        "Tweak must be 2 words."));
    EXPECT_TRUE(test::raises<DataLengthException>(
        [&] { engine.encryptFeedForward(words, tweak, block, 0, longer); },
        "Output buffer too short"));
    // Offset 1 leaves only 127 bytes of the 128-byte block.
    EXPECT_THROW(engine.encryptFeedForward(words, tweak, block, 1, words), IndexError);

    ByteArray eight(8);
    // Offset 1 in 8 bytes leaves 7, which is an argument error; a negative offset is an IndexError
    // instead.
    EXPECT_THROW(ThreefishEngine::bytesToWord(eight, 1), InvalidArgumentError);
    EXPECT_THROW(ThreefishEngine::wordToBytes(0, eight, 1), InvalidArgumentError);
    ByteArray sixteen(16);
    EXPECT_THROW(ThreefishEngine::bytesToWord(sixteen, -1), IndexError);
    EXPECT_THROW(ThreefishEngine::wordToBytes(0, sixteen, -1), IndexError);
}

TEST(ThreefishEngine, WordHelpers) {
    ByteArray bytes = hex("00 0102030405060708 09");
    // Little-endian: the byte at the offset, 0x01, becomes the low byte of the word.
    EXPECT_EQ(ThreefishEngine::bytesToWord(bytes, 1), 0x0807060504030201LL);
    ThreefishEngine::wordToBytes(static_cast<std::int64_t>(0xF0E0D0C0B0A09080ULL), bytes, 1);
    // The low byte 0x80 is written first at offset 1, and bytes 0 and 9 keep their values.
    EXPECT_EQ(test::toHex(bytes), "008090a0b0c0d0e0f009");

    const std::int64_t x = static_cast<std::int64_t>(0x8000000000000001ULL);
    // rotl(x, 1) moves the top bit to bit 0, giving 0x...03; XOR with 0 leaves 3.
    EXPECT_EQ(ThreefishEngine::rotlXor(x, 1, 0), 3);
    // A rotation of 65 acts as 1, giving 3; XOR with 1 leaves 2.
    EXPECT_EQ(ThreefishEngine::rotlXor(x, 65, 1), 2);
    EXPECT_EQ(ThreefishEngine::rotlXor(x, 0, 0), x);
    // The XOR comes first: x ^ 1 = 0x8000000000000000, and rotating that right by 1 gives
    // 0x4000000000000000.
    EXPECT_EQ(ThreefishEngine::xorRotr(x, 1, 1), 0x4000000000000000LL);
    // A rotation of 64 acts as 0, so x comes back unchanged.
    EXPECT_EQ(ThreefishEngine::xorRotr(x, 64, 0), x);
}

}  // namespace
}  // namespace encengine

namespace encengine {
namespace {

// Accepts exactly one key length, the block size in bytes, and uses one byte over it as the bad
// size. As the message shows, the contract's wrong-parameter case passes a ParametersWithIV.
test::BlockCipherContract threefishContract(int bits) {
    test::BlockCipherContract c;
    c.make = [bits] { return std::make_shared<ThreefishEngine>(bits); };
    c.keySizes = {bits / 8};
    c.notInitialisedMessage = "Threefish engine not initialised";
    c.wrongParametersMessage = "Invalid parameter passed to Threefish init - ParametersWithIV";
    c.badKeySize = bits / 8 + 1;
    return c;
}

// The shared engine contract, for every size, with plain keys and with tweaked ones. Use before
// init and short buffers are in Failures: Threefish checks the output buffer before the key.
TEST(ThreefishContract, EverySizeWithAndWithoutTweak) {
    for (int bits : {256, 512, 1024}) {
        for (bool withTweak : {false, true}) {
            SCOPED_TRACE(std::to_string(bits) + (withTweak ? " with tweak" : ""));
            auto c = threefishContract(bits);
            if (withTweak)
                c.keyParameters = [](const ByteArray& key) {
                    return tweakParam(key, randomBytes(16, 77));
                };
            test::checkDecryptInvertsEncrypt(c);
            test::checkInPlace(c);
            test::checkResetChangesNothing(c);
            test::checkFailedInitKeepsKey(c);
        }
    }
}

// The catalogue's cipher: Threefish-1024 under EAX with a 32-byte tag.
TEST(ThreefishEAX, Threefish1024With256BitTag) {
    // 256 is the tag length in bits, one 32-byte tag.
    test::checkEAXRoundTripAndTamper(threefishContract(1024), 256);
}

// The whole-block paths give what one processBlock per block gives, in both directions, with
// the output written over the input.
TEST(ThreefishEngine, WholeBlockPathsMatchSingleBlocks) {
    for (int bits : {256, 512, 1024}) {
        for (bool forEncryption : {true, false}) {
            SCOPED_TRACE(std::to_string(bits) + (forEncryption ? " encrypting" : " decrypting"));
            const auto bs = static_cast<std::size_t>(bits / 8);
            ThreefishEngine engine(bits);
            engine.init(forEncryption, tweakParam(randomBytes(bs, 41), randomBytes(16, 42)));
            // One block through processBlock, in whatever direction the engine was set up for. In
            // the decrypting case, the expected values below are built on the inverse permutation.
            const auto f = [&](const ByteArray& block) {
                ByteArray out(bs);
                engine.processBlock(block, 0, out, 0);
                return out;
            };
            const auto xorOf = [](ByteArray a, const ByteArray& b) {
                for (std::size_t i = 0; i < a.size(); ++i)
                    a[i] ^= b[i];
                return a;
            };
            // Copies the i-th whole block out of data.
            const auto blockAt = [bs](const ByteArray& data, std::size_t i) {
                return ByteArray(data.begin() + static_cast<std::ptrdiff_t>(i * bs),
                                 data.begin() + static_cast<std::ptrdiff_t>((i + 1) * bs));
            };
            const std::size_t blocks = 3;
            const ByteArray data = randomBytes(blocks * bs, 43);
            ByteArray counter(bs, 0);
            // Traced: the blocks use counters ending FE, then FF, then 01 00, and the counter
            // finishes at 01 01.
            counter[bs - 1] = -2;  // the increment carries into the next byte
            const ByteArray chain0 = randomBytes(bs, 44), pending0 = randomBytes(bs, 45);

            // Expected, block by block.
            ByteArray ctrOut, ctr = counter, chain = chain0, pending = pending0, macChain = chain0,
                              both;
            // Big-endian increment: from the last byte back, stopping at the first byte that does
            // not wrap to zero.
            const auto increment = [](ByteArray& c) {
                for (std::size_t i = c.size(); i-- > 0;) {
                    if (++c[i] != 0) break;
                }
            };
            // Three running results: a counter keystream XOR-ed into the data; a CBC-MAC over the
            // input; and a chain that absorbs the block left pending by the previous step. After
            // three blocks, that chain covers pending0 and outputs 0 and 1, while output 2 stays
            // pending.
            for (std::size_t i = 0; i < blocks; ++i) {
                const ByteArray out = xorOf(blockAt(data, i), f(ctr));
                increment(ctr);
                ctrOut.insert(ctrOut.end(), out.begin(), out.end());
                macChain = f(xorOf(macChain, blockAt(data, i)));
                chain = f(xorOf(chain, pending));
                pending = out;  // the MAC covers the output
                both.insert(both.end(), out.begin(), out.end());
            }

            ByteArray inPlace = data, counterCopy = counter;
            // The counter advances in the caller's buffer, so after the call it must equal the
            // expected counter.
            engine.ctrBlocks(counterCopy.data(), inPlace.data(), inPlace.data(), blocks);
            EXPECT_EQ(toHex(inPlace), toHex(ctrOut));
            EXPECT_EQ(toHex(counterCopy), toHex(ctr));

            ByteArray macState = chain0;
            // The CBC-MAC state is read and updated in place, one block per data block.
            engine.cbcMacBlocks(macState.data(), data.data(), blocks);
            EXPECT_EQ(toHex(macState), toHex(macChain));

            ByteArray combined = data, c2 = counter, ch2 = chain0, p2 = pending0;
            // true makes the pending block the counter-mode output, as in the expected loop.
            // Afterwards the chain and pending buffers must match what the loop left.
            engine.ctrCbcMacBlocks(c2.data(), ch2.data(), p2.data(), combined.data(),
                                   combined.data(), blocks, true);
            EXPECT_EQ(toHex(combined), toHex(both));
            EXPECT_EQ(toHex(ch2), toHex(chain));
            EXPECT_EQ(toHex(p2), toHex(pending));
        }
    }
    // The whole-block paths check initialisation just as processBlock does.
    ThreefishEngine fresh(512);
    ByteArray block(64);
    EXPECT_TRUE(test::raises<InvalidStateError>(
        [&] { fresh.ctrBlocks(block.data(), block.data(), block.data(), 1); },
        "Threefish engine not initialised"));
}

// EAX, counter mode and CMAC over the engine's whole-block paths give what they give over one
// block at a time; the last block of the decrypting EAX run goes through macOutput = false.
TEST(ThreefishEngine, ModesOverWholeBlockPathsMatchTheGenericRoute) {
    for (int bits : {256, 512, 1024}) {
        SCOPED_TRACE(bits);
        const auto bs = static_cast<std::size_t>(bits / 8);
        const auto key = std::make_shared<KeyParameter>(randomBytes(bs, 51));
        // Nine full blocks plus 7 bytes, so every mode also handles a partial final block; the
        // nonce is 20 bytes.
        const ByteArray message = randomBytes(bs * 9 + 7, 52), nonce = randomBytes(20, 53);
        // Index 0 is the bare engine and index 1 the same engine behind
        // test::ForwardingBlockCipher. The checks below require both to give identical output.
        const auto engines = [bits] {
            return std::vector<BlockCipherPtr>{std::make_shared<ThreefishEngine>(bits),
                                               std::make_shared<test::ForwardingBlockCipher>(
                                                   std::make_shared<ThreefishEngine>(bits))};
        };
        std::vector<std::string> sealed, opened, ctr, mac;
        for (const auto& engine : engines()) {
            EAXBlockCipher eax(engine);
            eax.init(true, std::make_shared<AEADParameters>(key, 256,
                                                            std::make_shared<ByteArray>(nonce)));
            // The output size includes the 32-byte tag.
            ByteArray out(
                static_cast<std::size_t>(eax.getOutputSize(static_cast<int>(message.size()))));
            // doFinal writes at the offset processBytes returned, after what processBytes already
            // wrote.
            eax.doFinal(out,
                        eax.processBytes(message, 0, static_cast<int>(message.size()), out, 0));
            sealed.push_back(toHex(out));

            eax.init(false, std::make_shared<AEADParameters>(key, 256,
                                                             std::make_shared<ByteArray>(nonce)));
            // When decrypting, the output size excludes the tag, so back should end up as long as
            // message.
            ByteArray back(
                static_cast<std::size_t>(eax.getOutputSize(static_cast<int>(out.size()))));
            eax.doFinal(back, eax.processBytes(out, 0, static_cast<int>(out.size()), back, 0));
            opened.push_back(toHex(back));
        }
        for (const auto& engine : engines()) {
            SICBlockCipher sic(engine);
            // The IV is all 0xFF bytes, the largest counter value.
            sic.init(true, std::make_shared<ParametersWithIV>(key, ByteArray(bs, -1)));
            ByteArray out(message.size());
            sic.processBytes(message, 0, static_cast<int>(message.size()), out, 0);
            ctr.push_back(toHex(out));
        }
        for (const auto& engine : engines()) {
            CMac cmac(engine);
            cmac.init(key);
            cmac.update(message, 0, static_cast<int>(message.size()));
            ByteArray out(static_cast<std::size_t>(cmac.getMacSize()));
            cmac.doFinal(out, 0);
            mac.push_back(toHex(out));
        }
        // Sealed output and CMAC tags must match across the two routes, and both decryptions must
        // give back the message.
        EXPECT_EQ(sealed[0], sealed[1]);
        EXPECT_EQ(opened[0], toHex(message));
        EXPECT_EQ(opened[1], toHex(message));
        EXPECT_EQ(ctr[0], ctr[1]);
        EXPECT_EQ(mac[0], mac[1]);
    }
}

#ifdef ENCENGINE_HAVE_BOTAN
// EAX over Threefish-512 against Botan's, with a 32-byte tag and associated data.
TEST(ThreefishEAX, Threefish512MatchesBotan) {
    // Covers no data, one byte, exactly one block, one block plus a byte, and many blocks.
    for (std::size_t length : {0u, 1u, 64u, 65u, 1000u}) {
        SCOPED_TRACE(length);
        const ByteArray key = randomBytes(64, 61), nonce = randomBytes(16, 62),
                        ad = randomBytes(9, 63);
        const ByteArray message = randomBytes(length, 64);
        EAXBlockCipher eax(std::make_shared<ThreefishEngine>(512));
        eax.init(true, std::make_shared<AEADParameters>(std::make_shared<KeyParameter>(key), 256,
                                                        std::make_shared<ByteArray>(nonce),
                                                        std::make_shared<ByteArray>(ad)));
        ByteArray ours(static_cast<std::size_t>(eax.getOutputSize(static_cast<int>(length))));
        eax.doFinal(ours, eax.processBytes(message, 0, static_cast<int>(length), ours, 0));

        // EAX(32) asks Botan for a 32-byte tag, matching the 256-bit tag given above.
        auto botan = Botan::AEAD_Mode::create_or_throw("Threefish-512/EAX(32)", Botan::ENCRYPTION);
        botan->set_key(reinterpret_cast<const uint8_t*>(key.data()), key.size());
        botan->set_associated_data(reinterpret_cast<const uint8_t*>(ad.data()), ad.size());
        botan->start(reinterpret_cast<const uint8_t*>(nonce.data()), nonce.size());
        Botan::secure_vector<uint8_t> buffer(message.begin(), message.end());
        // finish encrypts the buffer in place and appends the tag, so the buffer can be compared
        // with our output as a whole.
        botan->finish(buffer);
        EXPECT_EQ(toHex(ours), toHex(ByteArray(buffer.begin(), buffer.end())));
    }
}
#endif

}  // namespace
}  // namespace encengine
