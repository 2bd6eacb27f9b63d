/*
 * Tests CBC mode over AES. It checks the vectors from the shared file, then decryption in place
 * and after reset. A failed init must leave direction, IV and chain unchanged, and a refused
 * output write must leave the chain intact. A key-only init on a new mode uses an all-zero IV.
 * runBlocks processes 16-byte blocks in order, so the mode's chain carries from one call to the
 * next.
 */
#include <gtest/gtest.h>

#include "encengine/ciphers/engines/AESFastEngine.h"
#include "encengine/ciphers/modes/CBCBlockCipher.h"
#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/ParametersWithIV.h"
#include "tests/common/BlockCipherContract.h"
#include "tests/common/Expect.h"
#include "tests/common/TestSupport.h"

using namespace encengine;
using test::hex;
using test::toHex;

namespace {

CipherParametersPtr keyAndIv(const ByteArray& key, const ByteArray& iv) {
    return std::make_shared<ParametersWithIV>(std::make_shared<KeyParameter>(key), iv);
}

// The input length must be a multiple of 16, since each step processes one whole block.
ByteArray runBlocks(BlockCipher& mode, const ByteArray& in) {
    ByteArray out(in.size());
    for (std::size_t off = 0; off < in.size(); off += 16) {
        mode.processBlock(in, static_cast<int>(off), out, static_cast<int>(off));
    }
    return out;
}

const ByteArray kKey = hex("2b7e151628aed2a6abf7158809cf4f3c");
const ByteArray kIv = hex("000102030405060708090a0b0c0d0e0f");

}  // namespace

TEST(CBCBlockCipher, SP800_38A_Vectors) {
    for (const auto& v : test::readVectorFile("aes/modes.vec")) {
        // The file also holds other modes; only the CBC entries apply here.
        if (v.text("mode") != "CBC") continue;
        SCOPED_TRACE(v.text("source"));
        CBCBlockCipher enc(std::make_shared<AESFastEngine>()),
            dec(std::make_shared<AESFastEngine>());
        enc.init(true, keyAndIv(v.bytes("key"), v.bytes("iv")));
        dec.init(false, keyAndIv(v.bytes("key"), v.bytes("iv")));
        EXPECT_EQ(v.text("ciphertext"), toHex(runBlocks(enc, v.bytes("plaintext"))));
        EXPECT_EQ(v.text("plaintext"), toHex(runBlocks(dec, v.bytes("ciphertext"))));
        // In place, and again after reset.
        ByteArray data = v.bytes("ciphertext");
        // Without this reset, decryption would continue from the chain left by the earlier pass
        // instead of the IV.
        dec.reset();
        for (int off = 0; off < 64; off += 16)
            dec.processBlock(data, off, data, off);
        EXPECT_EQ(v.text("plaintext"), toHex(data));
    }
}

// A failed init leaves direction, IV and chain as they were.
TEST(CBCBlockCipher, FailedInitChangesNothing) {
    const ByteArray plain = test::pseudoRandomBytes(64, 1);
    CBCBlockCipher reference(std::make_shared<AESFastEngine>());
    reference.init(true, keyAndIv(kKey, kIv));
    const ByteArray expected = runBlocks(reference, plain);

    CBCBlockCipher mode(std::make_shared<AESFastEngine>());
    mode.init(true, keyAndIv(kKey, kIv));
    ByteArray out(64);
    // One block is processed first, so the refused inits below happen mid-message.
    mode.processBlock(plain, 0, out, 0);
    EXPECT_TRUE(test::raises<InvalidArgumentError>(
        [&] { mode.init(false, std::make_shared<ParametersWithIV>(nullptr, ByteArray(16, 9))); },
        "cannot change encrypting state without providing key."));
    EXPECT_TRUE(test::raises<InvalidArgumentError>(
        [&] { mode.init(true, keyAndIv(kKey, ByteArray(15))); },
        "initialisation vector must be the same length as block size"));
    EXPECT_TRUE(
        test::raises<InvalidArgumentError>([&] { mode.init(false, keyAndIv(ByteArray(20), kIv)); },
                                           "Key length not 128/192/256 bits."));
    // The remaining three blocks continue the chain. Matching the reference shows none of the
    // three refusals changed the state.
    for (int off = 16; off < 64; off += 16)
        mode.processBlock(plain, off, out, off);
    EXPECT_EQ(toHex(expected), toHex(out));
    // Only the IV, same direction, no key: allowed.
    mode.init(true, std::make_shared<ParametersWithIV>(nullptr, kIv));
    EXPECT_EQ(toHex(expected), toHex(runBlocks(mode, plain)));
}

// A block that cannot be written leaves the chain intact.
TEST(CBCBlockCipher, OutputFailureKeepsTheChain) {
    const ByteArray plain = test::pseudoRandomBytes(32, 2);
    CBCBlockCipher reference(std::make_shared<AESFastEngine>());
    reference.init(true, keyAndIv(kKey, kIv));
    const ByteArray expected = runBlocks(reference, plain);

    CBCBlockCipher mode(std::make_shared<AESFastEngine>());
    mode.init(true, keyAndIv(kKey, kIv));
    // tooShort has room for only 10 of the 16 bytes.
    ByteArray out(32), tooShort(10);
    mode.processBlock(plain, 0, out, 0);
    EXPECT_TRUE(test::raises<OutputLengthException>(
        [&] { mode.processBlock(plain, 16, tooShort, 0); }, "output buffer too short"));
    // The same block, retried into room, continues from the chain as it stood before the failure.
    mode.processBlock(plain, 16, out, 16);
    EXPECT_EQ(toHex(expected), toHex(out));
}

TEST(CBCBlockCipher, KeyOnlyInitKeepsTheIvAndNamesItself) {
    CBCBlockCipher mode(std::make_shared<AESFastEngine>());
    mode.init(true, std::make_shared<KeyParameter>(kKey));  // IV never set: all zero
    const ByteArray block = test::pseudoRandomBytes(16, 3);
    CBCBlockCipher zeroIv(std::make_shared<AESFastEngine>());
    zeroIv.init(true, keyAndIv(kKey, ByteArray(16)));
    EXPECT_EQ(toHex(runBlocks(zeroIv, block)), toHex(runBlocks(mode, block)));
    EXPECT_EQ("AES/CBC", mode.getAlgorithmName());
    // The mode reports the 16-byte block size of the AES engine beneath it.
    EXPECT_EQ(16, mode.getBlockSize());
}
