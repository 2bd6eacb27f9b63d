/*
 * Runs the Shacal2 engine through the shared contract tests and the EAX contract with 256-bit
 * (32-byte) blocks. Keys must be 16 to 64 bytes in steps of 8, and a short key acts as that key
 * zero-padded to 64 bytes. The last test checks SHA-256 results on both round paths. It switches a
 * static setting with setHardwareRoundsEnabled, which applies to engines created after the call,
 * and leaves it set to true at the end.
 */
#include <gtest/gtest.h>

#include "encengine/ciphers/engines/Shacal2Engine.h"
#include "encengine/foundation/Pack.h"
#include "tests/ciphers/engines/EngineTestUtil.h"
#include "tests/common/TestSupport.h"

namespace encengine {
namespace {

using namespace test;

BlockCipherContract contract() {
    BlockCipherContract c;
    c.make = [] { return std::make_shared<Shacal2Engine>(); };
    c.keySizes = {16, 64};
    c.notInitialisedMessage = "Shacal2 not initialised";
    // This engine's wrong-parameter message has its own wording, unlike the other engines' text.
    c.wrongParametersMessage = "only simple KeyParameter expected.";
    // 20 is within 16 to 64 but not a multiple of 8.
    c.badKeySize = 20;
    return c;
}

ENCENGINE_BLOCK_CIPHER_CONTRACT(Shacal2, contract())
ENCENGINE_EAX_CONTRACT(Shacal2, contract(), 256)

TEST(Shacal2Engine, KeyLengths) {
    const ByteArray block = pseudoRandomBytes(32, 3);
    for (int length = 16; length <= 64; length += 8) {
        SCOPED_TRACE(length);
        Shacal2Engine engine;
        const ByteArray encrypted =
            processOne(engine, true, keyParam(pseudoRandomBytes(length, 2)), block);
        EXPECT_EQ(processOne(engine, false, keyParam(pseudoRandomBytes(length, 2)), encrypted),
                  block);
    }
    // 0 and 8 are too short, 20 and 63 are not multiples of 8, and 72 is too long. All of them
    // give the same message.
    for (int length : {0, 8, 20, 63, 72}) {
        SCOPED_TRACE(length);
        Shacal2Engine engine;
        EXPECT_TRUE(raises<InvalidArgumentError>(
            [&] { engine.init(true, keyParam(pseudoRandomBytes(length, 2))); },
            "Shacal2-key must be 16 - 64 bytes and multiple of 8"));
    }
}

TEST(Shacal2Engine, ShortKeyIsTheZeroPaddedKey) {
    const ByteArray block = pseudoRandomBytes(32, 1);
    const ByteArray key = pseudoRandomBytes(16, 9);
    ByteArray padded = key;
    // resize appends 48 zero bytes, bringing the 16-byte key to 64.
    padded.resize(64, 0);
    Shacal2Engine a, b;
    EXPECT_EQ(processOne(a, true, keyParam(key), block),
              processOne(b, true, keyParam(padded), block));
}

// SHACAL-2 is the SHA-256 compression function without its final addition: encrypting the initial
// hash value under the padded one-block message "abc" and adding the initial value word by word
// gives SHA-256("abc") (FIPS 180-4 example). Checked on both encryption paths.
TEST(Shacal2Engine, IsTheSha256CompressionFunction) {
    // The 64-byte padded message block serves as the key. It holds "abc", the 0x80 marker, zeros,
    // and the length 3 × 8 = 24 bits in the last byte.
    ByteArray message(64, 0);
    message[0] = 'a';
    message[1] = 'b';
    message[2] = 'c';
    message[3] = static_cast<std::int8_t>(0x80);
    message[63] = 24;  // the message length in bits
    // This initial value is the plaintext block, and its 32 bytes match the engine's block size.
    const ByteArray iv = hex("6a09e667bb67ae853c6ef372a54ff53a510e527f9b05688c1f83d9ab5be0cd19");
    for (bool hardware : {true, false}) {
        SCOPED_TRACE(hardware ? "processor instructions where present" : "portable rounds");
        Shacal2Engine::setHardwareRoundsEnabled(hardware);
        Shacal2Engine engine;
        // The block is encrypted with the message as key and the initial value as input.
        ByteArray state = processOne(engine, true, keyParam(message), iv);
        // Eight 32-bit big-endian words at offsets 0, 4, up to 28.
        for (int i = 0; i < 32; i += 4) {
            // Unsigned addition wraps modulo 2^32, as the word-wise addition needs.
            const std::uint32_t sum = static_cast<std::uint32_t>(Pack::bigEndianToInt(state, i)) +
                                      static_cast<std::uint32_t>(Pack::bigEndianToInt(iv, i));
            Pack::intToBigEndian(static_cast<std::int32_t>(sum), state, i);
        }
        EXPECT_EQ(toHex(state), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    }
    // The static switch outlives this test, so it is set back to true for tests that run later.
    Shacal2Engine::setHardwareRoundsEnabled(true);
}

}  // namespace
}  // namespace encengine
