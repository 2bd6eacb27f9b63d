/*
 * Tests AESFastEngine on both of its implementations: the shared block-cipher and EAX contracts on
 * the default path, the same contract checks with the AES instructions switched off, file vectors
 * on each path, and cross-checks that the two paths give the same whole-block results and key
 * schedules. AesPath flips a process-wide switch that an engine reads when it is keyed. Engines
 * keyed inside its scope therefore keep the table path after the scope ends. The tests that
 * compare the paths need the instructions and skip themselves when they are absent.
 */
#include <gtest/gtest.h>

#include "encengine/ciphers/engines/AESFastEngine.h"
#include "encengine/foundation/KeyParameter.h"
#include "tests/common/BlockCipherContract.h"
#include "tests/common/TestSupport.h"

using namespace encengine;
using encengine::test::hex;
using encengine::test::toHex;

namespace {

// Chooses the AES path for engines keyed while it lives.
class AesPath {
public:
    explicit AesPath(bool hardware) { AESFastEngine::setHardwareEnabled(hardware); }
    // Restores true rather than the earlier setting, so ending an inner AesPath inside an outer
    // one turns hardware back on.
    ~AesPath() { AESFastEngine::setHardwareEnabled(true); }
};

// Accepted key lengths are 16, 24 and 32 bytes, and 20 is a length the engine must refuse; the
// messages are the exact texts the contract checks for.
test::BlockCipherContract aesContract() {
    test::BlockCipherContract c;
    c.make = [] { return std::make_shared<AESFastEngine>(); };
    c.keySizes = {16, 24, 32};
    c.notInitialisedMessage = "AES engine not initialised";
    c.wrongParametersMessage = "invalid parameter passed to AES init - ParametersWithIV";
    c.badKeySize = 20;
    return c;
}

// The path is fixed here by the switch's value at the moment of init, not when the engine is
// constructed.
std::shared_ptr<AESFastEngine> aes(bool forEncryption, const ByteArray& key) {
    auto engine = std::make_shared<AESFastEngine>();
    engine->init(forEncryption, std::make_shared<KeyParameter>(key));
    return engine;
}

}  // namespace

ENCENGINE_BLOCK_CIPHER_CONTRACT(AES, aesContract())
ENCENGINE_EAX_CONTRACT(AES, aesContract(), 128)

// The same contract with the AES instructions forbidden, so the table path is tested on every run.
TEST(AESTablePath, Contract) {
    // The tables stay forced for the whole test, because the contract checks make and key their
    // own engines through c.make.
    AesPath tables(false);
    // Confirms the switch took effect; without this, the checks below could silently run on the
    // hardware path again.
    EXPECT_FALSE(aes(true, ByteArray(16))->usesHardware());
    const auto c = aesContract();
    test::checkUseBeforeInitFails(c);
    test::checkDecryptInvertsEncrypt(c);
    test::checkInPlace(c);
    test::checkResetChangesNothing(c);
    test::checkFailedInitKeepsKey(c);
    test::checkShortBuffersFail(c);
    test::checkEAXRoundTripAndTamper(c, 128);
}

class AESVectors : public ::testing::TestWithParam<bool> {};

TEST_P(AESVectors, EncryptAndDecrypt) {
    AesPath path(GetParam());
    for (const auto& v : test::readVectorFile("aes/aes.vec")) {
        SCOPED_TRACE(v.text("source"));
        const ByteArray key = v.bytes("key"), plain = v.bytes("plaintext"),
                        cipher = v.bytes("ciphertext");
        ByteArray out(16);
        // processBlock returns the number of bytes it handled, which is one 16-byte block.
        EXPECT_EQ(16, aes(true, key)->processBlock(plain, 0, out, 0));
        EXPECT_EQ(toHex(cipher), toHex(out));
        // A separately keyed decrypting engine must turn the expected ciphertext back into the
        // plaintext; out is reused.
        aes(false, key)->processBlock(cipher, 0, out, 0);
        EXPECT_EQ(toHex(plain), toHex(out));
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, AESVectors, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Hardware" : "Tables"; });

// The whole-block paths of both implementations agree with each other and with one-block loops,
// for every key length and for counters that carry across 64-bit halves and wrap.
TEST(AESPaths, WholeBlockOperationsAgree) {
    if (!AESFastEngine::hardwareAvailable()) GTEST_SKIP() << "no AES instructions here";
    for (const int keyLen : {16, 24, 32}) {
        // Seeding with the key length gives each length its own bytes.
        const ByteArray key = test::pseudoRandomBytes(static_cast<std::size_t>(keyLen), keyLen);
        const auto hw = aes(true, key);
        std::shared_ptr<AESFastEngine> sw;
        {
            // Only sw is keyed while the tables are forced; hw was keyed before with the default
            // switch.
            AesPath tables(false);
            sw = aes(true, key);
        }
        ASSERT_TRUE(hw->usesHardware());
        ASSERT_FALSE(sw->usesHardware());
        const ByteArray data = test::pseudoRandomBytes(16 * 21, 3);
        // Start counters: zero; a low half of fffffffffffffffb, which wraps after 5 blocks and
        // carries into the high half (…0708 becomes …0709); and all ones but the last byte, so the
        // whole 128-bit counter wraps to zero after 3 blocks.
        for (const char* start :
             {"00000000000000000000000000000000", "0102030405060708fffffffffffffffb",
              "fffffffffffffffffffffffffffffffd"}) {
            ByteArray c1 = hex(start), c2 = c1, o1(data.size()), o2(data.size());
            hw->ctrBlocks(c1.data(), data.data(), o1.data(), 21);
            sw->ctrBlocks(c2.data(), data.data(), o2.data(), 21);
            EXPECT_EQ(toHex(o2), toHex(o1));
            // The final counters are compared too, so both paths must advance them by the same 21
            // steps.
            EXPECT_EQ(toHex(c2), toHex(c1));
        }
        ByteArray m1(16, 5), m2 = m1;
        hw->cbcMacBlocks(m1.data(), data.data(), 21);
        sw->cbcMacBlocks(m2.data(), data.data(), 21);
        EXPECT_EQ(toHex(m2), toHex(m1));
        for (const bool macOutput : {true, false}) {
            ByteArray c1 = hex("000000000000000000000000fffffffe"), c2 = c1;
            ByteArray ch1(16, 7), ch2 = ch1, p1(16, 9), p2 = p1, o1 = data, o2 = data;
            // The data runs in place (o1 is both input and output); the chain, the pending block
            // and the counter left behind are all compared afterwards.
            hw->ctrCbcMacBlocks(c1.data(), ch1.data(), p1.data(), o1.data(), o1.data(), 21,
                                macOutput);
            sw->ctrCbcMacBlocks(c2.data(), ch2.data(), p2.data(), o2.data(), o2.data(), 21,
                                macOutput);
            EXPECT_EQ(toHex(o2), toHex(o1));
            EXPECT_EQ(toHex(ch2) + toHex(p2) + toHex(c2), toHex(ch1) + toHex(p1) + toHex(c1));
        }
        // Decryption on both paths.
        const auto hwDec = aes(false, key);
        std::shared_ptr<AESFastEngine> swDec;
        {
            AesPath tables(false);
            swDec = aes(false, key);
        }
        ByteArray d1(16), d2(16);
        // Only the first 16 bytes of data are decrypted.
        hwDec->processBlock(data, 0, d1, 0);
        swDec->processBlock(data, 0, d2, 0);
        EXPECT_EQ(toHex(d2), toHex(d1));
    }
}

// The key-generation instruction's schedule and the table schedule give the same round keys:
// for many keys of each length, in both directions, an engine keyed on each path turns the same
// blocks into the same results (every round key reaches every output bit).
TEST(AESPaths, KeySchedulesAgree) {
    if (!AESFastEngine::hardwareAvailable()) GTEST_SKIP() << "no AES instructions here";
    const ByteArray blocks = test::pseudoRandomBytes(16 * 4, 11);
    for (const int keyLen : {16, 24, 32}) {
        // The all-zero key and the all-0xff key (bytes of -1) are the extremes of the schedule
        // input.
        std::vector<ByteArray> keys = {ByteArray(static_cast<std::size_t>(keyLen), 0),
                                       ByteArray(static_cast<std::size_t>(keyLen), -1)};
        for (int seed = 0; seed < 100; ++seed)
            keys.push_back(test::pseudoRandomBytes(static_cast<std::size_t>(keyLen), 1000 + seed));
        for (const ByteArray& key : keys) {
            for (const bool forEncryption : {true, false}) {
                const auto hw = aes(forEncryption, key);
                std::shared_ptr<AESFastEngine> sw;
                {
                    AesPath tables(false);
                    sw = aes(forEncryption, key);
                }
                ASSERT_TRUE(hw->usesHardware());
                ByteArray o1(blocks.size()), o2(blocks.size());
                // Four blocks, one processBlock each, on both engines.
                for (int off = 0; off < static_cast<int>(blocks.size()); off += 16) {
                    hw->processBlock(blocks, off, o1, off);
                    sw->processBlock(blocks, off, o2, off);
                }
                // The message names the failing key and direction.
                ASSERT_EQ(toHex(o2), toHex(o1)) << toHex(key) << (forEncryption ? " enc" : " dec");
            }
        }
    }
}
