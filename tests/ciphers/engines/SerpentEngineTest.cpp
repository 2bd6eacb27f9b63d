/*
 * Runs the Serpent engine through the shared contract tests and the EAX contract with 128-bit
 * blocks. It then checks that every multiple of 4 from 4 to 32 bytes round-trips. Any other length
 * is refused with one of two messages. A short key must act as the 32-byte key built by the
 * padding rule in the last test.
 */
#include <gtest/gtest.h>

#include "encengine/ciphers/engines/SerpentEngine.h"
#include "tests/ciphers/engines/EngineTestUtil.h"
#include "tests/common/TestSupport.h"

namespace encengine {
namespace {

using namespace test;

BlockCipherContract contract() {
    BlockCipherContract c;
    c.make = [] { return std::make_shared<SerpentEngine>(); };
    c.keySizes = {4, 16, 32};
    c.notInitialisedMessage = "Serpent not initialised";
    c.wrongParametersMessage = "invalid parameter passed to Serpent init - ParametersWithIV";
    // 36 is a multiple of 4 but longer than 32, so it tests the upper limit, not the alignment
    // check.
    c.badKeySize = 36;
    return c;
}

ENCENGINE_BLOCK_CIPHER_CONTRACT(Serpent, contract())
ENCENGINE_EAX_CONTRACT(Serpent, contract(), 128)

TEST(SerpentEngine, EveryKeyLengthFrom4To32BytesRoundTrips) {
    const ByteArray block = pseudoRandomBytes(16, 3);
    // Steps of 4 give eight lengths: 4, 8, up to 32.
    for (int length = 4; length <= 32; length += 4) {
        SCOPED_TRACE(length);
        SerpentEngine engine;
        const ByteArray encrypted =
            processOne(engine, true, keyParam(pseudoRandomBytes(length, length)), block);
        EXPECT_NE(encrypted, block);
        EXPECT_EQ(processOne(engine, false, keyParam(pseudoRandomBytes(length, length)), encrypted),
                  block);
    }
}

TEST(SerpentEngine, RefusedKeyLengths) {
    // 67 is both too long and not a multiple of 4, and its expected message shows the alignment
    // check comes first.
    const struct {
        int length;
        const char* message;
    } cases[] = {
        {0, "key must be a multiple of 4 bytes"},
        {1, "key must be a multiple of 4 bytes"},
        {3, "key must be a multiple of 4 bytes"},
        {5, "key must be a multiple of 4 bytes"},
        {31, "key must be a multiple of 4 bytes"},
        {33, "key must be a multiple of 4 bytes"},
        {67, "key must be a multiple of 4 bytes"},
        // Longer keys would lose their leading bytes unseen; they are refused instead.
        {36, "key must be at most 32 bytes"},
        {64, "key must be at most 32 bytes"},
        {68, "key must be at most 32 bytes"},
        {128, "key must be at most 32 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        SerpentEngine engine;
        // A new engine for each case, so one refused init cannot affect the next.
        EXPECT_TRUE(raises<InvalidArgumentError>(
            [&] { engine.init(true, keyParam(pseudoRandomBytes(c.length, 1))); }, c.message));
    }
}

// The key is one big-endian integer, padded above its most significant bit: a 16-byte key acts as
// the 32-byte key 00 .. 00 01 followed by the 16 key bytes.
TEST(SerpentEngine, KeyIsOneBigEndianInteger) {
    const ByteArray key = pseudoRandomBytes(16, 4);
    // Layout: bytes 0 to 14 are zero, byte 15 is 1, and bytes 16 to 31 are the 16-byte key.
    ByteArray padded(32, 0);
    padded[15] = 1;
    std::copy(key.begin(), key.end(), padded.begin() + 16);
    const ByteArray block = pseudoRandomBytes(16, 6);
    SerpentEngine shortKey, longKey;
    EXPECT_EQ(processOne(shortKey, true, keyParam(key), block),
              processOne(longKey, true, keyParam(padded), block));
}

}  // namespace
}  // namespace encengine
