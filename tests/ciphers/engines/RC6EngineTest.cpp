/*
 * Runs the RC6 engine through the shared contract tests and the EAX contract with 128-bit blocks,
 * then tests key lengths. Every length from 1 to 300 bytes must round-trip and give a ciphertext
 * different from the previous length's. An empty key is refused with IndexError rather than
 * InvalidArgumentError.
 */
#include <gtest/gtest.h>

#include "encengine/ciphers/engines/RC6Engine.h"
#include "tests/ciphers/engines/EngineTestUtil.h"
#include "tests/common/TestSupport.h"

namespace encengine {
namespace {

using namespace test;

BlockCipherContract contract() {
    BlockCipherContract c;
    c.make = [] { return std::make_shared<RC6Engine>(); };
    c.keySizes = {1, 16, 32};
    c.notInitialisedMessage = "RC6 engine not initialised";
    c.wrongParametersMessage = "invalid parameter passed to RC6 init - ParametersWithIV";
    // Every length in keySizes is accepted, and zero is the one refused length these tests use.
    c.badKeySize = 0;
    return c;
}

ENCENGINE_BLOCK_CIPHER_CONTRACT(RC6, contract())
ENCENGINE_EAX_CONTRACT(RC6, contract(), 128)

TEST(RC6Engine, EveryKeyLengthFrom1To300BytesRoundTrips) {
    const ByteArray block = pseudoRandomBytes(16, 3);
    // previous starts empty, so the first comparison cannot match any 16-byte result.
    ByteArray previous;
    for (int length = 1; length <= 300; ++length) {
        SCOPED_TRACE(length);
        RC6Engine engine;
        const ByteArray encrypted =
            processOne(engine, true, keyParam(pseudoRandomBytes(length, 1)), block);
        EXPECT_NE(encrypted, previous);  // every key byte takes part, the last one included
        // Decrypts under a second key parameter built from the same length and seed.
        EXPECT_EQ(processOne(engine, false, keyParam(pseudoRandomBytes(length, 1)), encrypted),
                  block);
        previous = encrypted;
    }
}

TEST(RC6Engine, EmptyKeyIsAnIndexError) {
    RC6Engine engine;
    // Unlike the other refusals in these tests, an empty RC6 key raises IndexError.
    EXPECT_TRUE(
        raises<IndexError>([&] { engine.init(true, keyParam({})); }, "RC6 key must not be empty"));
}

}  // namespace
}  // namespace encengine
