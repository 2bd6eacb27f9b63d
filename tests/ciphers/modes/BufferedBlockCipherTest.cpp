/*
 * Tests BufferedBlockCipher and PaddedBufferedBlockCipher over AES in CBC mode, and over
 * SICBlockCipher for a stream mode, then the three paddings on their own. The helpers build CBC
 * ciphers with a fixed key and IV. runAll feeds input in pieces, sizes its output with
 * getOutputSize and finishes with doFinal. The checks cover output-size arithmetic and failures
 * that write nothing and reset the cipher. They also check that a random source given in
 * ParametersWithRandom reaches ISO10126 padding, and padCount's accepted and refused blocks.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "encengine/ciphers/engines/AESFastEngine.h"
#include "encengine/ciphers/modes/CBCBlockCipher.h"
#include "encengine/ciphers/modes/PaddedBufferedBlockCipher.h"
#include "encengine/ciphers/modes/SICBlockCipher.h"
#include "encengine/ciphers/paddings/ISO10126d2Padding.h"
#include "encengine/ciphers/paddings/ISO7816d4Padding.h"
#include "encengine/ciphers/paddings/PKCS7Padding.h"
#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/ParametersWithIV.h"
#include "encengine/foundation/ParametersWithRandom.h"
#include "tests/common/BlockCipherContract.h"
#include "tests/common/Expect.h"
#include "tests/common/TestSupport.h"

using namespace encengine;
using test::hex;
using test::toHex;

namespace {

const ByteArray kKey = hex("000102030405060708090a0b0c0d0e0f");
const ByteArray kIv = hex("0f0e0d0c0b0a09080706050403020100");

CipherParametersPtr keyAndIv() {
    return std::make_shared<ParametersWithIV>(std::make_shared<KeyParameter>(kKey), kIv);
}

BlockCipherPtr cbc() {
    return std::make_shared<CBCBlockCipher>(std::make_shared<AESFastEngine>());
}

// A null padding uses the constructor without a padding argument, which the first test shows is
// PKCS #7.
std::unique_ptr<PaddedBufferedBlockCipher> padded(
    bool forEncryption, std::shared_ptr<BlockCipherPadding> padding = nullptr) {
    auto c = padding ? std::make_unique<PaddedBufferedBlockCipher>(cbc(), padding)
                     : std::make_unique<PaddedBufferedBlockCipher>(cbc());
    c->init(forEncryption, keyAndIv());
    return c;
}

// All of `in` in pieces of `step` bytes, then doFinal; the output array is getOutputSize long.
ByteArray runAll(BufferedBlockCipher& c, const ByteArray& in, int step) {
    ByteArray out(static_cast<std::size_t>(c.getOutputSize(static_cast<int>(in.size()))));
    int n = 0;
    for (int off = 0; off < static_cast<int>(in.size()); off += step) {
        // The last piece is whatever remains: 100 bytes in steps of 7 end with a 2-byte piece.
        n += c.processBytes(in, off, std::min(step, static_cast<int>(in.size()) - off), out, n);
    }
    n += c.doFinal(out, n);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

}  // namespace

TEST(PaddedBufferedBlockCipher, RoundTripForEveryLengthAndSplit) {
    for (const auto& padding : std::vector<std::shared_ptr<BlockCipherPadding>>{
             std::make_shared<PKCS7Padding>(), std::make_shared<ISO7816d4Padding>(),
             std::make_shared<ISO10126d2Padding>()}) {
        // Lengths chosen around the 16-byte block boundaries, including empty input.
        for (const int len : {0, 1, 15, 16, 17, 32, 100}) {
            SCOPED_TRACE(padding->getPaddingName() + ", " + std::to_string(len) + " bytes");
            const ByteArray plain =
                test::pseudoRandomBytes(static_cast<std::size_t>(len), 1u + len);
            // A step of 1000 is longer than any input here, so encryption sends everything in one
            // call.
            const ByteArray sealed = runAll(*padded(true, padding), plain, 1000);
            // Padding always adds at least one byte: 0 becomes 16, 16 becomes 32, and 100 becomes
            // 112.
            EXPECT_EQ(static_cast<std::size_t>((len / 16 + 1) * 16), sealed.size());
            for (const int step : {1, 7, 16, 1000}) {
                EXPECT_EQ(toHex(plain), toHex(runAll(*padded(false, padding), sealed, step)));
            }
        }
    }
    // The default padding is PKCS #7: 16 bytes gain a block of 0x10.
    const ByteArray sealed = runAll(*padded(true), ByteArray(16), 16);
    auto dec = std::make_unique<CBCBlockCipher>(std::make_shared<AESFastEngine>());
    dec->init(false, keyAndIv());
    ByteArray last(16);
    // Raw CBC decryption without removing padding. The second block overwrites the first in last,
    // leaving only the padding block.
    dec->processBlock(sealed, 0, last, 0);
    dec->processBlock(sealed, 16, last, 0);
    EXPECT_EQ("10101010101010101010101010101010", toHex(last));
}

// update is the expected getUpdateOutputSize and total the expected getOutputSize, both for len
// more bytes after held.
struct SizeCase {
    bool forEncryption;
    int held;  // bytes already buffered
    int len;
    int update;
    int total;
};

TEST(PaddedBufferedBlockCipher, OutputSizes) {
    // Example: encrypting 5 held plus 12 bytes makes 17. One full block can leave now (update 16),
    // and padding rounds 17 up to 32. With only 11 more, the 16 bytes stay held (update 0).
    const SizeCase cases[] = {
        {true, 0, 16, 0, 32},    {false, 0, 16, 0, 16}, {true, 0, 0, 0, 16},
        {false, 0, 0, 0, 0},     {true, 0, 17, 16, 32}, {false, 0, 17, 16, 32},
        {true, 5, 11, 0, 32},    {true, 5, 12, 16, 32}, {false, 16, 0, 0, 16},
        {false, 16, 16, 16, 32}, {true, 16, 1, 16, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.held) + " held, " + std::to_string(c.len) + " more");
        auto cipher = padded(c.forEncryption);
        ByteArray sink(64);
        // Zero bytes are fed to fill the buffer to held; the 64-byte sink is larger than any
        // output they could produce.
        cipher->processBytes(ByteArray(static_cast<std::size_t>(c.held)), 0, c.held, sink, 0);
        EXPECT_EQ(c.update, cipher->getUpdateOutputSize(c.len));
        EXPECT_EQ(c.total, cipher->getOutputSize(c.len));
    }
}

TEST(PaddedBufferedBlockCipher, DecryptionFailures) {
    // 17 bytes cannot be a padded message.
    auto dec = padded(false);
    ByteArray out(32);
    // After 17 bytes one byte is left over, which cannot complete a block.
    dec->processBytes(ByteArray(17), 0, 17, out, 0);
    EXPECT_TRUE(test::raises<DataLengthException>([&] { dec->doFinal(out, 0); },
                                                  "last block incomplete in decryption"));

    // The padding check and the room check both fail before anything is written, and reset.
    const ByteArray sealed = runAll(*padded(true), test::pseudoRandomBytes(20, 5), 64);
    dec = padded(false);
    ByteArray tooShort(19, 0x33);
    // Only the first block is released. The second is kept for the padding check. tooShort leaves
    // 3 bytes of room after offset 16, but 20 − 16 = 4 plaintext bytes remain.
    EXPECT_EQ(16, dec->processBytes(sealed, 0, 32, tooShort, 0));
    const ByteArray before = tooShort;
    EXPECT_TRUE(test::raises<OutputLengthException>([&] { dec->doFinal(tooShort, 16); },
                                                    "output buffer too short"));
    // before was taken after the first 16 bytes were written, so this shows doFinal wrote no byte
    // at all.
    EXPECT_EQ(toHex(before), toHex(tooShort));
    // The same cipher decrypts the whole message again from the IV, showing the failed doFinal
    // reset it.
    EXPECT_EQ(toHex(test::pseudoRandomBytes(20, 5)), toHex(runAll(*dec, sealed, 32)));
}

TEST(PaddedBufferedBlockCipher, ParametersWithRandomFeedThePadding) {
    // Fills every request with 0x42 and counts calls, so the test can see how often the padding
    // draws randomness.
    struct CountingRandom : encengine::platform::SecureRandom {
        int calls = 0;
        void nextBytes(void* out, std::size_t size) override {
            ++calls;
            std::memset(out, 0x42, size);
        }
    };
    auto random = std::make_shared<CountingRandom>();
    PaddedBufferedBlockCipher enc(cbc(), std::make_shared<ISO10126d2Padding>());
    enc.init(true, std::make_shared<ParametersWithRandom>(keyAndIv(), random));
    const ByteArray sealed = runAll(enc, ByteArray(3), 16);
    EXPECT_EQ(12, random->calls);  // one 32-bit value per filler byte
    CBCBlockCipher raw(std::make_shared<AESFastEngine>());
    raw.init(false, keyAndIv());
    ByteArray block(16);
    raw.processBlock(sealed, 0, block, 0);
    // 3 plaintext bytes leave 13 bytes of padding: twelve 0x42 filler bytes and a final count byte
    // of 0x0d = 13.
    EXPECT_EQ("0000004242424242424242424242420d", toHex(block));
}

TEST(BufferedBlockCipher, PartialBlocksOnlyForStreamModes) {
    // With no padding, CBC input must end on a block boundary.
    BufferedBlockCipher overCbc(cbc());
    overCbc.init(true, keyAndIv());
    ByteArray out(32);
    // 21 bytes release one block and hold 5.
    EXPECT_EQ(16, overCbc.processBytes(ByteArray(21), 0, 21, out, 0));
    EXPECT_TRUE(test::raises<DataLengthException>([&] { overCbc.doFinal(out, 16); },
                                                  "data not block size aligned"));
    // It was reset: the next message starts from the IV again.
    BufferedBlockCipher fresh(cbc());
    fresh.init(true, keyAndIv());
    EXPECT_EQ(toHex(runAll(fresh, ByteArray(16), 16)), toHex(runAll(overCbc, ByteArray(16), 16)));

    // A SIC (counter) mode accepts a final partial block, so 21 bytes seal to 21 with no padding.
    BufferedBlockCipher overCtr(
        std::make_shared<SICBlockCipher>(std::make_shared<AESFastEngine>()));
    overCtr.init(true, keyAndIv());
    const ByteArray plain = test::pseudoRandomBytes(21, 6);
    const ByteArray sealed = runAll(overCtr, plain, 4);
    EXPECT_EQ(21u, sealed.size());
    SICBlockCipher ctr(std::make_shared<AESFastEngine>());
    ctr.init(true, keyAndIv());
    ByteArray expected(21);
    // Reference output from the counter mode used directly, without buffering.
    ctr.processBytes(plain, 0, 21, expected, 0);
    EXPECT_EQ(toHex(expected), toHex(sealed));
}

TEST(BufferedBlockCipher, FailuresLeaveTheStateUsable) {
    BufferedBlockCipher c(cbc());
    c.init(true, keyAndIv());
    ByteArray out(8);
    EXPECT_TRUE(
        test::raises<InvalidArgumentError>([&] { c.processBytes(ByteArray(4), 0, -1, out, 0); },
                                           "Can't have a negative input length!"));
    // 20 bytes would release a 16-byte block into an 8-byte array.
    EXPECT_TRUE(test::raises<OutputLengthException>(
        [&] { c.processBytes(ByteArray(20), 0, 20, out, 0); }, "output buffer too short"));
    c.processBytes(ByteArray(5), 0, 5, out, 0);
    // Only 4 bytes of room remain at offset 4 for the 5 held bytes. The expected message shows the
    // room check fires before any alignment check.
    EXPECT_TRUE(test::raises<OutputLengthException>([&] { c.doFinal(out, 4); },
                                                    "output buffer too short for doFinal()"));
    BufferedBlockCipher fresh(cbc());
    fresh.init(true, keyAndIv());
    // c, after three failures, matches a fresh cipher even when fed 7 bytes at a time. So the
    // failures left no held bytes or advanced chain behind.
    EXPECT_EQ(toHex(runAll(fresh, ByteArray(32), 32)), toHex(runAll(c, ByteArray(32), 7)));
    // processByte returns a block's count exactly when a block completes.
    BufferedBlockCipher bytes(cbc());
    bytes.init(true, keyAndIv());
    ByteArray sink(16);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(0, bytes.processByte(0, sink, 0));
    EXPECT_EQ(16, bytes.processByte(0, sink, 0));
}

struct PadCase {
    std::string padding;
    std::string block;  // hex
    // A count of -1 means padCount must raise "pad block corrupted".
    int count;          // -1: "pad block corrupted"
};

TEST(Paddings, PadCount) {
    // Any name other than PKCS7 or ISO7816-4 builds ISO10126-2.
    auto make = [](const std::string& name) -> std::shared_ptr<BlockCipherPadding> {
        if (name == "PKCS7") return std::make_shared<PKCS7Padding>();
        if (name == "ISO7816-4") return std::make_shared<ISO7816d4Padding>();
        return std::make_shared<ISO10126d2Padding>();
    };
    // PKCS7 needs the last n bytes to all equal n, with n from 1 to 16, so 0102, 00 and 0x11 = 17
    // fail. ISO7816-4 scans back over zeros to a 0x80 marker, and an all-zero block or 0x81 has no
    // marker. ISO10126-2 reads only the last byte, so ff10 passes, while 0x11 and 0 fail.
    const PadCase cases[] = {
        {"PKCS7", "11223344556677889900aabbccdd0202", 2},
        {"PKCS7", "10101010101010101010101010101010", 16},
        {"PKCS7", "11223344556677889900aabbccdd0102", -1},
        {"PKCS7", "11223344556677889900aabbccdd0200", -1},
        {"PKCS7", "11223344556677889900aabbccdd0211", -1},
        {"ISO7816-4", "11223344556677889900aabbccdd0080", 1},
        {"ISO7816-4", "11223344556677889900aabb80000000", 4},
        {"ISO7816-4", "80000000000000000000000000000000", 16},
        {"ISO7816-4", "00000000000000000000000000000000", -1},
        {"ISO7816-4", "11223344556677889900aabb81000000", -1},
        {"ISO10126-2", "11223344556677889900aabbccdd0001", 1},
        {"ISO10126-2", "1122334455667788990011223344ff10", 16},
        {"ISO10126-2", "11223344556677889900aabbccdd0011", -1},
        {"ISO10126-2", "11223344556677889900aabbccdd0000", -1},  // 0 is no padding length
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.padding + " " + c.block);
        const auto padding = make(c.padding);
        EXPECT_EQ(c.padding, padding->getPaddingName());
        if (c.count < 0) {
            EXPECT_TRUE(test::raises<InvalidCipherTextException>(
                [&] { padding->padCount(hex(c.block)); }, "pad block corrupted"));
        } else {
            EXPECT_EQ(c.count, padding->padCount(hex(c.block)));
        }
    }
}

TEST(Paddings, AddPaddingThenPadCount) {
    for (const int blockSize : {8, 16, 128}) {
        for (const auto& padding : std::vector<std::shared_ptr<BlockCipherPadding>>{
                 std::make_shared<PKCS7Padding>(), std::make_shared<ISO7816d4Padding>(),
                 std::make_shared<ISO10126d2Padding>()}) {
            // Called with a null source before any padding is added.
            padding->init(nullptr);
            // used 0 pads a whole block, and blockSize − 1 pads a single byte.
            for (const int used : {0, 1, blockSize - 1}) {
                ByteArray block(static_cast<std::size_t>(blockSize), 0x11);
                EXPECT_EQ(blockSize - used, padding->addPadding(block, used));
                EXPECT_EQ(blockSize - used, padding->padCount(block));
            }
        }
    }
    // Block-aligned data under a 128-byte block: 128 bytes of 0x80.
    ByteArray block(128);
    // A 128-byte block with nothing used gets the count 128, stored as the byte 0x80.
    PKCS7Padding().addPadding(block, 0);
    EXPECT_EQ(ByteArray(128, static_cast<std::int8_t>(0x80)), block);
    // padCount reads 0x80 back as 128, not as a negative value.
    EXPECT_EQ(128, PKCS7Padding().padCount(block));
    // Reuses the PKCS7-filled block. The first three 0x80 bytes stay, byte 3 becomes the 0x80
    // marker, and 124 zero bytes follow as 248 hex digits.
    ISO7816d4Padding().addPadding(block, 3);
    EXPECT_EQ("80808080" + std::string(248, '0'), toHex(block));
}
