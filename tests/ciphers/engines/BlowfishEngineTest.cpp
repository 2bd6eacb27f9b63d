/*
 * Tests BlowfishEngine with the shared block cipher and EAX contracts, using accepted key lengths
 * of 1, 32 and 56 bytes and a refused length of 0, then checks behaviour of its key schedule. The
 * helpers encrypt one block with a freshly keyed engine and build keys by repeating a unit. Equal
 * ciphertexts show that two keys give the same schedule.
 */
#include <gtest/gtest.h>

#include "encengine/ciphers/engines/BlowfishEngine.h"
#include "tests/ciphers/engines/EngineTestUtil.h"
#include "tests/common/TestSupport.h"

namespace encengine {
namespace {

using namespace test;

BlockCipherContract contract() {
    BlockCipherContract c;
    c.make = [] { return std::make_shared<BlowfishEngine>(); };
    c.keySizes = {1, 32, 56};
    c.notInitialisedMessage = "Blowfish not initialised";
    c.wrongParametersMessage = "invalid parameter passed to Blowfish init - ParametersWithIV";
    c.badKeySize = 0;
    return c;
}

ENCENGINE_BLOCK_CIPHER_CONTRACT(Blowfish, contract())
ENCENGINE_EAX_CONTRACT(Blowfish, contract(), 64)

ByteArray encrypt(const ByteArray& key, const ByteArray& block) {
    BlowfishEngine engine;
    return processOne(engine, true, keyParam(key), block);
}

// Fills length bytes by cycling through unit; for example, "abc" with length 7 gives "abcabca".
ByteArray repeated(const ByteArray& unit, std::size_t length) {
    ByteArray out(length);
    for (std::size_t i = 0; i < length; ++i)
        out[i] = unit[i % unit.size()];
    return out;
}

// The schedule takes the key cyclically and only its first 72 bytes.
TEST(BlowfishEngine, KeyIsTakenCyclicallyUpTo72Bytes) {
    const ByteArray block = pseudoRandomBytes(8, 1);
    const ByteArray k{0x5a};
    const ByteArray abc = bytesOf("abc");
    // One byte and four copies of it must act as the same key.
    EXPECT_EQ(encrypt(k, block), encrypt(repeated(k, 4), block));
    EXPECT_EQ(encrypt(abc, block), encrypt(repeated(abc, 72), block));

    ByteArray longKey = pseudoRandomBytes(80, 3);
    ByteArray sameStart = longKey;
    // The two keys share bytes 0 to 71 and differ only from byte 72 on (a flipped bit, then
    // truncation to 75), so they match only if nothing past 72 bytes is read.
    sameStart[72] ^= 1;
    sameStart.resize(75);
    EXPECT_EQ(encrypt(longKey, block), encrypt(sameStart, block));
    ByteArray differentStart = longKey;
    // Byte 71 is the last byte read, so flipping it must change the result.
    differentStart[71] ^= 1;
    EXPECT_NE(encrypt(longKey, block), encrypt(differentStart, block));
}

TEST(BlowfishEngine, CatalogueKeyLengthsRoundTrip) {
    const ByteArray block = pseudoRandomBytes(8, 2);
    for (int length : {32, 56}) {
        SCOPED_TRACE(length);
        BlowfishEngine engine;
        const ByteArray encrypted =
            processOne(engine, true, keyParam(pseudoRandomBytes(length, 4)), block);
        EXPECT_NE(encrypted, block);
        EXPECT_EQ(processOne(engine, false, keyParam(pseudoRandomBytes(length, 4)), encrypted),
                  block);
    }
}

TEST(BlowfishEngine, EmptyKeyIsAnIndexError) {
    BlowfishEngine engine;
    EXPECT_TRUE(raises<IndexError>([&] { engine.init(true, keyParam({})); },
                                   "Blowfish key must not be empty"));
}

}  // namespace
}  // namespace encengine
