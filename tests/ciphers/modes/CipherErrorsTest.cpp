// Every failure of the AES engine and the modes: exact class and message.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <typeinfo>

#include "encengine/ciphers/engines/AESFastEngine.h"
#include "encengine/ciphers/modes/BufferedBlockCipher.h"
#include "encengine/ciphers/modes/CBCBlockCipher.h"
#include "encengine/ciphers/modes/CMac.h"
#include "encengine/ciphers/modes/EAXBlockCipher.h"
#include "encengine/ciphers/modes/PaddedBufferedBlockCipher.h"
#include "encengine/ciphers/modes/SICBlockCipher.h"
#include "encengine/ciphers/paddings/ISO10126d2Padding.h"
#include "encengine/foundation/AEADParameters.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/ParametersWithIV.h"
#include "tests/common/Expect.h"
#include "tests/common/TestCiphers.h"

using namespace encengine;

namespace {

// Holds one expected failure. `action` runs the call that should raise. `type` is compared with
// the exception's dynamic type by name, so a subclass of the expected class does not pass.
// `message` must match `getMessage()` exactly.
struct ErrorCase {
    std::string where;
    std::function<void()> action;
    const std::type_info& type;
    std::string message;
};

// Sixteen bytes, each 7: a valid 128-bit AES key. The 16-byte IV beside it, each byte 9, matches
// the AES block size, so helpers built from these two pass their own init and leave only the
// case's own step to fail.
const ByteArray kKey(16, 7);
const ByteArray kIv(16, 9);

KeyParameterPtr key() {
    return std::make_shared<KeyParameter>(kKey);
}
// Wraps the key with the IV. This satisfies the IV-taking modes, and it is the wrong parameter
// type for the AES engine, CMac and EAX cases that expect a plain key or AEAD parameters.
CipherParametersPtr keyAndIv() {
    return std::make_shared<ParametersWithIV>(key(), kIv);
}
BlockCipherPtr aes() {
    return std::make_shared<AESFastEngine>();
}
// An AES engine initialised for encryption, so the processBlock cases reach their buffer-length
// checks instead of the not-initialised check.
BlockCipherPtr aesKeyed() {
    auto e = aes();
    e->init(true, key());
    return e;
}
// A SIC (counter) mode over AES, already keyed with the key and IV, so its cases reach
// processBytes or skip.
std::shared_ptr<SICBlockCipher> ctr() {
    auto c = std::make_shared<SICBlockCipher>(aes());
    c->init(true, keyAndIv());
    return c;
}
std::shared_ptr<CBCBlockCipher> cbc(bool forEncryption = true) {
    auto c = std::make_shared<CBCBlockCipher>(aes());
    c->init(forEncryption, keyAndIv());
    return c;
}
std::shared_ptr<EAXBlockCipher> eax(bool forEncryption) {
    auto c = std::make_shared<EAXBlockCipher>(aes());
    c->init(forEncryption,
            std::make_shared<AEADParameters>(key(), 128, std::make_shared<ByteArray>(kIv)));
    return c;
}
// Builds CBC with ISO 10126-2 padding. The inner CBC is initialised here and then initialised
// again through the padded wrapper, both in the same direction and with the same key and IV.
std::shared_ptr<PaddedBufferedBlockCipher> padded(bool forEncryption) {
    auto c = std::make_shared<PaddedBufferedBlockCipher>(cbc(forEncryption),
                                                         std::make_shared<ISO10126d2Padding>());
    c->init(forEncryption, keyAndIv());
    return c;
}

// A zero-filled buffer of n bytes, used where only the length matters, for example a 20-byte key
// or a 16-byte all-zero pad block.
ByteArray bytes(std::size_t n) {
    return ByteArray(n);
}

}  // namespace

TEST(CipherErrors, ExactClassesAndMessages) {
    const std::vector<ErrorCase> cases = {
        {"AES init, wrong parameters", [] { aes()->init(true, keyAndIv()); },
         typeid(InvalidArgumentError), "invalid parameter passed to AES init - ParametersWithIV"},
        {"AES init, no parameters", [] { aes()->init(true, nullptr); }, typeid(NullReferenceError),
         "AES init: params is null"},
        {"AES init, 20-byte key",
         [] { aes()->init(true, std::make_shared<KeyParameter>(bytes(20))); },
         typeid(InvalidArgumentError), "Key length not 128/192/256 bits."},
        {"AES init, empty key",
         [] { aes()->init(false, std::make_shared<KeyParameter>(bytes(0))); },
         typeid(InvalidArgumentError), "Key length not 128/192/256 bits."},
        {"AES before init",
         [] {
             // No init call comes before processBlock, so the engine has no key schedule.
             ByteArray b(16);
             aes()->processBlock(b, 0, b, 0);
         },
         typeid(InvalidStateError), "AES engine not initialised"},
        {"AES short input",
         [] {
             // Input offset 1 in a 16-byte array leaves 15 bytes, one short of an AES block.
             ByteArray in(16), out(16);
             aesKeyed()->processBlock(in, 1, out, 0);
         },
         typeid(DataLengthException), "input buffer too short"},
        {"AES short output",
         [] {
             ByteArray in(16), out(16);
             // Output offset 1 leaves 15 bytes of room for a 16-byte block.
             aesKeyed()->processBlock(in, 0, out, 1);
         },
         typeid(OutputLengthException), "output buffer too short"},
        {"SIC init, key only", [] { SICBlockCipher(aes()).init(true, key()); },
         typeid(InvalidArgumentError), "SIC mode requires ParametersWithIV"},
        {"SIC init, absent", [] { SICBlockCipher(aes()).init(true, nullptr); },
         typeid(InvalidArgumentError), "SIC mode requires ParametersWithIV"},
        {"SIC short output",
         [] {
             // Eight bytes are asked for, but the output array holds only four.
             ByteArray in(8), out(4);
             ctr()->processBytes(in, 0, 8, out, 0);
         },
         typeid(DataLengthException), "output buffer too short"},
        {"SIC short input",
         [] {
             // Length 8 is asked of a 4-byte input array; the output has room, so only the input
             // check can fail.
             ByteArray in(4), out(8);
             ctr()->processBytes(in, 0, 8, out, 0);
         },
         typeid(DataLengthException), "input buffer too small"},
        {"SIC skip below zero",
         [] {
             auto c = std::make_shared<SICBlockCipher>(aes());
             // An all-zero IV puts the counter at zero, so stepping back by one block would go
             // below it.
             c->init(true, std::make_shared<ParametersWithIV>(key(), bytes(16)));
             c->skip(-1);
         },
         typeid(InvalidStateError), "attempt to reduce counter past zero."},
        {"CBC init, 15-byte IV",
         [] {
             // A 15-byte IV against a 16-byte block.
             CBCBlockCipher(aes()).init(true, std::make_shared<ParametersWithIV>(key(), bytes(15)));
         },
         typeid(InvalidArgumentError),
         "initialisation vector must be the same length as block size"},
        {"CBC init, direction change without key",
         [] { cbc(true)->init(false, std::make_shared<ParametersWithIV>(nullptr, kIv)); },
         typeid(InvalidArgumentError), "cannot change encrypting state without providing key."},
        {"CBC short input",
         [] {
             // Offset 5 in a 20-byte input leaves 15 bytes.
             ByteArray in(20), out(32);
             cbc()->processBlock(in, 5, out, 0);
         },
         typeid(DataLengthException), "input buffer too short"},
        {"CBC short output",
         [] {
             // Offset 5 in a 20-byte output leaves 15 bytes; the 32-byte input in the previous
             // case shows the input side is not the cause.
             ByteArray in(16), out(20);
             cbc()->processBlock(in, 0, out, 5);
         },
         typeid(OutputLengthException), "output buffer too short"},
        {"buffered, negative length",
         [] {
             ByteArray b(16);
             // The length of -1 must be rejected before any buffer arithmetic uses it.
             BufferedBlockCipher(cbc()).processBytes(b, 0, -1, b, 0);
         },
         typeid(InvalidArgumentError), "Can't have a negative input length!"},
        {"buffered, short output",
         [] {
             ByteArray in(32), out(16);
             // Thirty-two bytes of input make two CBC blocks, which need 32 bytes of output, but
             // the output holds 16.
             BufferedBlockCipher(cbc()).processBytes(in, 0, 32, out, 0);
         },
         typeid(OutputLengthException), "output buffer too short"},
        {"buffered doFinal, short output",
         [] {
             // A BufferedBlockCipher over counter mode. The processBytes call with a 4-byte output
             // does not raise, so the five bytes stay buffered, and doFinal must then write five
             // bytes into four.
             BufferedBlockCipher c(ctr());
             ByteArray in(5), out(4);
             c.processBytes(in, 0, 5, out, 0);
             c.doFinal(out, 0);
         },
         typeid(OutputLengthException), "output buffer too short for doFinal()"},
        {"buffered doFinal, partial block",
         [] {
             // CBC without padding holding 5 bytes: doFinal has no way to complete the block.
             BufferedBlockCipher c(cbc());
             ByteArray in(5), out(16);
             c.processBytes(in, 0, 5, out, 0);
             c.doFinal(out, 0);
         },
         typeid(DataLengthException), "data not block size aligned"},
        {"padded doFinal, full block and no room for two",
         [] {
             // Encrypting with padding, a full 16-byte block is held, and doFinal must emit it
             // plus a whole padding block, 32 bytes, into 31.
             auto c = padded(true);
             ByteArray in(16), out(31);
             c->processBytes(in, 0, 16, out, 0);
             c->doFinal(out, 0);
         },
         typeid(OutputLengthException), "output buffer too short"},
        {"padded doFinal, incomplete block",
         [] {
             // Decrypting 17 bytes: one block goes out at offset 0 and one byte stays held.
             // doFinal at offset 16 then finds an incomplete final block.
             auto c = padded(false);
             ByteArray in(17), out(32);
             c->processBytes(in, 0, 17, out, 0);
             c->doFinal(out, 16);
         },
         typeid(DataLengthException), "last block incomplete in decryption"},
        {"padding, corrupt", [] { ISO10126d2Padding().padCount(bytes(16)); },
         typeid(InvalidCipherTextException), "pad block corrupted"},
        {"EAX init, wrong parameters", [] { EAXBlockCipher(aes()).init(true, key()); },
         typeid(InvalidArgumentError), "invalid parameters passed to EAX"},
        {"EAX init, 0-bit MAC",
         [] {
             // A zero-bit tag is below the 8-bit minimum.
             EAXBlockCipher(aes()).init(true, std::make_shared<AEADParameters>(
                                                  key(), 0, std::make_shared<ByteArray>(kIv)));
         },
         typeid(InvalidArgumentError), "EAX MAC size must be from 8 to 128 bits"},
        {"EAX init, 136-bit MAC",
         [] {
             // A 136-bit tag is longer than the 128-bit AES block.
             EAXBlockCipher(aes()).init(true, std::make_shared<AEADParameters>(
                                                  key(), 136, std::make_shared<ByteArray>(kIv)));
         },
         typeid(InvalidArgumentError), "EAX MAC size must be from 8 to 128 bits"},
        {"EAX init, bad key",
         [] {
             // The parameters are of the right kind but carry an 8-byte key, so the failure is the
             // AES key-length error passed up through EAX init.
             EAXBlockCipher(aes()).init(
                 true, std::make_shared<AEADParameters>(std::make_shared<KeyParameter>(bytes(8)),
                                                        128, std::make_shared<ByteArray>(kIv)));
         },
         typeid(InvalidArgumentError), "Key length not 128/192/256 bits."},
        {"EAX AAD after data",
         [] {
             // One processed byte starts the message, so associated data is refused afterwards.
             auto c = eax(true);
             ByteArray out(16);
             c->processByte(1, out, 0);
             c->processAADBytes(out, 0, 1);
         },
         typeid(InvalidStateError),
         "AAD data cannot be added after encryption/decryption processing has begun."},
        {"EAX short input",
         [] {
             // Length 5 over a 4-byte input array.
             ByteArray in(4), out(32);
             eax(true)->processBytes(in, 0, 5, out, 0);
         },
         typeid(DataLengthException), "Input buffer too short"},
        {"EAX short output for a block",
         [] {
             // Sixteen input bytes complete one block, whose 16 output bytes do not fit in 15.
             ByteArray in(16), out(15);
             eax(true)->processBytes(in, 0, 16, out, 0);
         },
         typeid(OutputLengthException), "Output buffer is too short"},
        {"EAX doFinal encrypting, short output",
         [] {
             // Even with no data, an encrypting doFinal writes the 16-byte tag, and 15 bytes are
             // not enough.
             ByteArray out(15);
             eax(true)->doFinal(out, 0);
         },
         typeid(OutputLengthException), "Output buffer too short"},
        {"EAX doFinal decrypting, short output",
         [] {
             // Of 20 held bytes, the last 16 are taken as the tag, leaving 4 bytes of plaintext.
             // Offset 14 in a 16-byte output leaves only 2 bytes of room.
             auto c = eax(false);
             ByteArray in(20), out(16);
             c->processBytes(in, 0, 20, out, 0);
             c->doFinal(out, 14);
         },
         typeid(OutputLengthException), "Output buffer too short"},
        {"EAX doFinal, shorter than the tag",
         [] {
             // Fifteen bytes cannot even hold the 16-byte tag.
             auto c = eax(false);
             ByteArray in(15), out(16);
             c->processBytes(in, 0, 15, out, 0);
             c->doFinal(out, 0);
         },
         typeid(InvalidCipherTextException), "data too short"},
        {"EAX doFinal, wrong tag",
         [] {
             // Sixteen zero bytes are read as the whole tag over an empty message, and that tag
             // does not match the computed one.
             auto c = eax(false);
             ByteArray in(16), out(16);
             c->processBytes(in, 0, 16, out, 0);
             c->doFinal(out, 0);
         },
         typeid(InvalidCipherTextException), "mac check in EAX failed"},
        {"CMac, 7 bits", [] { CMac(aes(), 7); }, typeid(InvalidArgumentError),
         "MAC size must be multiple of 8"},
        {"CMac, 136 bits", [] { CMac(aes(), 136); }, typeid(InvalidArgumentError),
         "MAC size must be less or equal to 128"},
        {"CMac, 48-bit block", [] { CMac(std::make_shared<test::XorBlockCipher>(6)); },
         typeid(InvalidArgumentError), "Unknown block size for CMAC: 48"},
        {"CMac init, not a key", [] { CMac(aes()).init(keyAndIv()); }, typeid(InvalidArgumentError),
         "CMac mode only permits key to be set."},
        {"CMac init, no key ever", [] { CMac(aes()).init(nullptr); }, typeid(InvalidArgumentError),
         "cannot change encrypting state without providing key."},
        {"CMac, negative length",
         [] {
             // The negative length reaches CMac's update after a valid init.
             CMac m(aes());
             m.init(key());
             m.update(bytes(4), 0, -1);
         },
         typeid(InvalidArgumentError), "Can't have a negative input length!"},
        {"CMac doFinal, short output",
         [] {
             // A full 128-bit CMac writes 16 bytes, but the output holds 15.
             CMac m(aes());
             m.init(key());
             ByteArray out(15);
             m.doFinal(out, 0);
         },
         typeid(OutputLengthException), "output buffer too short"},
    };
    // Each case must raise a subclass of encengine's Exception. Anything else escapes the loop and
    // fails the test; a case that returns normally is recorded as a failure.
    for (const auto& c : cases) {
        try {
            c.action();
            ADD_FAILURE() << c.where << ": nothing raised";
        } catch (const Exception& e) {
            // The dynamic type names are compared rather than caught by type, so raising a base or
            // derived class instead of the exact one is reported.
            EXPECT_EQ(std::string(c.type.name()), std::string(typeid(e).name())) << c.where;
            EXPECT_EQ(c.message, e.getMessage()) << c.where;
        }
    }
}

// The size queries add the bytes a mode holds to a length near the largest int: the exact size
// while it fits in an int (also where the sum alone would not), DataLengthException past it.
TEST(CipherErrors, OutputSizeQueriesNearTheLargestInt) {
    // The largest int: 2147483647. Sizes are traced from it below.
    constexpr int maxInt = std::numeric_limits<int>::max();
    struct SizeCase {
        std::string what;
        // The cipher the query runs on already holds 5 bytes, so each expected size includes them.
        // Buffered total: (maxInt-5)+5 = maxInt. Update sizes round that sum down to whole blocks:
        // 2147483647 becomes 2147483632.
        std::function<int(int)> query;  // over a cipher holding 5 bytes
        int len;
        // Holds the expected size, or nullopt when the query should raise DataLengthException.
        std::optional<int> size;  // absent: the error
    };
    // Feeds 5 bytes into a fresh cipher, so each cipher holds them for the size queries that
    // follow.
    auto holding5 = [](auto cipher) {
        ByteArray in(5), out(16);
        cipher->processBytes(in, 0, 5, out, 0);
        return cipher;
    };
    auto buffered = holding5(std::make_shared<BufferedBlockCipher>(cbc()));
    auto paddedEnc = holding5(padded(true));
    auto eaxEnc = holding5(eax(true));
    auto eaxDec = holding5(eax(false));
    // Adapt getOutputSize and getUpdateOutputSize to one callable. The lambdas capture the shared
    // pointer, so each held cipher outlives the table.
    auto total = [](auto c) { return [c](int len) { return c->getOutputSize(len); }; };
    auto update = [](auto c) { return [c](int len) { return c->getUpdateOutputSize(len); }; };
    // Traced: padded total for maxInt-21 is 2147483631 before padding, which rounds up to
    // 2147483632, while maxInt-5 would round past maxInt. EAX encrypting adds the 16-byte tag, so
    // (maxInt-21)+5+16 = maxInt. EAX decrypting gives maxInt+5-16 = maxInt-11, which fits even
    // though maxInt+5 alone overflows; its update size rounds 2147483636 down to 2147483632.
    const std::vector<SizeCase> cases = {
        {"buffered, total", total(buffered), maxInt - 5, maxInt},
        {"buffered, total", total(buffered), maxInt - 4, std::nullopt},
        {"buffered, update", update(buffered), maxInt - 5, 2147483632},
        {"buffered, update", update(buffered), maxInt, std::nullopt},
        {"padded, total", total(paddedEnc), maxInt - 21, 2147483632},
        {"padded, total", total(paddedEnc), maxInt - 5, std::nullopt},
        {"padded, update", update(paddedEnc), maxInt - 5, 2147483632},
        {"padded, update", update(paddedEnc), maxInt, std::nullopt},
        {"EAX encrypting, total", total(eaxEnc), maxInt - 21, maxInt},
        {"EAX encrypting, total", total(eaxEnc), maxInt - 20, std::nullopt},
        {"EAX encrypting, update", update(eaxEnc), maxInt - 5, 2147483632},
        {"EAX encrypting, update", update(eaxEnc), maxInt, std::nullopt},
        // Decrypting, the tag's 16 bytes come off the sum.
        {"EAX decrypting, total", total(eaxDec), maxInt, maxInt - 11},
        {"EAX decrypting, update", update(eaxDec), maxInt, 2147483632},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what + ", " + std::to_string(c.len));
        // A present size must match exactly; an absent one must raise DataLengthException with
        // that message.
        if (c.size) {
            EXPECT_EQ(*c.size, c.query(c.len));
        } else {
            EXPECT_TRUE(test::raises<DataLengthException>([&] { c.query(c.len); },
                                                          "output size exceeds the largest array"));
        }
    }
}
