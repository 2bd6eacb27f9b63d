#include <gtest/gtest.h>

#include "encengine/ciphers/engines/TwofishEngine.h"
#include "tests/ciphers/engines/EngineTestUtil.h"
#include "tests/common/TestSupport.h"

namespace encengine {
namespace {

using namespace test;

BlockCipherContract contract() {
    BlockCipherContract c;
    c.make = [] { return std::make_shared<TwofishEngine>(); };
    c.keySizes = {8, 16, 24, 32};
    c.notInitialisedMessage = "Twofish not initialised";
    c.wrongParametersMessage = "invalid parameter passed to Twofish init - ParametersWithIV";
    c.badKeySize = 7;
    return c;
}

ENCENGINE_BLOCK_CIPHER_CONTRACT(Twofish, contract())
ENCENGINE_EAX_CONTRACT(Twofish, contract(), 128)

ByteArray encrypt(const ByteArray& key, const ByteArray& block) {
    TwofishEngine engine;
    return processOne(engine, true, keyParam(key), block);
}

TEST(TwofishEngine, EveryKeyLengthFrom8To39BytesRoundTrips) {
    const ByteArray block = pseudoRandomBytes(16, 3);
    for (int length = 8; length <= 39; ++length) {
        SCOPED_TRACE(length);
        TwofishEngine engine;
        const ByteArray encrypted =
            processOne(engine, true, keyParam(pseudoRandomBytes(length, length)), block);
        EXPECT_NE(encrypted, block);
        EXPECT_EQ(processOne(engine, false, keyParam(pseudoRandomBytes(length, length)), encrypted),
                  block);
    }
}

TEST(TwofishEngine, RefusedKeyLengths) {
    const struct {
        int length;
        const char* message;
    } cases[] = {{0, "Key size less than 64 bits"},
                 {7, "Key size less than 64 bits"},
                 {40, "Key size larger than 256 bits"},
                 {48, "Key size larger than 256 bits"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        TwofishEngine engine;
        EXPECT_TRUE(raises<InvalidArgumentError>(
            [&] { engine.init(true, keyParam(pseudoRandomBytes(c.length, 1))); }, c.message));
    }
}

TEST(TwofishEngine, KeyBytesPastTheLast64BitUnitAreIgnored) {
    const ByteArray block = pseudoRandomBytes(16, 2);
    const ByteArray key33 = pseudoRandomBytes(33, 7);
    const ByteArray key20 = pseudoRandomBytes(20, 7);
    EXPECT_EQ(encrypt(key20, block), encrypt(ByteArray(key20.begin(), key20.begin() + 16), block));
    EXPECT_EQ(encrypt(key33, block), encrypt(ByteArray(key33.begin(), key33.begin() + 32), block));
}

// An 8-byte key runs the h function with its one key word; the published cipher would pad it with
// zeros to 16 bytes instead (and a 16-byte key gives the published results, see the vectors).
TEST(TwofishEngine, EightByteKeyIsNotTheZeroPaddedKey) {
    const ByteArray block = pseudoRandomBytes(16, 2);
    const ByteArray key = pseudoRandomBytes(8, 5);
    ByteArray padded = key;
    padded.resize(16, 0);
    EXPECT_NE(encrypt(key, block), encrypt(padded, block));
}

// The engine keeps the parameter object's key array: reset runs the schedule again from what the
// array holds then.
TEST(TwofishEngine, ResetReadsTheKeptKeyArrayAgain) {
    const ByteArray block = pseudoRandomBytes(16, 4);
    auto param = std::make_shared<KeyParameter>(pseudoRandomBytes(32, 1));
    TwofishEngine engine;
    const ByteArray before = processOne(engine, true, param, block);
    engine.reset();
    EXPECT_EQ(processOne(engine, block), before);

    param->getKey()[0] ^= 1;
    EXPECT_EQ(processOne(engine, block), before);  // nothing happens until reset
    engine.reset();
    EXPECT_EQ(processOne(engine, block), encrypt(param->getKey(), block));
}

// After a refused key, reset still works from the last accepted one.
TEST(TwofishEngine, ResetAfterARefusedKeyKeepsTheAcceptedKey) {
    const ByteArray block = pseudoRandomBytes(16, 4);
    TwofishEngine engine;
    const ByteArray before = processOne(engine, true, keyParam(pseudoRandomBytes(24, 1)), block);
    EXPECT_THROW(engine.init(true, keyParam(pseudoRandomBytes(4, 1))), InvalidArgumentError);
    engine.reset();
    EXPECT_EQ(processOne(engine, block), before);
}

}  // namespace
}  // namespace encengine
