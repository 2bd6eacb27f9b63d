// The contract every BlockCipher engine meets, as reusable checks, and an EAX round trip.
//
// In an engine's test file (tests/ciphers/engines/SerpentEngineTest.cpp, say):
//
//     #include "tests/common/BlockCipherContract.h"
//
//     encengine::test::BlockCipherContract serpentContract() {
//         encengine::test::BlockCipherContract c;
//         c.make = [] { return std::make_shared<encengine::SerpentEngine>(); };
//         c.keySizes = {16, 24, 32};                       // key lengths init accepts, in bytes
//         c.notInitialisedMessage = "Serpent not initialised";
//         c.wrongParametersMessage = "invalid parameter passed to Serpent init - ParametersWithIV";
//         c.badKeySize = 33;                               // optional: a length init rejects
//         return c;
//     }
//     ENCENGINE_BLOCK_CIPHER_CONTRACT(Serpent, serpentContract())
//     ENCENGINE_EAX_CONTRACT(Serpent, serpentContract(), 128)   // EAX tag size in bits
//
// The first macro defines the tests SerpentContract.UseBeforeInitFails, DecryptInvertsEncrypt,
// InPlace, ResetChangesNothing, FailedInitKeepsKey and ShortBuffersFail; the second SerpentEAX.
// RoundTripAndTamper, which runs EAX over two fresh engines: every split of the input gives the
// same output, decryption restores the plaintext, and a flipped bit anywhere (ciphertext, tag,
// associated data, nonce) fails with "mac check in EAX failed" and leaves zeros where the
// unverified plaintext was written. The check functions can also be called directly.
//
// Engines keyed by something other than a bare KeyParameter (GOST with an S-box, Threefish with a
// tweak) set `keyParameters`; those that reject a ParametersWithIV differently set
// `wrongParameters` and its message. The buffer checks expect the engine's messages for short
// input and output (by default "input buffer too short" and "output buffer too short").
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "encengine/foundation/BlockCipher.h"

namespace encengine::test {

struct BlockCipherContract {
    std::function<BlockCipherPtr()> make;  // a fresh, unkeyed engine
    std::vector<int> keySizes;             // accepted key lengths in bytes
    std::string notInitialisedMessage;     // InvalidStateError of processBlock before init
    // The rejected parameter object (default: a ParametersWithIV over a valid key) and the
    // InvalidArgumentError message init raises for it.
    std::function<CipherParametersPtr()> wrongParameters;
    std::string wrongParametersMessage;
    int badKeySize = -1;  // a key length init rejects, or -1 to skip that case
    // Key bytes to init parameters; default: a KeyParameter.
    std::function<CipherParametersPtr(const ByteArray& key)> keyParameters;
    std::string inputTooShortMessage = "input buffer too short";
    std::string outputTooShortMessage = "output buffer too short";
};

void checkUseBeforeInitFails(const BlockCipherContract& c);
void checkDecryptInvertsEncrypt(const BlockCipherContract& c);
void checkInPlace(const BlockCipherContract& c);
void checkResetChangesNothing(const BlockCipherContract& c);
void checkFailedInitKeepsKey(const BlockCipherContract& c);
void checkShortBuffersFail(const BlockCipherContract& c);
void checkEAXRoundTripAndTamper(const BlockCipherContract& c, int macSizeInBits);

// Deterministic pseudo-random bytes for test data.
ByteArray pseudoRandomBytes(std::size_t length, unsigned seed);

}  // namespace encengine::test

#define ENCENGINE_BLOCK_CIPHER_CONTRACT(Name, contract)          \
    TEST(Name##Contract, UseBeforeInitFails) {                   \
        ::encengine::test::checkUseBeforeInitFails(contract);    \
    }                                                            \
    TEST(Name##Contract, DecryptInvertsEncrypt) {                \
        ::encengine::test::checkDecryptInvertsEncrypt(contract); \
    }                                                            \
    TEST(Name##Contract, InPlace) {                              \
        ::encengine::test::checkInPlace(contract);               \
    }                                                            \
    TEST(Name##Contract, ResetChangesNothing) {                  \
        ::encengine::test::checkResetChangesNothing(contract);   \
    }                                                            \
    TEST(Name##Contract, FailedInitKeepsKey) {                   \
        ::encengine::test::checkFailedInitKeepsKey(contract);    \
    }                                                            \
    TEST(Name##Contract, ShortBuffersFail) {                     \
        ::encengine::test::checkShortBuffersFail(contract);      \
    }

#define ENCENGINE_EAX_CONTRACT(Name, contract, macSizeInBits)                   \
    TEST(Name##EAX, RoundTripAndTamper) {                                       \
        ::encengine::test::checkEAXRoundTripAndTamper(contract, macSizeInBits); \
    }
