/*
 * Checks the version-3 text envelope from end to end. It reads envelopes made outside the engine,
 * round-trips every algorithm code in each printable codec, and pins the byte layout: salt, then
 * the EAX body and tag, then one trailing header byte. In that header, bits 4–6 hold the version,
 * bit 7 the compression flag and the low nibble the code. It then shows how tampered, cut,
 * misversioned or wrongly keyed input fails. It also covers the Argon2id and scrypt derivation
 * arguments, the LZMA wrappers, the master-key integrity check and a change of algorithm from
 * another thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Strings.h"
#include "encengine/textengine/Base32EAM.h"
#include "encengine/textengine/DecoderException.h"
#include "encengine/textengine/Encryptor.h"
#include "encengine/textengine/LzmaStream.h"
#include "encengine/textengine/ZinBase10.h"
#include "encengine/textengine/ZinBase64.h"
#include "tests/common/Expect.h"
#include "tests/common/TestSupport.h"
#include "tests/textengine/EncryptorTestAccess.h"
#include "tests/textengine/EnvelopeTestSupport.h"

namespace encengine {
namespace {

using test::raises;
using namespace envelope_test;

// Envelopes made without the engine (tests/data/textengine/reference.py), read in each printable
// form.
TEST(Envelope, ReadsEnvelopesMadeIndependently) {
    // Each record carries a password, a text and an envelope, with its source line kept for the
    // trace.
    for (const auto& r : test::readVectorFile("textengine/envelopes.vec")) {
        SCOPED_TRACE("line " + std::to_string(r.line));
        Encryptor e(Strings::fromUTF8ByteArray(r.bytes("password")), 0, 2, true);
        const std::u16string text = Strings::fromUTF8ByteArray(r.bytes("text"));
        const ByteArray envelope = r.bytes("envelope");
        EXPECT_EQ(e.decryptStringFromBytesVerX(envelope), text);
        // The low four bits of the trailing header byte are the algorithm code the session reports
        // after reading.
        EXPECT_EQ(e.getDecryptAlgorithmCode(), envelope.back() & 0x0F);
        EXPECT_EQ(e.decryptString(printable(envelope, 0)), text);
        EXPECT_EQ(e.decryptString(printable(envelope, 1)), text);
        EXPECT_EQ(e.decryptString(printable(envelope, 2)), text);
    }
}

// Every code in every codec; lengths, compression and spacing vary along the table. The full
// product is in EnvelopeRoundTrip_slow.cpp.
TEST(Envelope, EveryCodeInEveryCodec) {
    Encryptor e(u"correct horse", 0, 2, true);
    int step = 0;
    for (int code = 0; code <= 9; ++code) {
        e.changeCurrentAlgorithm(code);
        for (int encoding : {0, 1, 2}) {
            // One counter varies all three settings: step % 4 picks the length, even steps
            // compress, and step % 3 == 0 is unspaced, else spacing is 7 + step % 5. For example,
            // step 0 gives length 0, compressed and unspaced; step 1 gives length 1, not
            // compressed, spacing 8.
            const std::u16string text = sampleText(kSampleLengths[step % 4]);
            const bool compress = step % 2 == 0;
            const int spacing = step % 3 == 0 ? 0 : 7 + step % 5;
            ++step;
            SCOPED_TRACE("code " + std::to_string(code) + " encoding " + std::to_string(encoding));
            const std::u16string printed = e.encryptString(text, encoding, spacing, compress);
            expectForm(printed, encoding, spacing);
            EXPECT_EQ(e.decryptString(printed), text);
            EXPECT_EQ(e.getDecryptAlgorithmCode(), code);
            EXPECT_EQ(e.getDecryptAlgorithmComment(), e.getEncryptAlgorithmComment());
        }
    }
}

// Salt, tag and total length of every row; the header byte.
TEST(Envelope, LayoutOfEveryRow) {
    Encryptor e(u"abc", 0);
    // Salt plus tag bytes of each code. Adding 3 covers the two bytes of "hi" left after trimming
    // "  hi\n" and the header byte, so code 0 gives 32 + 2 + 1 = 35.
    const int saltAndTag[] = {32, 32, 32, 16, 32, 16, 16, 64, 64, 64};
    for (int code = 0; code <= 9; ++code) {
        e.changeCurrentAlgorithm(code);
        const ByteArray envelope = e.encryptStringToBytesVer3(u"  hi\n");
        EXPECT_EQ(envelope.size(), static_cast<std::size_t>(saltAndTag[code] + 3)) << code;
        // An uncompressed header for code c is 0x30 + c: version 3, compression bit clear. It
        // stays below 0x80, so the signed byte compares directly.
        EXPECT_EQ(envelope.back(), 0x30 + code) << code;
        EXPECT_EQ(e.decryptStringFromBytesVerX(envelope), u"hi");
    }
    // A long text compresses; a short one would grow, so it stays as it is.
    e.changeCurrentAlgorithm(9);
    const ByteArray compressed = e.encryptStringToBytesVer3(sampleText(5000), true);
    // 0xB9 has bit 7 set, so it is negative as a signed byte; u8 lifts it before the comparison.
    EXPECT_EQ(u8(compressed.back()), 0xB9);
    EXPECT_LT(compressed.size(), 5000u);
    EXPECT_EQ(e.decryptStringFromBytesVerX(compressed), sampleText(5000));
    // The short text keeps the plain header 0x39, showing that compression was skipped.
    EXPECT_EQ(u8(e.encryptStringToBytesVer3(u"short", true).back()), 0x39);
    e.changeCurrentAlgorithm(0);
    // An empty text leaves no body bytes: 32 bytes of salt and tag plus the header give 33.
    EXPECT_EQ(e.encryptStringToBytesVer3(u"", true).size(), 33u);
}

// No single flipped bit of an envelope yields a text: a salt, body or tag bit and the compression
// bit fail the tag; the version bits name another format; the code bits another algorithm.
TEST(Envelope, EveryFlippedBitFails) {
    Encryptor e(u"abc", 3);
    const ByteArray envelope = e.encryptStringToBytesVer3(u"hi", false);
    // Code 3 has 16 bytes of salt and tag, so 16 + 2 ("hi") + 1 header = 19.
    ASSERT_EQ(envelope.size(), 19u);
    for (std::size_t bit = 0; bit < 8 * envelope.size(); ++bit) {
        ByteArray changed = envelope;
        changed[bit / 8] ^= static_cast<std::int8_t>(0x80 >> (bit % 8));
        // Bits are counted from the most significant, so bit % 8 == 0 is header bit 7, the
        // compression flag. That flag is part of the associated data, so flipping it fails the tag
        // like any salt, body or tag bit.
        const bool headerBit = bit / 8 == envelope.size() - 1;
        const int headerBitIndex = 7 - static_cast<int>(bit % 8);
        if (!headerBit || headerBitIndex == 7) {
            EXPECT_TRUE(raises<InvalidCipherTextException>(
                [&] { e.decryptStringFromBytesVerX(changed); }, "mac check in EAX failed"))
                << bit;
        } else {
            // The other header bits change the version or the code, so only some engine failure is
            // required, not the tag message.
            EXPECT_TRUE(failsWithoutText([&] { return e.decryptStringFromBytesVerX(changed); }))
                << bit;
        }
    }
}

// Under base-64 the wrong key reaches the EAX tag check; the decimal form only has to fail with an
// engine exception.
TEST(Envelope, WrongPasswordFails) {
    Encryptor e(u"abc", 0), other(u"abd", 0);
    const std::u16string printed = e.encryptString(u"secret", 0, 0);
    EXPECT_TRUE(raises<InvalidCipherTextException>([&] { other.decryptString(printed); },
                                                   "mac check in EAX failed"));
    const std::u16string decimal = e.encryptString(u"secret", 2, 0);
    EXPECT_TRUE(failsWithoutText([&] { return other.decryptString(decimal); }));
}

TEST(Envelope, UnknownVersionsAndCodes) {
    Encryptor e(u"abc", 0);
    ByteArray envelope = e.encryptStringToBytesVer3(u"text", false);
    // Each header keeps code 0 and sets only the version nibble; the message carries the version
    // read.
    for (int version : {0, 1, 4, 5, 6, 7}) {
        ByteArray changed = envelope;
        changed.back() = static_cast<std::int8_t>((version << 4) | 0x00);
        EXPECT_TRUE(raises<DataFormatError>([&] { e.decryptStringFromBytesVerX(changed); },
                                            "3000::" + std::to_string(version)));
    }
    // 0x50 is version 5 with code 0.
    ByteArray five = envelope;
    five.back() = 0x50;
    // Base-64 directly; decimal through the error its branch keeps; base-32 passes on to the
    // oldest reader, whose error the caller sees.
    EXPECT_TRUE(raises<DataFormatError>([&] { e.decryptString(printable(five, 0)); }, "3000::5"));
    EXPECT_TRUE(raises<DataFormatError>([&] { e.decryptString(printable(five, 2)); }, "3000::5"));
    // Only a raise of that type with that message is ruled out here.
    EXPECT_FALSE(raises<DataFormatError>([&] { e.decryptString(printable(five, 1)); }, "3000::5"));

    ByteArray twelve = envelope;
    // 0x3C is version 3 with code 12, which no row has. The code is recorded before the failure,
    // so the session reports 12 and has no comment to give.
    twelve.back() = 0x3C;
    EXPECT_TRUE(raises<UnknownAlgorithmError>([&] { e.decryptStringFromBytesVerX(twelve); }));
    EXPECT_EQ(e.getDecryptAlgorithmCode(), 12);
    EXPECT_TRUE(raises<NullReferenceError>([&] { e.getDecryptAlgorithmComment(); }));
}

TEST(Envelope, MalformedInput) {
    Encryptor e(u"abc", 0);
    const ByteArray envelope = e.encryptStringToBytesVer3(u"text", false);
    // An empty array has no header byte to read.
    EXPECT_TRUE(raises<IndexError>([&] { e.decryptStringFromBytesVerX({}); }));
    // Shorter than its salt: the cut fails.
    EXPECT_TRUE(raises<IndexError>([&] { e.decryptStringFromBytesVerX({0x30}); }));
    // Header 0x30 picks code 0, whose 16-byte salt is longer than the 8 bytes given.
    EXPECT_TRUE(raises<IndexError>([&] { e.decryptStringFromBytesVerX(ByteArray(8, 0x30)); }));
    // A body shorter than the tag.
    ByteArray cut(envelope.begin(), envelope.begin() + 20);
    cut.push_back(envelope.back());
    EXPECT_TRUE(raises<InvalidCipherTextException>([&] { e.decryptStringFromBytesVerX(cut); },
                                                   "data too short"));
    // A base-64 text with a foreign character, a lone "!".
    EXPECT_TRUE(raises<DecoderException>([&] { e.decryptString(u"AB*D!"); }));
    EXPECT_TRUE(raises<DecoderException>([&] { e.decryptString(u"!"); }));
    // A "-" early in the text chooses the base-64 reader whatever else the text looks like.
    EXPECT_TRUE(raises<DecoderException>([&] { e.decryptString(u"123-4*6"); }));
}

TEST(Envelope, BlanksAndLineBreaksDoNotMatter) {
    Encryptor e(u"abc", 4);
    // Code 4 in base-32 with a blank after every 5 characters; the text comes back trimmed.
    const std::u16string printed = e.encryptString(u"  spaced text\t", 1, 5);
    EXPECT_EQ(e.decryptString(printed), u"spaced text");
    std::u16string joined, broken;
    // joined drops every blank; broken keeps them and adds CR, LF, space and tab after indices 0,
    // 3, 6 and so on.
    for (std::size_t i = 0; i < printed.size(); ++i) {
        if (printed[i] != u' ') joined.push_back(printed[i]);
        broken.push_back(printed[i]);
        if (i % 3 == 0) broken += u"\r\n \t";
    }
    EXPECT_EQ(e.decryptString(joined), u"spaced text");
    EXPECT_EQ(e.decryptString(u"\n" + broken + u"  "), u"spaced text");
}

TEST(Envelope, TextsWithoutUtf8FormAreRefused) {
    Encryptor e(u"abc", 0);
    // A lone high surrogate with no low half has no UTF-8 form.
    const std::u16string lone = u"before " + std::u16string(1, u'\xD83D') + u" after";
    EXPECT_TRUE(raises<InvalidStateError>([&] { e.encryptString(lone, 0, 0); },
                                          "invalid UTF-16 codepoint"));
}

TEST(Envelope, DamagedMasterKeysStopEverything) {
    Encryptor e(u"abc", 0);
    const ByteArray envelope = e.encryptStringToBytesVer3(u"text");
    (*EncryptorTestAccess::integrity(e))[0] ^= 1;
    for (auto operation :
         {+[](Encryptor&s, const ByteArray&) { s.encryptStringToBytesVer3(u"x"); },
          +[](Encryptor&s, const ByteArray&env) { s.decryptStringFromBytesVerX(env); }}) {
        try {
            operation(e, envelope);
            ADD_FAILURE() << "ran with a damaged integrity value";
        } catch (const FatalError& f) {
            EXPECT_EQ(f.getMessage(), "MKE Error: Master Key verification failed.");
        }
    }
}

// A payload that authenticates but is not an LZMA stream is refused, never read as a shorter text.
TEST(Envelope, CorruptCompressedPayloadRaises) {
    Encryptor e(u"abc", 0);
    // 3000 repeated bytes compress well; cutting the last 6 bytes leaves a stream that cannot
    // finish.
    ByteArray stream = LzmaStream::compress(test::bytesOf(std::string(3000, 'a') + "tail"));
    stream.erase(stream.end() - 6, stream.end());  // cut into the last range-coder bytes
    // The second payload is a three-byte array.
    for (const ByteArray& payload : {stream, ByteArray{0x5d, 0, 0}}) {
        // Header 0xB0 is version 3, compressed, code 0. The payload is sealed under the right
        // keys, so the tag passes and the failure must come from decompression.
        const ByteArray envelope = sealedEnvelope(e, payload, static_cast<std::int8_t>(0xB0));
        EXPECT_TRUE(raises<DataFormatError>([&] { e.decryptStringFromBytesVerX(envelope); }));
    }
}

TEST(Envelope, KeyDerivationArguments) {
    Encryptor e(u"abc", 0);
    const ByteArray salt(16, 1);
    // Arguments: salt, none, key length 32, nonce length 16, authKey length 24, application code 2
    // and format version 3, as the error messages below name them.
    const Encryptor::MessageKeys keys =
        e.deriveParamsArgon2id(salt, std::nullopt, 32, 16, 24, 2, 3);
    EXPECT_EQ(keys.key.size(), 32u);
    EXPECT_EQ(keys.nonce.size(), 16u);
    ASSERT_TRUE(keys.authKey);
    EXPECT_EQ(keys.authKey->size(), 24u);
    // The auth key is not just a prefix of the cipher key.
    EXPECT_NE(*keys.authKey, ByteArray(keys.key.begin(), keys.key.begin() + 24));
    // The key does not depend on the other lengths.
    EXPECT_EQ(e.deriveParamsArgon2id(salt, std::nullopt, 32, 8, std::nullopt, 2, 3).key, keys.key);
    // Leaving out the application code raises NullReferenceError instead of taking a default.
    EXPECT_TRUE(raises<NullReferenceError>([&] {
        e.deriveParamsArgon2id(salt, std::nullopt, 32, 16, std::nullopt, std::nullopt, 3);
    }));
    EXPECT_TRUE(raises<InvalidArgumentError>(
        [&] { e.deriveParamsArgon2id(salt, std::nullopt, 32, 16, std::nullopt, 5, 3); },
        "Incorrect Application Code: 5"));
    EXPECT_TRUE(raises<InvalidArgumentError>(
        [&] { e.deriveParamsArgon2id(salt, std::nullopt, 32, 16, std::nullopt, 2, 2); },
        "Incorrect Format Version TE: 2"));
    // libargon2 refuses salts shorter than 8 bytes.
    EXPECT_TRUE(raises<CryptoException>(
        [&] { e.deriveParamsArgon2id(ByteArray(4), std::nullopt, 32, 16, std::nullopt, 2, 3); },
        "Argon2id failed: Salt is too short"));
}

// Values of python3's hashlib.scrypt (tests/data/textengine/reference.py).
TEST(Envelope, ScryptMatchesIndependentValues) {
    for (const auto& r : test::readVectorFile("textengine/scrypt.vec")) {
        SCOPED_TRACE("line " + std::to_string(r.line));
        const Encryptor e(Strings::fromUTF8ByteArray(r.bytes("password")), 0, 2, true);
        const ByteArray key = r.bytes("key"), nonce = r.bytes("nonce");
        const std::optional<ByteArray> secret =
            r.has("secret") ? std::optional(r.bytes("secret")) : std::nullopt;
        // Key and nonce lengths come from the vector; both costs are given as 2. The optional
        // secret is passed as a pointer or null.
        const auto keys =
            e.deriveParamsScrypt(r.bytes("salt"), static_cast<int>(key.size()),
                                 static_cast<int>(nonce.size()), 2, 2, secret ? &*secret : nullptr);
        EXPECT_EQ(keys.key, key);
        EXPECT_EQ(keys.nonce, nonce);
        // The defaults are the costs of version 2.
        EXPECT_EQ(e.deriveParamsScrypt(r.bytes("salt"), static_cast<int>(key.size()), 0,
                                       std::nullopt, std::nullopt, secret ? &*secret : nullptr)
                      .key,
                  key);
    }
}

TEST(Envelope, CompressionWrappersFollowTheFlags) {
    Encryptor e(u"abc", 0);
    const ByteArray shortData = test::bytesOf("short");
    // With the flag true the data comes back unchanged. The default form adds 18 bytes, so the
    // 5-byte input grows to 23.
    EXPECT_EQ(e.compressByteArrayLZMA(shortData, true), shortData);
    EXPECT_EQ(e.compressByteArrayLZMA(shortData).size(), shortData.size() + 18);
    EXPECT_EQ(e.decompressByteArrayLZMA(e.compressByteArrayLZMA(shortData)), shortData);
    EXPECT_EQ(e.zipByteArray(shortData, true), shortData);
    EXPECT_EQ(e.unzipByteArray(e.zipByteArray(shortData)), shortData);
    // No header read yet says "compressed": the flagged forms pass the data through.
    EXPECT_EQ(e.decompressByteArrayLZMA(shortData, true), shortData);
    EXPECT_EQ(e.unzipByteArray(shortData, true), shortData);
    // Unflagged, the five plain bytes are taken as a stream and refused.
    EXPECT_TRUE(raises<DataFormatError>([&] { e.unzipByteArray(shortData); }));
}

// The algorithm may change on another thread while texts are encrypted: each envelope still
// follows one row throughout.
TEST(Envelope, ChangingTheAlgorithmMeanwhileNeverMixesRows) {
    Encryptor e(u"abc", 0);
    std::atomic<bool> done{false};
    // Switches between codes 0 and 7 until the main loop ends.
    std::thread changer([&] {
        for (int i = 0; !done; ++i) {
            e.changeCurrentAlgorithm(i % 2 == 0 ? 0 : 7);
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 12; ++i) {
        const ByteArray envelope = e.encryptStringToBytesVer3(u"steady", false);
        // Code 0 gives 32 + 6 + 1 = 39 bytes and code 7 gives 64 + 6 + 1 = 71. The length must
        // match the envelope's own header, whichever code was current.
        EXPECT_EQ(envelope.size(), envelope.back() == 0x30 ? 39u : 71u);
        EXPECT_EQ(e.decryptStringFromBytesVerX(envelope), u"steady");
    }
    done = true;
    changer.join();
}

// About 3 MB of text in the decimal codec: 7 million digits.
TEST(Envelope, LargeDecimalText) {
    // Code 8, decimal codec, no spacing and no compression.
    Encryptor e(u"abc", 8);
    const std::u16string text = sampleText(3000000);
    const std::u16string printed = e.encryptString(text, 2, 0, false);
    EXPECT_GT(printed.size(), 7000000u);
    EXPECT_EQ(e.decryptString(printed), text);
}

}  // namespace
}  // namespace encengine
