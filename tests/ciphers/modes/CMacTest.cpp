#include <gtest/gtest.h>

#include "encengine/ciphers/engines/AESFastEngine.h"
#include "encengine/ciphers/modes/CMac.h"
#include "encengine/foundation/KeyParameter.h"
#include "tests/common/BlockCipherContract.h"
#include "tests/common/Expect.h"
#include "tests/common/TestCiphers.h"
#include "tests/common/TestSupport.h"

using namespace encengine;
using test::hex;
using test::toHex;

namespace {

ByteArray macOf(Mac& mac, const ByteArray& message) {
    mac.update(message, 0, static_cast<int>(message.size()));
    ByteArray out(static_cast<std::size_t>(mac.getMacSize()));
    EXPECT_EQ(mac.getMacSize(), mac.doFinal(out, 0));
    return out;
}

ByteArray aesDecrypt(const ByteArray& key, const ByteArray& block) {
    AESFastEngine engine;
    engine.init(false, std::make_shared<KeyParameter>(key));
    ByteArray out(16);
    engine.processBlock(block, 0, out, 0);
    return out;
}

ByteArray xorBytes(ByteArray a, const ByteArray& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] ^= b[i];
    return a;
}

}  // namespace

// SP 800-38B examples; the subkeys are recovered from MACs of an empty message (E(K2 ^ 80..))
// and of one zero block (E(K1)), which also shows which subkey each case uses.
TEST(CMac, SP800_38B_Vectors) {
    for (const auto& v : test::readVectorFile("aes/cmac.vec")) {
        SCOPED_TRACE(v.text("source"));
        CMac mac(std::make_shared<AESFastEngine>());
        mac.init(std::make_shared<KeyParameter>(v.bytes("key")));
        EXPECT_EQ(v.text("mac"), toHex(macOf(mac, v.bytes("message"))));
        // Byte by byte, after the previous doFinal reset the MAC.
        for (const auto b : v.bytes("message"))
            mac.update(b);
        ByteArray out(16);
        mac.doFinal(out, 0);
        EXPECT_EQ(v.text("mac"), toHex(out));

        const ByteArray key = v.bytes("key");
        EXPECT_EQ(v.text("k1"), toHex(aesDecrypt(key, macOf(mac, ByteArray(16)))));
        EXPECT_EQ(v.text("k2"), toHex(xorBytes(aesDecrypt(key, macOf(mac, {})),
                                               hex("80000000000000000000000000000000"))));
        // One byte short of a block: padded with 0x80 and masked with K2.
        const ByteArray fifteen = test::pseudoRandomBytes(15, 1);
        ByteArray padded = fifteen;
        padded.push_back(static_cast<std::int8_t>(0x80));
        EXPECT_EQ(toHex(padded),
                  toHex(xorBytes(aesDecrypt(key, macOf(mac, fifteen)), v.bytes("k2"))));
    }
}

// With E(x) = x ^ (80 00 .. 00), L = 80 00 .. 00: K1 is the reduction constant alone and K2
// is twice it. The MAC of one zero block is K1 ^ L, that of the empty message K2.
TEST(CMac, DoublingConstantsOfEveryEngineBlockSize) {
    struct Case {
        int blockSize;
        std::string k1Tail, k2Tail;  // the last three bytes; all before them are zero
    };
    const Case cases[] = {{8, "00001b", "000036"},
                          {16, "000087", "00010e"},
                          {32, "000425", "00084a"},
                          {64, "000125", "00024a"},
                          {128, "080043", "100086"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blockSize);
        ByteArray key(static_cast<std::size_t>(c.blockSize));
        key[0] = static_cast<std::int8_t>(0x80);
        CMac mac(std::make_shared<test::XorBlockCipher>(c.blockSize));
        mac.init(std::make_shared<KeyParameter>(key));
        const std::string zeros(2 * static_cast<std::size_t>(c.blockSize) - 6, '0');
        EXPECT_EQ("80" + zeros.substr(2) + c.k1Tail,
                  toHex(macOf(mac, ByteArray(static_cast<std::size_t>(c.blockSize)))));
        EXPECT_EQ(zeros + c.k2Tail, toHex(macOf(mac, {})));
        EXPECT_EQ("XOR" + std::to_string(8 * c.blockSize) + "/CBC", mac.getAlgorithmName());
    }
}

TEST(CMac, AnySplitAndTruncation) {
    const ByteArray key = test::pseudoRandomBytes(32, 2);
    const ByteArray message = test::pseudoRandomBytes(16 * 30 + 9, 3);
    CMac whole(std::make_shared<AESFastEngine>());
    whole.init(std::make_shared<KeyParameter>(key));
    const ByteArray expected = macOf(whole, message);
    for (const int step : {1, 15, 16, 17, 160}) {
        CMac mac(std::make_shared<AESFastEngine>());
        mac.init(std::make_shared<KeyParameter>(key));
        for (int off = 0; off < static_cast<int>(message.size()); off += step) {
            mac.update(message, off, std::min(step, static_cast<int>(message.size()) - off));
        }
        ByteArray out(16);
        mac.doFinal(out, 0);
        EXPECT_EQ(toHex(expected), toHex(out)) << "step " << step;
    }
    // The generic one-block path gives the same MAC.
    CMac generic(std::make_shared<test::ForwardingBlockCipher>(std::make_shared<AESFastEngine>()));
    generic.init(std::make_shared<KeyParameter>(key));
    EXPECT_EQ(toHex(expected), toHex(macOf(generic, message)));
    // A 64-bit MAC is the first half; init(null) keeps the key.
    CMac shortMac(std::make_shared<AESFastEngine>(), 64);
    shortMac.init(std::make_shared<KeyParameter>(key));
    shortMac.init(nullptr);
    EXPECT_EQ(toHex(expected).substr(0, 16), toHex(macOf(shortMac, message)));
}
