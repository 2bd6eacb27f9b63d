/*
 * Checks the counter-mode wrapper around a block cipher. It covers published vectors in both
 * directions, IV length handling, counter wraparound and in-place or overlapping buffers. It also
 * checks that any mix of processBytes, returnByte and processBlock calls produces one continuous
 * key stream, and compares seekTo, skip and getPosition against a precomputed stream. The helpers
 * build an encrypting mode keyed with kKey, push a whole buffer through processBytes, and encrypt
 * one raw engine block, so that key-stream blocks can be compared with the engine's output for a
 * known counter value.
 */
#include <gtest/gtest.h>

#include <limits>

#include "encengine/ciphers/engines/AESFastEngine.h"
#include "encengine/ciphers/modes/SICBlockCipher.h"
#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/ParametersWithIV.h"
#include "tests/common/BlockCipherContract.h"
#include "tests/common/Expect.h"
#include "tests/common/TestCiphers.h"
#include "tests/common/TestSupport.h"

using namespace encengine;
using test::hex;
using test::toHex;

namespace {

const ByteArray kKey = hex("2b7e151628aed2a6abf7158809cf4f3c");

// With no engine given, a fresh AESFastEngine is used. The mode is always initialised for
// encryption with kKey and the given IV, so any IV length check surfaces from this call. The
// returned mode keeps its stream position between calls.
std::unique_ptr<SICBlockCipher> ctr(const ByteArray& iv, BlockCipherPtr engine = nullptr) {
    auto mode =
        std::make_unique<SICBlockCipher>(engine ? engine : std::make_shared<AESFastEngine>());
    mode->init(true, std::make_shared<ParametersWithIV>(std::make_shared<KeyParameter>(kKey), iv));
    return mode;
}

ByteArray run(SICBlockCipher& mode, const ByteArray& in) {
    // Counter mode XORs the key stream into the input, so passing a zero-filled buffer returns the
    // raw key stream; several tests rely on this.
    ByteArray out(in.size());
    mode.processBytes(in, 0, static_cast<int>(in.size()), out, 0);
    return out;
}

// Encrypts one 16-byte block directly under kKey, with no counter involved. This gives the
// key-stream block the mode must produce when its counter holds that exact value.
ByteArray ecb(const ByteArray& block) {
    AESFastEngine engine;
    engine.init(true, std::make_shared<KeyParameter>(kKey));
    ByteArray out(16);
    engine.processBlock(block, 0, out, 0);
    return out;
}

}  // namespace

TEST(SICBlockCipher, SP800_38A_Vectors) {
    for (const auto& v : test::readVectorFile("aes/modes.vec")) {
        if (v.text("mode") != "CTR") continue;
        SCOPED_TRACE(v.text("source"));
        // Counter mode uses the same key stream in both directions, so a mode set up with false
        // must turn the ciphertext back into the plaintext. Each direction builds a fresh mode so
        // neither inherits the other's position.
        for (const bool forEncryption : {true, false}) {
            SICBlockCipher mode(std::make_shared<AESFastEngine>());
            mode.init(forEncryption,
                      std::make_shared<ParametersWithIV>(
                          std::make_shared<KeyParameter>(v.bytes("key")), v.bytes("iv")));
            const ByteArray in = v.bytes(forEncryption ? "plaintext" : "ciphertext");
            EXPECT_EQ(v.text(forEncryption ? "ciphertext" : "plaintext"), toHex(run(mode, in)));
        }
    }
}

TEST(SICBlockCipher, IvLongerThanBlockIsCutShorterFails) {
    const ByteArray iv20 = test::pseudoRandomBytes(20, 1);
    const ByteArray data = test::pseudoRandomBytes(40, 2);
    // Only a block's worth of a 20-byte IV is used, so it must produce the same stream as its
    // first 16 bytes. A 12-byte IV must instead make init throw IndexError.
    EXPECT_EQ(toHex(run(*ctr(ByteArray(iv20.begin(), iv20.begin() + 16)), data)),
              toHex(run(*ctr(iv20), data)));
    EXPECT_TRUE(test::raises<IndexError>([] { ctr(ByteArray(12)); }));
}

TEST(SICBlockCipher, CounterWrapsToZero) {
    // The first key-stream block encrypts the all-0xFF counter. Incrementing it carries through
    // every byte to zero, so stream bytes 16 to 31 must equal E(0).
    auto mode = ctr(hex("ffffffffffffffffffffffffffffffff"));
    const ByteArray ks = run(*mode, ByteArray(32));
    EXPECT_EQ(toHex(ecb(ByteArray(16))), toHex(ByteArray(ks.begin() + 16, ks.end())));
}

TEST(SICBlockCipher, AnySplitGivesTheSameStream) {
    const ByteArray iv = hex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
    const ByteArray data = test::pseudoRandomBytes(16 * 40 + 7, 3);
    const ByteArray whole = run(*ctr(iv), data);
    // The data is 16*40+7 = 647 bytes. Each step puts chunk edges at different places relative to
    // block boundaries. For example, with step 17 there are 38 full chunks (646 bytes) and a final
    // 1-byte chunk.
    for (const int step : {1, 5, 11, 16, 17, 100}) {
        auto mode = ctr(iv);
        ByteArray out(data.size());
        for (int off = 0; off < static_cast<int>(data.size()); off += step) {
            const int n = std::min(step, static_cast<int>(data.size()) - off);
            mode->processBytes(data, off, n, out, off);
        }
        EXPECT_EQ(toHex(whole), toHex(out)) << "step " << step;
    }
    // processBlock after three single bytes uses key-stream bytes 3 to 18.
    auto mode = ctr(iv);
    for (int i = 0; i < 3; ++i)
        mode->returnByte(0);
    ByteArray out(16);
    mode->processBlock(ByteArray(16), 0, out, 0);
    // Nineteen zero bytes give key-stream bytes 0 to 18; dropping the first three leaves the 16
    // bytes that processBlock must have used.
    const ByteArray ks = run(*ctr(iv), ByteArray(19));
    EXPECT_EQ(toHex(ByteArray(ks.begin() + 3, ks.end())), toHex(out));
}

TEST(SICBlockCipher, InPlaceAndGenericPathMatch) {
    const ByteArray iv = test::pseudoRandomBytes(16, 4);
    const ByteArray data = test::pseudoRandomBytes(16 * 9 + 3, 5);
    const ByteArray expected = run(*ctr(iv), data);
    ByteArray same = data;
    auto mode = ctr(iv);
    // Input and output are the same buffer at the same offset, so each byte is read before it is
    // overwritten.
    mode->processBytes(same, 0, static_cast<int>(same.size()), same, 0);
    EXPECT_EQ(toHex(expected), toHex(same));
    // The engine without its whole-block paths.
    auto generic =
        ctr(iv, std::make_shared<test::ForwardingBlockCipher>(std::make_shared<AESFastEngine>()));
    // The forwarding wrapper uses the same AES engine underneath, so its output must match the
    // direct one byte for byte.
    EXPECT_EQ(toHex(expected), toHex(run(*generic, data)));
    // Output starting inside the input, ahead of it, follows the byte order.
    ByteArray shifted = data, reference = data;
    // Output lands one byte ahead of the input, so each write replaces the next byte before it is
    // read. The reference loop reproduces this by feeding byte i, already rewritten, into byte
    // i+1.
    ctr(iv)->processBytes(shifted, 0, 64, shifted, 1);
    auto bytewise = ctr(iv);
    for (int i = 0; i < 64; ++i)
        reference[static_cast<std::size_t>(i + 1)] =
            bytewise->returnByte(reference[static_cast<std::size_t>(i)]);
    EXPECT_EQ(toHex(reference), toHex(shifted));
}

// Moving the position and then processing equals processing from the start.
TEST(SICBlockCipher, SeekAndSkipEqualProcessingFromTheStart) {
    for (const char* ivHex :
         {"00000000000000000000000000000000", "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff",
          "0000000000000000ffffffffffffff00"}) {
        const ByteArray iv = hex(ivHex);
        // This precomputes 1280 bytes of key stream. The furthest read below ends at byte 1037
        // (seek to 1000 plus 37 bytes), so every comparison stays inside it.
        const ByteArray stream = run(*ctr(iv), ByteArray(16 * 80));
        auto tail = [&](std::int64_t p, int n) {
            return toHex(ByteArray(stream.begin() + p, stream.begin() + p + n));
        };
        auto mode = ctr(iv);
        // The positions include block edges (15, 16, 17, 31) and backward seeks (3, then 0). Each
        // 37-byte read spans at least two block boundaries.
        for (const std::int64_t p : {0, 1, 15, 16, 17, 31, 250, 1000, 3, 0}) {
            EXPECT_EQ(p, mode->seekTo(p));
            EXPECT_EQ(p, mode->getPosition());
            EXPECT_EQ(tail(p, 37), toHex(run(*mode, ByteArray(37))));
            EXPECT_EQ(p + 37, mode->getPosition());
        }
        mode->seekTo(500);
        // Trace: from 500, skip -1 gives 499; reading 20 bytes leaves 519. Skip -5 gives 514, then
        // 534. Skip -36 gives 498, crossing back over block edges. Every target stays inside the
        // precomputed stream.
        for (const std::int64_t d : {-1, -5, -36, -37, -200, 3, 16, 0, 400, -17}) {
            const std::int64_t from = mode->getPosition();
            EXPECT_EQ(d, mode->skip(d));
            EXPECT_EQ(from + d, mode->getPosition());
            EXPECT_EQ(tail(from + d, 20), toHex(run(*mode, ByteArray(20)))) << "skip " << d;
        }
    }
}

TEST(SICBlockCipher, PositionWithEightByteBlocks) {
    auto engine = std::make_shared<test::XorBlockCipher>(8);
    SICBlockCipher mode(engine);
    mode.init(true, std::make_shared<ParametersWithIV>(std::make_shared<KeyParameter>(hex("5a")),
                                                       hex("8000000000000003")));
    // With 8-byte blocks, 29 is byte 5 of block 3 (3*8+5).
    EXPECT_EQ(29, mode.seekTo(29));
    EXPECT_EQ(29, mode.getPosition());
    mode.skip(-3);  // within the current block
    EXPECT_EQ(26, mode.getPosition());
    // 26 + 5 = 31, the last byte of block 3, whose counter is the IV plus 3.
    mode.skip(5);
    // E(x) = x ^ 5a..: byte 31 of the stream is the last byte of IV + 3, 0x06, XOR 0x5a.
    EXPECT_EQ(0x5c, u8(mode.returnByte(0)));
}

TEST(SICBlockCipher, CounterCannotGoBelowZero) {
    auto mode = ctr(ByteArray(16));
    EXPECT_EQ(0, mode->skip(0));
    EXPECT_EQ(0, mode->getPosition());
    // The counter starts at zero, so any backward move fails, and the position must stay at 0
    // afterwards.
    EXPECT_TRUE(test::raises<InvalidStateError>([&] { mode->skip(-1); },
                                                "attempt to reduce counter past zero."));
    // The most negative count has a magnitude too, without overflow.
    EXPECT_TRUE(test::raises<InvalidStateError>(
        [&] { mode->skip(std::numeric_limits<std::int64_t>::min()); },
        "attempt to reduce counter past zero."));
    EXPECT_EQ(0, mode->getPosition());
    // From an all-0xFF counter the same move succeeds and the position wraps to that count.
    auto high = ctr(hex("ffffffffffffffffffffffffffffffff"));
    high->skip(std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(std::numeric_limits<std::int64_t>::min(), high->getPosition());
    // min + max = -1, so the position lands one below zero in signed form.
    high->skip(std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(-1, high->getPosition());
}

TEST(SICBlockCipher, NamesAndSizes) {
    const auto mode = ctr(ByteArray(16));
    // The name joins the engine's name with "/SIC"; the block size is the engine's 16 bytes.
    EXPECT_EQ("AES/SIC", mode->getAlgorithmName());
    EXPECT_EQ(16, mode->getBlockSize());
    EXPECT_EQ("AES", mode->getUnderlyingCipher().getAlgorithmName());
}
