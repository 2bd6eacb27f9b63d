/*
 * Implements the reusable block-cipher contract checks and an EAX round-trip check. Each check
 * builds fresh engines through the contract's make and keys them through keyParams, which falls
 * back to a plain KeyParameter when the contract gives no keyParameters. All test data comes from
 * pseudoRandomBytes with fixed seeds, so every run repeats the same keys, blocks and messages.
 * Failures surface through gtest expectations and raises, which matches the exact exception class
 * and message. runEax drives one EAX message through init, processAADBytes, processBytes and
 * doFinal in that order, and the tamper checks replay the same parameters with one bit changed.
 */
#include "tests/common/BlockCipherContract.h"

#include <random>

#include "encengine/ciphers/modes/EAXBlockCipher.h"
#include "encengine/foundation/AEADParameters.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/ParametersWithIV.h"
#include "tests/common/Expect.h"
#include "tests/common/TestSupport.h"

namespace encengine::test {

// A fixed-seed mt19937 yields the same sequence on every platform. Each 32-bit draw keeps only its
// low byte.
ByteArray pseudoRandomBytes(std::size_t length, unsigned seed) {
    std::mt19937 gen(seed);
    ByteArray out(length);
    for (auto& b : out)
        b = static_cast<std::int8_t>(gen());
    return out;
}

namespace {

CipherParametersPtr keyParams(const BlockCipherContract& c, const ByteArray& key) {
    // This hook lets engines keyed by more than bare key bytes build their own parameter object
    // from the same key.
    if (c.keyParameters) return c.keyParameters(key);
    return std::make_shared<KeyParameter>(key);
}

// Every call makes a new engine, so engines from separate calls share no state.
BlockCipherPtr keyed(const BlockCipherContract& c, bool forEncryption, const ByteArray& key) {
    BlockCipherPtr engine = c.make();
    engine->init(forEncryption, keyParams(c, key));
    return engine;
}

// Processes the block at offset 0 in whichever direction the engine was keyed, into a fresh buffer
// of the same size. The returned length is ignored.
ByteArray encryptOne(BlockCipher& engine, const ByteArray& block) {
    ByteArray out(block.size());
    engine.processBlock(block, 0, out, 0);
    return out;
}

}  // namespace

// Both calls must raise InvalidStateError with the not-initialised message. The second call uses
// empty buffers, so an engine that checked lengths before the key would raise a different class.
void checkUseBeforeInitFails(const BlockCipherContract& c) {
    const BlockCipherPtr engine = c.make();
    const auto bs = static_cast<std::size_t>(engine->getBlockSize());
    ByteArray in(bs), out(bs), none;
    // The missing key is reported before any buffer check.
    EXPECT_TRUE(raises<InvalidStateError>([&] { engine->processBlock(in, 0, out, 0); },
                                          c.notInitialisedMessage));
    EXPECT_TRUE(raises<InvalidStateError>([&] { engine->processBlock(none, 0, none, 0); },
                                          c.notInitialisedMessage));
}

void checkDecryptInvertsEncrypt(const BlockCipherContract& c) {
    for (const int keySize : c.keySizes) {
        SCOPED_TRACE("key of " + std::to_string(keySize) + " bytes");
        // Seeding with 1 + keySize gives each key length its own key.
        const ByteArray key = pseudoRandomBytes(static_cast<std::size_t>(keySize), 1u + keySize);
        const BlockCipherPtr enc = keyed(c, true, key);
        const BlockCipherPtr dec = keyed(c, false, key);
        const int bs = enc->getBlockSize();
        // Three blocks at odd offsets on both sides.
        const ByteArray plain = pseudoRandomBytes(static_cast<std::size_t>(3 * bs + 5), 7);
        // With bs = 16, plain has 53 bytes with blocks at 5, 21 and 37, while cipher has 51 bytes
        // with blocks at 3, 19 and 35. Each block therefore ends exactly at the buffer's end.
        ByteArray cipher(static_cast<std::size_t>(3 * bs + 3));
        ByteArray back(static_cast<std::size_t>(3 * bs + 5));
        for (int b = 0; b < 3; ++b) {
            EXPECT_EQ(bs, enc->processBlock(plain, 5 + b * bs, cipher, 3 + b * bs));
            EXPECT_EQ(bs, dec->processBlock(cipher, 3 + b * bs, back, 5 + b * bs));
        }
        // The first five bytes are skipped: they are never processed, and back leaves them zero.
        EXPECT_EQ(toHex(ByteArray(plain.begin() + 5, plain.end())),
                  toHex(ByteArray(back.begin() + 5, back.end())));
        // This guards against an engine whose block function leaves the block unchanged.
        EXPECT_NE(toHex(ByteArray(plain.begin() + 5, plain.begin() + 5 + bs)),
                  toHex(ByteArray(cipher.begin() + 3, cipher.begin() + 3 + bs)));
        // Another key gives another block.
        ByteArray otherKey = key;
        // Flipping the low bit of the first key byte must change the ciphertext of the same block.
        otherKey[0] ^= 1;
        const ByteArray block(plain.begin(), plain.begin() + bs);
        EXPECT_NE(toHex(encryptOne(*enc, block)),
                  toHex(encryptOne(*keyed(c, true, otherKey), block)));
    }
}

// In each direction the block at offset 2 is processed into a separate buffer and in place. The
// first two bytes (four hex digits) are ignored because separate leaves them zero while same keeps
// data's.
void checkInPlace(const BlockCipherContract& c) {
    for (const int keySize : c.keySizes) {
        SCOPED_TRACE("key of " + std::to_string(keySize) + " bytes");
        const ByteArray key = pseudoRandomBytes(static_cast<std::size_t>(keySize), 2u + keySize);
        for (const bool forEncryption : {true, false}) {
            const BlockCipherPtr engine = keyed(c, forEncryption, key);
            const int bs = engine->getBlockSize();
            const ByteArray data = pseudoRandomBytes(static_cast<std::size_t>(bs + 2), 11);
            ByteArray separate(data.size());
            engine->processBlock(data, 2, separate, 2);
            ByteArray same = data;
            engine->processBlock(same, 2, same, 2);
            EXPECT_EQ(toHex(separate).substr(4), toHex(same).substr(4));
        }
    }
}

// Engine a processes a block and is reset, while b processes nothing first. Both must then give
// the same output for second, so reset keeps the key and leaves no state that alters later blocks.
void checkResetChangesNothing(const BlockCipherContract& c) {
    const ByteArray key = pseudoRandomBytes(static_cast<std::size_t>(c.keySizes.front()), 3);
    for (const bool forEncryption : {true, false}) {
        const BlockCipherPtr a = keyed(c, forEncryption, key);
        const BlockCipherPtr b = keyed(c, forEncryption, key);
        const auto bs = static_cast<std::size_t>(a->getBlockSize());
        const ByteArray first = pseudoRandomBytes(bs, 4), second = pseudoRandomBytes(bs, 5);
        encryptOne(*a, first);
        a->reset();
        EXPECT_EQ(toHex(encryptOne(*b, second)), toHex(encryptOne(*a, second)));
    }
}

// expected is taken before the failing init, and the engine must still reproduce it after each
// rejected init.
void checkFailedInitKeepsKey(const BlockCipherContract& c) {
    const ByteArray key = pseudoRandomBytes(static_cast<std::size_t>(c.keySizes.front()), 6);
    for (const bool forEncryption : {true, false}) {
        SCOPED_TRACE(forEncryption ? "encrypting" : "decrypting");
        const BlockCipherPtr engine = keyed(c, forEncryption, key);
        const ByteArray block =
            pseudoRandomBytes(static_cast<std::size_t>(engine->getBlockSize()), 8);
        const ByteArray expected = encryptOne(*engine, block);

        // By default the wrong parameters wrap a valid key in a ParametersWithIV with a 16-byte
        // zero IV.
        const CipherParametersPtr wrong = c.wrongParameters ? c.wrongParameters()
                                                            : std::make_shared<ParametersWithIV>(
                                                                  keyParams(c, key), ByteArray(16));
        // Init is tried in the opposite direction, so a partly applied init would show up as a
        // changed output.
        EXPECT_TRUE(raises<InvalidArgumentError>([&] { engine->init(!forEncryption, wrong); },
                                                 c.wrongParametersMessage));
        EXPECT_EQ(toHex(expected), toHex(encryptOne(*engine, block)));
        // A badKeySize of -1 skips this case. Here any Exception subclass is accepted and the
        // message is not checked.
        if (c.badKeySize >= 0) {
            const ByteArray badKey(static_cast<std::size_t>(c.badKeySize), 1);
            EXPECT_THROW(engine->init(!forEncryption, keyParams(c, badKey)), Exception);
            EXPECT_EQ(toHex(expected), toHex(encryptOne(*engine, block)));
        }
    }
}

// shortArray holds bs + 2 bytes, so offset 3 leaves only bs - 1 bytes to read from or write to.
// The final comparison requires that the rejected write changed nothing.
void checkShortBuffersFail(const BlockCipherContract& c) {
    const ByteArray key = pseudoRandomBytes(static_cast<std::size_t>(c.keySizes.front()), 9);
    const BlockCipherPtr engine = keyed(c, true, key);
    const int bs = engine->getBlockSize();
    ByteArray block(static_cast<std::size_t>(bs)),
        shortArray(static_cast<std::size_t>(bs + 2), 0x55);
    const ByteArray untouched = shortArray;
    EXPECT_TRUE(raises<DataLengthException>([&] { engine->processBlock(shortArray, 3, block, 0); },
                                            c.inputTooShortMessage));
    EXPECT_TRUE(raises<OutputLengthException>(
        [&] { engine->processBlock(block, 0, shortArray, 3); }, c.outputTooShortMessage));
    EXPECT_EQ(toHex(untouched), toHex(shortArray));
}

namespace {

// Holds the result of one EAX run: output is ciphertext plus tag when sealing and plaintext when
// opening, and mac is what getMac returns after doFinal.
struct EaxRun {
    ByteArray output;
    ByteArray mac;
};

// Runs one EAX message over a fresh engine, feeding the input in pieces of `step` bytes
// (0: all at once), and the associated data half through the parameters, half by hand.
EaxRun runEax(const BlockCipherContract& c, bool forEncryption, const ByteArray& key,
              const ByteArray& nonce, const ByteArray& ad, int macSizeInBits, const ByteArray& in,
              std::size_t step) {
    EAXBlockCipher eax(c.make());
    // With 7 bytes of associated data, half is 3. Bytes 0..2 go into AEADParameters and bytes 3..6
    // go through processAADBytes, so both routes must combine into one input.
    const std::size_t half = ad.size() / 2;
    eax.init(forEncryption, std::make_shared<AEADParameters>(
                                std::make_shared<KeyParameter>(key), macSizeInBits,
                                std::make_shared<ByteArray>(nonce),
                                std::make_shared<ByteArray>(ad.begin(), ad.begin() + half)));
    const ByteArray rest(ad.begin() + half, ad.end());
    eax.processAADBytes(rest, 0, static_cast<int>(rest.size()));
    EaxRun run;
    // The buffer is sized by getOutputSize, and the check after doFinal requires the written total
    // to fill it exactly.
    run.output.assign(static_cast<std::size_t>(eax.getOutputSize(static_cast<int>(in.size()))), 0);
    int written = 0;
    if (step == 0) {
        written = eax.processBytes(in, 0, static_cast<int>(in.size()), run.output, 0);
    } else {
        // For example, 37 bytes with a step of 5 are fed as seven pieces of 5 and one of 2.
        // Meanwhile written advances the output offset so the pieces land one after another.
        for (std::size_t off = 0; off < in.size(); off += step) {
            const int n = static_cast<int>(std::min(step, in.size() - off));
            written += eax.processBytes(in, static_cast<int>(off), n, run.output, written);
        }
    }
    written += eax.doFinal(run.output, written);
    EXPECT_EQ(run.output.size(), static_cast<std::size_t>(written));
    run.mac = eax.getMac();
    return run;
}

}  // namespace

void checkEAXRoundTripAndTamper(const BlockCipherContract& c, int macSizeInBits) {
    // A throwaway engine supplies the block size, which only shapes the nonce and message lengths.
    const int bs = c.make()->getBlockSize();
    const std::size_t macBytes = static_cast<std::size_t>(macSizeInBits / 8);
    for (const int keySize : c.keySizes) {
        const ByteArray key = pseudoRandomBytes(static_cast<std::size_t>(keySize), 21u + keySize);
        // The nonce is bs + 3 bytes long, which is not a whole number of blocks.
        const ByteArray nonce = pseudoRandomBytes(static_cast<std::size_t>(bs) + 3, 22);
        const ByteArray ad = pseudoRandomBytes(7, 23);
        // The lengths cover the empty message, the bytes around one block boundary, an odd
        // multi-block length and a 40-block message.
        for (const int len : {0, 1, bs - 1, bs, bs + 1, 3 * bs + 5, 40 * bs}) {
            SCOPED_TRACE("key of " + std::to_string(keySize) + " bytes, message of " +
                         std::to_string(len) + " bytes");
            const ByteArray plain = pseudoRandomBytes(static_cast<std::size_t>(len), 24u + len);
            const EaxRun sealed = runEax(c, true, key, nonce, ad, macSizeInBits, plain, 0);
            // The sealed output is the plaintext length plus macBytes of tag, and the next check
            // requires that tail to equal getMac.
            ASSERT_EQ(plain.size() + macBytes, sealed.output.size());
            EXPECT_EQ(toHex(sealed.mac),
                      toHex(ByteArray(sealed.output.end() - static_cast<std::ptrdiff_t>(macBytes),
                                      sealed.output.end())));
            // Feeding the input 1, 5 or bs bytes at a time must give the same ciphertext, and
            // decryption must restore the plaintext.
            for (const std::size_t step :
                 {std::size_t{1}, std::size_t{5}, static_cast<std::size_t>(bs)}) {
                EXPECT_EQ(
                    toHex(sealed.output),
                    toHex(runEax(c, true, key, nonce, ad, macSizeInBits, plain, step).output));
                EXPECT_EQ(toHex(plain),
                          toHex(runEax(c, false, key, nonce, ad, macSizeInBits, sealed.output, step)
                                    .output));
            }
            EXPECT_EQ(
                toHex(plain),
                toHex(runEax(c, false, key, nonce, ad, macSizeInBits, sealed.output, 0).output));

            // Any flipped bit fails the check; the plaintext written so far is wiped.
            auto expectRejected = [&](const ByteArray& k, const ByteArray& n, const ByteArray& a,
                                      const ByteArray& ct) {
                EAXBlockCipher eax(c.make());
                eax.init(false, std::make_shared<AEADParameters>(std::make_shared<KeyParameter>(k),
                                                                 macSizeInBits,
                                                                 std::make_shared<ByteArray>(n),
                                                                 std::make_shared<ByteArray>(a)));
                ByteArray out(
                    static_cast<std::size_t>(eax.getOutputSize(static_cast<int>(ct.size()))), 0);
                const int n1 = eax.processBytes(ct, 0, static_cast<int>(ct.size()), out, 0);
                EXPECT_TRUE(raises<InvalidCipherTextException>([&] { eax.doFinal(out, n1); },
                                                               "mac check in EAX failed"));
                // After the failed check the whole buffer must be zeros, including any plaintext
                // that processBytes had already written.
                EXPECT_EQ(toHex(ByteArray(out.size())), toHex(out));
            };
            ByteArray flipped = sealed.output;
            flipped.back() ^= 0x01;  // the tag
            expectRejected(key, nonce, ad, flipped);
            if (len > 0) {
                flipped = sealed.output;
                // Index len / 2 always falls inside the ciphertext part, since the tag starts at
                // len.
                flipped[static_cast<std::size_t>(len / 2)] ^= 0x40;  // the ciphertext
                expectRejected(key, nonce, ad, flipped);
            }
            ByteArray otherAd = ad;
            otherAd[3] ^= 0x08;
            expectRejected(key, nonce, otherAd, sealed.output);
            ByteArray otherNonce = nonce;
            otherNonce[0] ^= static_cast<std::int8_t>(0x80);
            expectRejected(key, otherNonce, ad, sealed.output);
        }
    }
    // Input shorter than the tag cannot hold one.
    const ByteArray key(static_cast<std::size_t>(c.keySizes.front()), 3);
    // The nonce is four zero bytes and there is no associated data; only the input length matters
    // here.
    EAXBlockCipher eax(c.make());
    eax.init(false,
             std::make_shared<AEADParameters>(std::make_shared<KeyParameter>(key), macSizeInBits,
                                              std::make_shared<ByteArray>(4)));
    // With a 128-bit tag this is 15 bytes, one short of a whole tag.
    const ByteArray shortInput(macBytes - 1);
    ByteArray out(macBytes);
    // processBytes must accept the short input without raising; the failure is expected only from
    // doFinal.
    eax.processBytes(shortInput, 0, static_cast<int>(shortInput.size()), out, 0);
    EXPECT_TRUE(raises<InvalidCipherTextException>([&] { eax.doFinal(out, 0); }, "data too short"));
}

}  // namespace encengine::test
