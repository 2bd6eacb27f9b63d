/*
 * Tests EAXBlockCipher over AES and over test block ciphers. The `aead` and `eax` helpers build
 * keyed modes, and `seal` runs a whole message by sizing the output with getOutputSize, then
 * calling processBytes and doFinal, which also serves for decryption. The tests cover published
 * vectors, output-size queries, tags and their sizes, and repeated messages after doFinal. They
 * also check that a failed init leaves the message state intact and that the whole-block,
 * generic-cipher, byte-wise and in-place paths agree. Further tests cover short outputs, rejected
 * tags and use before init, 128-byte blocks, and, when Botan is available, nonce lengths against
 * Botan's EAX.
 */
#include <gtest/gtest.h>

#include "encengine/ciphers/engines/AESFastEngine.h"
#include "encengine/ciphers/modes/EAXBlockCipher.h"
#include "encengine/foundation/AEADParameters.h"
#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/ParametersWithIV.h"
#include "tests/common/BlockCipherContract.h"
#include "tests/common/Expect.h"
#include "tests/common/TestCiphers.h"
#include "tests/common/TestSupport.h"

#ifdef ENCENGINE_HAVE_BOTAN
#include <botan/aead.h>
#endif

using namespace encengine;
using test::hex;
using test::toHex;

namespace {

const ByteArray kKey = hex("233952dee4d5ed5f9b9c6d6ff80ff478");
const ByteArray kNonce = hex("62ec67f9c3a4a407fcb2a8c49031a8b3");

// The tag length is in bits. Associated data is optional; when ad is null the parameters carry
// none.
CipherParametersPtr aead(const ByteArray& key, int macBits, const ByteArray& nonce,
                         const ByteArray* ad = nullptr) {
    return std::make_shared<AEADParameters>(std::make_shared<KeyParameter>(key), macBits,
                                            std::make_shared<ByteArray>(nonce),
                                            ad ? std::make_shared<ByteArray>(*ad) : nullptr);
}

// Uses AES unless another engine is given, and initialises in the requested direction before
// returning.
std::unique_ptr<EAXBlockCipher> eax(bool forEncryption, const CipherParametersPtr& params,
                                    BlockCipherPtr engine = nullptr) {
    auto mode =
        std::make_unique<EAXBlockCipher>(engine ? engine : std::make_shared<AESFastEngine>());
    mode->init(forEncryption, params);
    return mode;
}

// Used for both directions. The output is sized by getOutputSize, and the bytes written must fill
// it exactly, which checks that query against the real output.
ByteArray seal(EAXBlockCipher& mode, const ByteArray& in) {
    ByteArray out(static_cast<std::size_t>(mode.getOutputSize(static_cast<int>(in.size()))));
    int n = mode.processBytes(in, 0, static_cast<int>(in.size()), out, 0);
    n += mode.doFinal(out, n);
    EXPECT_EQ(out.size(), static_cast<std::size_t>(n));
    return out;
}

}  // namespace

TEST(EAXBlockCipher, PublishedVectors) {
    for (const auto& v : test::readVectorFile("aes/eax.vec")) {
        SCOPED_TRACE(v.text("nonce"));
        const ByteArray header = v.bytes("header");
        EXPECT_EQ(v.text("ciphertext"),
                  toHex(seal(*eax(true, aead(v.bytes("key"), 128, v.bytes("nonce"), &header)),
                             v.bytes("plaintext"))));
        // Decrypting, with the header given through processAADBytes instead.
        auto dec = eax(false, aead(v.bytes("key"), 128, v.bytes("nonce")));
        // The header is given as AAD after init instead of in the parameters. A match shows the
        // two routes feed the same header MAC.
        dec->processAADBytes(header, 0, static_cast<int>(header.size()));
        EXPECT_EQ(v.text("plaintext"), toHex(seal(*dec, v.bytes("ciphertext"))));
    }
}

TEST(EAXBlockCipher, OutputSizes) {
    auto enc = eax(true, aead(kKey, 128, kNonce));
    // Five bytes plus the 16-byte tag make 21. Fifteen bytes make no whole block, so an update
    // outputs nothing, while 16 output one block.
    EXPECT_EQ(21, enc->getOutputSize(5));
    EXPECT_EQ(0, enc->getUpdateOutputSize(15));
    EXPECT_EQ(16, enc->getUpdateOutputSize(16));
    auto dec = eax(false, aead(kKey, 128, kNonce));
    // Decrypting, 15 bytes are shorter than the tag, giving 0, and 32 bytes give 32-16 = 16.
    EXPECT_EQ(0, dec->getOutputSize(15));
    EXPECT_EQ(16, dec->getOutputSize(32));
    EXPECT_EQ(16, dec->getUpdateOutputSize(32));
    ByteArray out(32);
    // Of 32 bytes, 16 are returned and the last 16 held, since they may be the tag.
    EXPECT_EQ(16, dec->processBytes(ByteArray(32), 0, 32, out, 0));
    EXPECT_EQ(0, dec->getOutputSize(0));  // the 16 bytes held back may be the tag
    EXPECT_EQ("AES/EAX", dec->getAlgorithmName());
    EXPECT_EQ(16, dec->getBlockSize());
    EXPECT_EQ("AES", dec->getUnderlyingCipher().getAlgorithmName());
}

TEST(EAXBlockCipher, MessagesInARowAndTheTag) {
    const ByteArray ad = hex("0102");
    auto enc = eax(true, aead(kKey, 128, kNonce, &ad));
    const ByteArray plain = test::pseudoRandomBytes(40, 1);
    const ByteArray first = seal(*enc, plain);
    // After doFinal the tag equals the last 16 bytes of the sealed output.
    EXPECT_EQ(toHex(ByteArray(first.end() - 16, first.end())), toHex(enc->getMac()));
    // doFinal leaves the mode ready for the same nonce and AD, so a second message seals
    // identically.
    EXPECT_EQ(toHex(first), toHex(seal(*enc, plain)));
    enc->reset();
    // reset clears the tag, which reads as 16 zero bytes, and the mode can still seal the same
    // output afterwards.
    EXPECT_EQ(toHex(ByteArray(16)), toHex(enc->getMac()));
    EXPECT_EQ(toHex(first), toHex(seal(*enc, plain)));
    // Associated data by hand, byte by byte, gives the same tag.
    auto byHand = eax(true, aead(kKey, 128, kNonce));
    // The AD goes in one byte at a time through processAADByte instead of the parameters.
    for (const auto b : ad)
        byHand->processAADByte(b);
    EXPECT_EQ(toHex(first), toHex(seal(*byHand, plain)));
    EXPECT_TRUE(test::raises<InvalidStateError>(
        [&] {
            ByteArray out(16);
            byHand->processByte(1, out, 0);
            byHand->processAADByte(1);
        },
        "AAD data cannot be added after encryption/decryption processing has begun."));
}

TEST(EAXBlockCipher, TagSizes) {
    // A ParametersWithIV gives half a block of tag and no associated data.
    auto withIv =
        eax(true, std::make_shared<ParametersWithIV>(std::make_shared<KeyParameter>(kKey), kNonce));
    // ParametersWithIV gives an 8-byte tag: 5+8 = 13 bytes, and those are the first 26 hex digits
    // of the full-tag output.
    const ByteArray sealed = seal(*withIv, ByteArray(5));
    EXPECT_EQ(13u, sealed.size());
    const ByteArray full = seal(*eax(true, aead(kKey, 128, kNonce)), ByteArray(5));
    EXPECT_EQ(toHex(full).substr(0, 26), toHex(sealed));
    // 100 bits are 12 bytes.
    EXPECT_EQ(17u, seal(*eax(true, aead(kKey, 100, kNonce)), ByteArray(5)).size());
    // No tag authenticates nothing, and a tag longer than the block cannot be made.
    for (const int bits : {0, 7, -8, 136}) {
        // 0 and 7 are below the 8-bit minimum, -8 is negative, and 136 exceeds the 128-bit block.
        EXPECT_TRUE(test::raises<InvalidArgumentError>([&] { eax(true, aead(kKey, bits, kNonce)); },
                                                       "EAX MAC size must be from 8 to 128 bits"))
            << bits;
    }
}

TEST(EAXBlockCipher, FailedInitKeepsTheMessageState) {
    auto enc = eax(true, aead(kKey, 128, kNonce));
    const ByteArray plain = test::pseudoRandomBytes(50, 2);
    const ByteArray expected = seal(*eax(true, aead(kKey, 128, kNonce)), plain);
    ByteArray out(expected.size());
    // Twenty bytes are processed before the failing inits. Each init must reject its parameters
    // without disturbing the message in progress, so the remaining 30 bytes still finish the
    // original message.
    int n = enc->processBytes(plain, 0, 20, out, 0);
    EXPECT_TRUE(test::raises<InvalidArgumentError>(
        [&] { enc->init(false, aead(ByteArray(20), 128, kNonce)); },
        "Key length not 128/192/256 bits."));
    EXPECT_TRUE(test::raises<InvalidArgumentError>([&] { enc->init(false, aead(kKey, 0, kNonce)); },
                                                   "EAX MAC size must be from 8 to 128 bits"));
    EXPECT_TRUE(test::raises<InvalidArgumentError>(
        [&] { enc->init(false, std::make_shared<KeyParameter>(kKey)); },
        "invalid parameters passed to EAX"));
    n += enc->processBytes(plain, 20, 30, out, n);
    n += enc->doFinal(out, n);
    EXPECT_EQ(toHex(expected), toHex(out));
}

// The fused whole-block path, the generic one and the byte-wise one agree, also in place.
TEST(EAXBlockCipher, AllPathsAgree) {
    const ByteArray ad = test::pseudoRandomBytes(19, 3);
    const ByteArray plain = test::pseudoRandomBytes(16 * 64 + 11, 4);
    // A 96-bit tag makes the output 12 bytes longer than the 16*64+11-byte plaintext.
    const ByteArray expected = seal(*eax(true, aead(kKey, 96, kNonce, &ad)), plain);
    // Wrapping AES in test::ForwardingBlockCipher sends the mode through its generic one-block
    // path.
    auto generic = std::make_shared<test::ForwardingBlockCipher>(std::make_shared<AESFastEngine>());
    EXPECT_EQ(toHex(expected),
              toHex(seal(*eax(true, aead(kKey, 96, kNonce, &ad), generic), plain)));
    auto byteWise = eax(true, aead(kKey, 96, kNonce, &ad));
    ByteArray out(expected.size());
    int n = 0;
    // processByte returns how many bytes it wrote, usually 0 until a block completes, so n tracks
    // the output offset.
    for (const auto b : plain)
        n += byteWise->processByte(b, out, n);
    byteWise->doFinal(out, n);
    EXPECT_EQ(toHex(expected), toHex(out));
    for (const bool forEncryption : {true, false}) {
        const ByteArray& in = forEncryption ? plain : expected;
        const ByteArray& want = forEncryption ? expected : plain;
        // Input and output share one buffer, grown to the larger of the two sizes, because
        // encryption appends the 12-byte tag.
        ByteArray same = in;
        same.resize(std::max(in.size(), want.size()));
        auto mode = eax(forEncryption, aead(kKey, 96, kNonce, &ad));
        int m = mode->processBytes(same, 0, static_cast<int>(in.size()), same, 0);
        m += mode->doFinal(same, m);
        // Trimmed to the bytes actually written, which drops the unused tail when decrypting.
        same.resize(static_cast<std::size_t>(m));
        EXPECT_EQ(toHex(want), toHex(same)) << (forEncryption ? "encrypting" : "decrypting");
    }
}

TEST(EAXBlockCipher, ShortOutputFailsWithoutLosingInput) {
    auto enc = eax(true, aead(kKey, 128, kNonce));
    const ByteArray plain = test::pseudoRandomBytes(40, 5);
    const ByteArray expected = seal(*eax(true, aead(kKey, 128, kNonce)), plain);
    // The 20-byte output takes the first 16-byte block; the second block would need bytes 16 to
    // 32.
    ByteArray small(20), out(expected.size());
    // The first block fits, the second does not.
    EXPECT_TRUE(test::raises<OutputLengthException>(
        [&] { enc->processBytes(plain, 0, 40, small, 0); }, "Output buffer is too short"));
    EXPECT_EQ(toHex(ByteArray(expected.begin(), expected.begin() + 16)),
              toHex(ByteArray(small.begin(), small.begin() + 16)));
    std::copy_n(small.begin(), 16, out.begin());
    // Everything up to the block that did not fit was taken; feed the rest.
    int n = 16 + enc->processBytes(plain, 31, 9, out, 16);
    // Offset 20 in a 20-byte array leaves no room for the final bytes and the tag. The failure
    // must leave the state intact for the doFinal that follows.
    EXPECT_TRUE(test::raises<OutputLengthException>([&] { enc->doFinal(small, 20); },
                                                    "Output buffer too short"));
    n += enc->doFinal(out, n);
    EXPECT_EQ(toHex(expected), toHex(out));
}

TEST(EAXBlockCipher, RejectedTagWipesThePlaintext) {
    const ByteArray plain = test::pseudoRandomBytes(70, 6);
    ByteArray sealed = seal(*eax(true, aead(kKey, 128, kNonce)), plain);
    // The sealed message is 70+16 = 86 bytes; flipping a bit of byte 3 corrupts the ciphertext.
    sealed[3] ^= 1;
    auto dec = eax(false, aead(kKey, 128, kNonce));
    ByteArray out(plain.size());
    int n = dec->processBytes(sealed, 0, 30, out, 0);
    n += dec->processBytes(sealed, 30, static_cast<int>(sealed.size()) - 30, out, n);
    // Of 86 bytes, 16 are held back as a possible tag, and whole blocks of the remaining 70 give
    // 64.
    EXPECT_EQ(64, n);
    EXPECT_TRUE(test::raises<InvalidCipherTextException>([&] { dec->doFinal(out, n); },
                                                         "mac check in EAX failed"));
    // After the tag check fails, the 64 plaintext bytes already written are zeroed, so the output
    // reads as all zeros.
    EXPECT_EQ(toHex(ByteArray(70)), toHex(out));
    EXPECT_TRUE(test::raises<InvalidCipherTextException>(
        [&] {
            auto d = eax(false, aead(kKey, 128, kNonce));
            ByteArray o(16);
            d->processBytes(sealed, 0, 15, o, 0);
            d->doFinal(o, 0);
        },
        "data too short"));
}

TEST(EAXBlockCipher, UseBeforeInit) {
    EAXBlockCipher mode(std::make_shared<AESFastEngine>());
    ByteArray out(32);
    EXPECT_TRUE(test::raises<InvalidStateError>(
        [&] { mode.processBytes(ByteArray(16), 0, 16, out, 0); }, "EAX mode not initialised"));
    EXPECT_TRUE(
        test::raises<InvalidStateError>([&] { mode.doFinal(out, 0); }, "EAX mode not initialised"));
    // reset before init raises nothing.
    mode.reset();  // harmless
}

// Threefish-1024-sized blocks: a 256-bit tag is the first 32 bytes of the 128-byte tag block.
TEST(EAXBlockCipher, LargeBlocks) {
    // XorBlockCipher(128) has 128-byte blocks. A 256-bit tag is 32 bytes, so 300 bytes seal to
    // 332.
    auto engine = std::make_shared<test::XorBlockCipher>(128);
    auto mode = eax(true, aead(test::pseudoRandomBytes(128, 7), 256, kNonce), engine);
    const ByteArray sealed = seal(*mode, test::pseudoRandomBytes(300, 8));
    EXPECT_EQ(332u, sealed.size());
    EXPECT_EQ(32u, mode->getMac().size());
    auto full = eax(true, aead(test::pseudoRandomBytes(128, 7), 1024, kNonce),
                    std::make_shared<test::XorBlockCipher>(128));
    const ByteArray fullSealed = seal(*full, test::pseudoRandomBytes(300, 8));
    // The full 1024-bit tag is the whole 128-byte tag block. Its output's first 332 bytes, the 300
    // ciphertext bytes and 32 tag bytes, equal the truncated-tag output.
    EXPECT_EQ(toHex(fullSealed).substr(0, 2 * 332), toHex(sealed));
}

#ifdef ENCENGINE_HAVE_BOTAN
// Nonces of every kind of length (none, shorter than a block, one block, longer) with and
// without associated data, against Botan's EAX: the nonce's MAC starts from the zero prefix
// block, whose step the mode takes from the subkey computation when a nonce follows it.
TEST(EAXBlockCipher, NonceLengthsMatchBotan) {
    const ByteArray key = test::pseudoRandomBytes(32, 70);
    // Seven nonce lengths, two AD lengths and three message lengths give 42 combinations, each
    // sealed by both implementations.
    for (const std::size_t nonceLength : {0u, 1u, 15u, 16u, 17u, 32u, 33u}) {
        for (const std::size_t adLength : {0u, 5u}) {
            for (const std::size_t length : {0u, 16u, 37u}) {
                SCOPED_TRACE(std::to_string(nonceLength) + "-byte nonce, " +
                             std::to_string(adLength) + " bytes of AD, " + std::to_string(length));
                const ByteArray nonce = test::pseudoRandomBytes(nonceLength, 71);
                const ByteArray ad = test::pseudoRandomBytes(adLength, 72);
                const ByteArray message = test::pseudoRandomBytes(length, 73);
                auto mode = eax(true, aead(key, 128, nonce, &ad));
                const ByteArray ours = seal(*mode, message);

                auto botan = Botan::AEAD_Mode::create_or_throw("AES-256/EAX", Botan::ENCRYPTION);
                botan->set_key(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
                botan->set_associated_data(reinterpret_cast<const std::uint8_t*>(ad.data()),
                                           ad.size());
                botan->start(reinterpret_cast<const std::uint8_t*>(nonce.data()), nonce.size());
                Botan::secure_vector<std::uint8_t> buffer(message.begin(), message.end());
                // finish encrypts the buffer in place and appends Botan's tag, giving the same
                // layout as seal.
                botan->finish(buffer);
                EXPECT_EQ(toHex(ByteArray(buffer.begin(), buffer.end())), toHex(ours));

                // The Botan-matching ciphertext must also decrypt back to the message through this
                // mode.
                auto open = eax(false, aead(key, 128, nonce, &ad));
                EXPECT_EQ(toHex(message), toHex(seal(*open, ours)));
            }
        }
    }
}
#endif
