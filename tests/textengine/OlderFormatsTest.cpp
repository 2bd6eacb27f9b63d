/*
 * Tests how Encryptor reads older formats, using records from a vector file and hand-made
 * failures. Version 2 envelopes end in a header byte whose low four bits give the algorithm code
 * and whose 0x80 bit marks compression. Version 1 printed texts end in one letter that names the
 * algorithm and the compression. Further tests check the letter table, the 4-byte short hash and
 * integrity prefix, the vault's key and IV entries per algorithm code, the CBC wrappers, and
 * decryptWithCRC. After each call, the tests read the decryption state through
 * getDecryptAlgorithmCode and EncryptorTestAccess.
 */
#include <gtest/gtest.h>

#include <string>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Strings.h"
#include "encengine/textengine/Base64.h"
#include "encengine/textengine/Encryptor.h"
#include "encengine/textengine/Helpers.h"
#include "tests/common/Expect.h"
#include "tests/common/TestSupport.h"
#include "tests/textengine/EncryptorTestAccess.h"
#include "tests/textengine/EnvelopeTestSupport.h"

namespace encengine {
namespace {

using envelope_test::printable;
using test::raises;

// Records of tests/data/textengine/older_formats.vec (made by older_formats.py beside it).
std::vector<test::VectorRecord> fixtures(const char* format) {
    std::vector<test::VectorRecord> out;
    for (const auto& r : test::readVectorFile("textengine/older_formats.vec")) {
        // Keeps only the records whose "format" field equals the requested version.
        if (r.text("format") == format) out.push_back(r);
    }
    return out;
}

std::u16string passwordOf(const test::VectorRecord& r) {
    // Passwords and texts are stored as UTF-8 bytes and decoded to UTF-16 here.
    return Strings::fromUTF8ByteArray(r.bytes("password"));
}
std::u16string textOf(const test::VectorRecord& r) {
    return Strings::fromUTF8ByteArray(r.bytes("text"));
}
std::u16string printedOf(const test::VectorRecord& r) {
    // The printed form goes through Strings::fromByteArray, not UTF-8 decoding.
    return Strings::fromByteArray(test::bytesOf(r.text("printed")));
}

// The envelope is taken by value, so only this copy's last byte, the header, changes and the
// fixture stays as read.
ByteArray withHeader(ByteArray envelope, int header) {
    envelope.back() = static_cast<std::int8_t>(header);
    return envelope;
}

// --- version 2 ---------------------------------------------------------------------------------

TEST(OlderFormats, ReadsVersion2EnvelopesMadeIndependently) {
    for (const auto& r : fixtures("2")) {
        SCOPED_TRACE("line " + std::to_string(r.line));
        // The fourth argument is the conversion flag; version 1 records choose it per record, and
        // version 2 records always pass true.
        Encryptor e(passwordOf(r), 0, 2, true);
        const ByteArray envelope = r.bytes("envelope");
        EXPECT_EQ(e.decryptStringFromBytesVerX(envelope), textOf(r));
        EXPECT_EQ(e.getDecryptAlgorithmCode(), envelope.back() & 0x0F);
        EXPECT_EQ(EncryptorTestAccess::lastDecZipped(e), (envelope.back() & 0x80) != 0);
        // Through the printable forms and the version dispatch.
        EXPECT_EQ(e.decryptString(printable(envelope, 0)), textOf(r));
        EXPECT_EQ(e.decryptString(printable(envelope, 2)), textOf(r));
    }
}

// The header byte is outside the tag: a changed compression bit reaches Inflate or the text,
// and fails there instead of giving an empty or garbled text.
TEST(OlderFormats, Version2Failures) {
    const auto records = fixtures("2");
    // The ASSERTs pin the two headers, so the cases below stop if the data file's row order
    // changes.
    const ByteArray plain = records.at(0).bytes("envelope");     // AES, not compressed
    const ByteArray deflated = records.at(2).bytes("envelope");  // AES, compressed
    ASSERT_EQ(u8(plain.back()), 0x20);
    ASSERT_EQ(u8(deflated.back()), 0xA0);
    Encryptor e(u"abc", 0, 2, true), other(u"abd", 0, 2, true);

    // Setting the compression bit on a plain payload makes Inflate fail; clearing it on a deflated
    // one leaves compressed bytes that fail UTF-8 decoding.
    EXPECT_TRUE(
        raises<DataFormatError>([&] { e.decryptStringFromBytesVerX(withHeader(plain, 0xA0)); }));
    EXPECT_TRUE(
        raises<DataFormatError>([&] { e.decryptStringFromBytesVerX(withHeader(deflated, 0x20)); },
                                "the decrypted payload is not UTF-8 text"));
    // A one-letter password change gives other keys, so the EAX tag check fails.
    EXPECT_TRUE(raises<InvalidCipherTextException>([&] { other.decryptStringFromBytesVerX(plain); },
                                                   "mac check in EAX failed"));
    ByteArray changed = plain;
    // Flipping one bit of byte 20 breaks the tag just as a wrong key does.
    changed[20] ^= 4;
    EXPECT_TRUE(raises<InvalidCipherTextException>([&] { e.decryptStringFromBytesVerX(changed); },
                                                   "mac check in EAX failed"));
    // Another row with the same salt length: the keys and the engine differ.
    EXPECT_TRUE(raises<InvalidCipherTextException>(
        [&] { e.decryptStringFromBytesVerX(withHeader(plain, 0x21)); }, "mac check in EAX failed"));
    // Codes 10 to 15 name no algorithm, yet the code is recorded before the throw, as the check
    // after it shows.
    for (int code = 10; code <= 15; ++code) {
        EXPECT_TRUE(raises<UnknownAlgorithmError>(
            [&] { e.decryptStringFromBytesVerX(withHeader(plain, 0x20 | code)); }));
        EXPECT_EQ(e.getDecryptAlgorithmCode(), code);
    }
    // The cascade cuts 192 nonce bytes from a 32-byte nonce.
    EXPECT_TRUE(raises<IndexError>([&] { e.decryptStringFromBytesVerX(ByteArray(80, 0x29)); }));
    // Shorter than its salt; a body shorter than its tag.
    EXPECT_TRUE(raises<IndexError>([&] { e.decryptStringFromBytesVerX(ByteArray(9, 0x20)); }));
    // Twenty bytes get past the salt but leave a body shorter than the tag.
    EXPECT_TRUE(raises<InvalidCipherTextException>(
        [&] { e.decryptStringFromBytesVerX(ByteArray(20, 0x20)); }, "data too short"));
}

// --- version 1 ---------------------------------------------------------------------------------

TEST(OlderFormats, ReadsVersion1TextsMadeIndependently) {
    // Each record says whether its password was converted by code points; records with an "error"
    // field must fail with that exact message.
    for (const auto& r : fixtures("1")) {
        SCOPED_TRACE("line " + std::to_string(r.line));
        const bool codePoints = r.number("codePoints") != 0;
        Encryptor e(passwordOf(r), 0, 2, codePoints);
        const std::u16string printed = printedOf(r);
        if (r.has("error")) {
            EXPECT_TRUE(
                raises<DataFormatError>([&] { e.decryptString(printed); }, r.text("error")));
            continue;
        }
        EXPECT_EQ(e.decryptString(printed), textOf(r));
        EXPECT_EQ(e.getDecryptAlgorithmCode(), r.number("code"));
        // Blanks and line breaks, as a reader pastes them, do not matter.
        EXPECT_EQ(
            e.decryptString(u"  " + printed.substr(0, 5) + u"\n " + printed.substr(5) + u"\r\n"),
            textOf(r));
        // The vault of the other conversion flag differs for a non-ASCII password.
        if (passwordOf(r) != u"abc") {
            Encryptor flipped(passwordOf(r), 0, 2, !codePoints);
            // The other flag's encryptor must fail without returning the text.
            EXPECT_TRUE(envelope_test::failsWithoutText(
                [&] { return flipped.decryptStringVer1(printed); }));
        }
    }
}

TEST(OlderFormats, ClosingLetters) {
    Encryptor e(u"abc", 0);
    struct Case {
        char16_t letter;
        int code;
        bool zipped;
    };
    // Each letter maps to an algorithm code and a compression flag, and getOneCharCode must turn
    // that pair back into the same letter; for example 't' is code 0 uncompressed and 'g' is code
    // 0 compressed.
    for (const Case c : {Case{u't', 0, false}, Case{u'g', 0, true}, Case{u'T', 1, true},
                         Case{u'c', 1, false}, Case{u'm', 6, false}, Case{u'Q', 6, true},
                         Case{u'M', 7, true}, Case{u'l', 9, false}, Case{u'S', 9, true}}) {
        e.setDecryptAlgorithmCodefromOneCharCode(static_cast<std::int8_t>(c.letter));
        EXPECT_EQ(e.getDecryptAlgorithmCode(), c.code) << static_cast<char>(c.letter);
        EXPECT_EQ(EncryptorTestAccess::lastDecZipped(e), c.zipped) << static_cast<char>(c.letter);
        EXPECT_EQ(Encryptor::getOneCharCode(c.code, c.zipped), std::u16string(1, c.letter));
    }
    // A digit, a symbol, letters past code 9 and a non-ASCII byte name no algorithm; the code
    // read is kept.
    for (const auto& [letter, code] :
         {std::pair{int{'7'}, -1}, std::pair{int{'_'}, -1}, std::pair{int{'d'}, 10},
          std::pair{int{'L'}, 10}, std::pair{int{'G'}, 26}, std::pair{0xC3, -1}}) {
        EXPECT_TRUE(raises<UnknownAlgorithmError>([&] {
            e.setDecryptAlgorithmCodefromOneCharCode(static_cast<std::int8_t>(letter));
        })) << letter;
        // -1 means no code was derived for a digit, a symbol or a non-ASCII byte, while 'd', 'L'
        // and 'G' leave the codes they name.
        EXPECT_EQ(e.getDecryptAlgorithmCode(), code) << letter;
    }
    // Codes outside the table, here 27 and -1, throw IndexError.
    EXPECT_TRUE(raises<IndexError>([] { Encryptor::getOneCharCode(27, true); }));
    EXPECT_TRUE(raises<IndexError>([] { Encryptor::getOneCharCode(-1, false); }));
}

TEST(OlderFormats, Version1Failures) {
    const auto records = fixtures("1");
    const std::u16string plain = printedOf(records.at(0));     // AES, "t"
    const std::u16string deflated = printedOf(records.at(1));  // AES, "g"
    // These ASSERTs pin the closing letters of the two rows used below.
    ASSERT_EQ(plain.back(), u't');
    ASSERT_EQ(deflated.back(), u'g');
    Encryptor e(u"abc", 0, 2, true), other(u"abd", 0, 2, true);
    // Drops the closing letter so that another letter can be appended to the same body.
    const auto body = [](const std::u16string& printed) {
        return printed.substr(0, printed.size() - 1);
    };

    // With a wrong password, CBC unpadding fails.
    EXPECT_TRUE(raises<InvalidCipherTextException>([&] { other.decryptStringVer1(plain); },
                                                   "pad block corrupted"));
    // The letters of the other compression: Inflate refuses a plain payload; a Deflate stream
    // read as plain bytes fails the checksum.
    EXPECT_TRUE(raises<DataFormatError>([&] { e.decryptStringVer1(body(plain) + u"g"); }));
    EXPECT_TRUE(raises<DataFormatError>([&] { e.decryptStringVer1(body(deflated) + u"t"); },
                                        "Incorrect checksum"));
    // 20 bytes are no whole number of AES blocks.
    const std::u16string partial = Base64(true).encodeToString(ByteArray(20, 7)) + u"t";
    EXPECT_TRUE(raises<DataLengthException>([&] { e.decryptStringVer1(partial); },
                                            "last block incomplete in decryption"));
    // A digit or a non-ASCII closing letter names no algorithm.
    EXPECT_TRUE(raises<UnknownAlgorithmError>([&] { e.decryptStringVer1(body(plain) + u"7"); }));
    EXPECT_TRUE(
        raises<UnknownAlgorithmError>([&] { e.decryptStringVer1(body(plain) + u"\u00e9"); }));
    // The cascade has no vault entry and no single CBC engine.
    EXPECT_TRUE(raises<NullReferenceError>([&] { e.decryptStringVer1(body(plain) + u"l"); }));
    // Blanks alone leave nothing to decode, and an empty text has no closing letter to read; both
    // throw IndexError.
    EXPECT_TRUE(raises<IndexError>([&] { e.decryptStringVer1(u" \t\n"); }));
    EXPECT_TRUE(raises<IndexError>([&] { e.decryptString(u""); }));
    // Plain bytes shorter than the prefix.
    const std::u16string tiny =
        Base64(true).encodeToString(e.encrypt(test::bytesOf("abc"), e.getEncKey())) + u"t";
    EXPECT_TRUE(raises<IndexError>([&] { e.decryptStringVer1(tiny); }));
}

TEST(OlderFormats, ShortHashAndChecksum) {
    // python3: the four 4-byte words of hashlib.md5 XOR-ed.
    EXPECT_EQ(Encryptor::getShortHash({}), test::hex("5e65753b"));
    EXPECT_EQ(Encryptor::getShortHash(test::bytesOf("abc")), test::hex("52a45f27"));
    // The hash is 4 bytes even for a 1000-byte input.
    EXPECT_EQ(Encryptor::getShortHash(ByteArray(1000, 9)).size(), 4u);

    const ByteArray text = test::bytesOf("the text");
    const ByteArray h = Encryptor::getShortHash(text);
    // Puts hash bytes 0 and 2 at prefix positions 1 and 3, then the text from byte 8 on; the check
    // compares those two bytes with the hash of the text.
    const ByteArray data =
        Helpers::concat(ByteArray{0x11, h[0], 0x22, h[2], 0x33, 0x44, 0x55, 0x66}, text);
    EXPECT_TRUE(Encryptor::checkMessageIntegrity(data));
    // Only bytes 1 and 3 of the prefix are read.
    for (std::size_t i = 0; i < data.size(); ++i) {
        ByteArray changed = data;
        changed[i] ^= 1;
        // The check fails when byte 1, byte 3 or any text byte (index 8 or higher) changes, and
        // passes when any other prefix byte changes.
        EXPECT_EQ(Encryptor::checkMessageIntegrity(changed), i != 1 && i != 3 && i < 8) << i;
    }
    EXPECT_TRUE(raises<IndexError>([] { Encryptor::checkMessageIntegrity(ByteArray(7)); }));
    // Eight zero bytes hash an empty text, whose hash bytes 0 and 2 are 0x5e and 0x75, not zero,
    // so the check fails.
    EXPECT_FALSE(Encryptor::checkMessageIntegrity(ByteArray(8)));
}

// --- the vault's accessors and CBC wrappers --------------------------------------------------

TEST(OlderFormats, VaultEntriesOfTheRows) {
    Encryptor e(u"abc", 0);
    // The vault maps entry names to byte arrays; each algorithm code selects one key entry and one
    // IV entry, and the key hash is the MD5 of that key.
    const auto& vault = EncryptorTestAccess::vault(e);
    struct Case {
        int code;
        const char16_t* key;
        const char16_t* iv;
    };
    for (const Case c :
         {Case{0, u"KS256", u"IS128"}, Case{3, u"KS256", u"IS64"}, Case{6, u"KS448", u"IS64"},
          Case{7, u"KS1024", u"IS1024"}, Case{8, u"KS512", u"IS256"}}) {
        e.changeCurrentAlgorithm(c.code);
        EXPECT_EQ(e.getEncKey(), vault.at(c.key)) << c.code;
        EXPECT_EQ(e.getEncIVBytes(), vault.at(c.iv)) << c.code;
        EXPECT_EQ(e.getEncKeyHash(), Encryptor::getMD5Hash(vault.at(c.key))) << c.code;
    }
    // The last code set, 8, uses KS512, a 64-byte key.
    EXPECT_EQ(e.getEncKey()->size(), 64u);
    // Code 9 has no vault entries, so both getters return empty and hashing throws; code 12 is
    // outside the table, so getEncKey itself throws.
    e.changeCurrentAlgorithm(9);
    EXPECT_FALSE(e.getEncKey());
    EXPECT_FALSE(e.getEncIVBytes());
    EXPECT_TRUE(raises<NullReferenceError>([&] { e.getEncKeyHash(); }));
    e.changeCurrentAlgorithm(12);
    EXPECT_TRUE(raises<NullReferenceError>([&] { e.getEncKey(); }));
    // The decryption side follows the decryption code.
    e.setDecryptAlgorithmCodefromOneCharCode('m');
    EXPECT_EQ(e.getDecKey(), vault.at(u"KS448"));
    EXPECT_EQ(e.getDecKeyHash(), Encryptor::getMD5Hash(vault.at(u"KS448")));
}

TEST(OlderFormats, CbcWrappersRoundTrip) {
    Encryptor e(u"abc", 0);
    const ByteArray data = test::bytesOf(std::string(300, 'x') + "end");
    for (int code = 0; code <= 8; ++code) {
        SCOPED_TRACE("code " + std::to_string(code));
        e.changeCurrentAlgorithm(code);
        const int block = Encryptor::getAlgorithmBean(code)->getBlockSize() / 8;
        const ByteArray sealed = e.encrypt(data, e.getEncKey());
        // CBC padding always adds up to one full block: 303 bytes with 16-byte blocks give (18 +
        // 1) × 16 = 304, and with 8-byte blocks give 38 × 8 = 304.
        EXPECT_EQ(sealed.size(), (data.size() / block + 1) * block);
        // Passing true compresses before encrypting, and 300 repeated 'x' compress well below the
        // plain ciphertext size.
        const ByteArray zipped = e.encrypt(data, true);
        EXPECT_LT(zipped.size(), sealed.size());
        EXPECT_EQ(e.decryptUseEncAlg(sealed, false), data);
        EXPECT_EQ(e.decryptUseEncAlg(zipped, true), data);
        // decryptUseEncAlg sets the decryption code to the current encryption code.
        EXPECT_EQ(e.getDecryptAlgorithmCode(), code);
    }
    e.changeCurrentAlgorithm(9);
    EXPECT_TRUE(raises<NullReferenceError>([&] { e.encrypt(data, false); }));
    EXPECT_TRUE(raises<NullReferenceError>([&] { e.decryptUseEncAlg(data, false); }));
}

TEST(OlderFormats, DecryptWithChecks) {
    Encryptor e(u"abc", 3);
    ByteArray plain(32, 'p');
    const ByteArray checks = test::bytesOf("0123456789abcdef0123456789ABCDEF");
    plain.insert(plain.end(), checks.begin(), checks.end());
    const ByteArray tail = test::bytesOf("the rest");
    plain.insert(plain.end(), tail.begin(), tail.end());
    // The input is one closing letter followed by the CBC ciphertext of 32 filler bytes, 32 check
    // characters and the tail.
    ByteArray data = {static_cast<std::int8_t>(Encryptor::getOneCharCode(3, false)[0])};
    const ByteArray sealed = e.encrypt(plain, e.getEncKey());
    data.insert(data.end(), sealed.begin(), sealed.end());
    std::u16string seen = u"before:";
    // decryptWithCRC decrypts, appends bytes 32 to 63 as text to seen, and returns only the bytes
    // after them.
    EXPECT_EQ(e.decryptWithCRC(data, seen), tail);
    EXPECT_EQ(seen, u"before:0123456789abcdef0123456789ABCDEF");

    std::u16string none;
    EXPECT_TRUE(raises<IndexError>([&] { e.decryptWithCRC({}, none); }));
    ByteArray shortData = {static_cast<std::int8_t>('b')};
    // Sixty-three plain bytes are one short of the 64 bytes read, so the call throws before
    // touching seen.
    const ByteArray shortSealed = e.encrypt(ByteArray(63, 1), e.getEncKey());
    shortData.insert(shortData.end(), shortSealed.begin(), shortSealed.end());
    EXPECT_TRUE(raises<IndexError>([&] { e.decryptWithCRC(shortData, none); }));
    EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace encengine
