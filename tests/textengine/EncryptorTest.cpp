/*
 * Tests Encryptor's password handling and helpers. It covers the conversion of a password to
 * printable ASCII with decimal code points, master keys and the key vault against independently
 * computed values, the purpose argument, accessors, password strength, verification, wiping,
 * random bytes, file CRC-32 and hash functions. EncryptorTestAccess reads the private master keys,
 * the integrity value and the vault. The keys are shared pointers, so a copy held by the test sees
 * what wiping does to the arrays. The constructors take the password and an algorithm code, and
 * the longer forms also take a purpose and a flag.
 */
#include <gtest/gtest.h>

#include <set>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Strings.h"
#include "encengine/textengine/Encryptor.h"
#include "encengine/textengine/NativeHelpers.h"
#include "tests/common/Expect.h"
#include "tests/common/TestSupport.h"
#include "tests/textengine/EncryptorTestAccess.h"
#include "tests/textengine/TempDir.h"

namespace encengine {
namespace {

using Access = EncryptorTestAccess;
using test::raises;

// Drops the high byte of each UTF-16 unit; it is used only for trace text and for ASCII results
// such as the key hash.
std::string narrow(const std::u16string& s) {
    return std::string(s.begin(), s.end());
}

TEST(Encryptor, ConvertsCodePointsOutsidePrintableAscii) {
    // Units outside 0x20 to 0x7e become their decimal value, so ä becomes 228, a tab 9 and DEL
    // 127, while a blank and a tilde stay as they are.
    const struct {
        std::u16string in;
        std::u16string out;
    } cases[] = {
        {u"abc", u"abc"},
        {u"p\u00e4ssword", u"p228ssword"},
        {u"\t", u"9"},
        {u"\u20ac", u"8364"},
        {u" ~", u" ~"},
        {u"\u007f", u"127"},
        // A pair gives the supplementary code point, then its low surrogate on its own.
        {u"\U0001F600", u"12851256832"},
        {std::u16string(1, u'\xD800'), u"55296"},
        {std::u16string(1, u'\xDC00') + u"a", u"56320a"},
        {std::u16string(1, u'\xD800') + u"a", u"55296a"},
        {u"", u""},
    };
    // In the emoji row, 128512 is U+1F600, followed by 56832 for its low surrogate 0xDE00.
    for (const auto& c : cases)
        EXPECT_EQ(Encryptor::convertToCodePoints(c.in), c.out) << narrow(c.out);
}

// Values made independently (tests/data/textengine/reference.py).
TEST(Encryptor, MasterKeysMatchIndependentValues) {
    // Each vector line gives a password in UTF-8 and the expected master keys, integrity value and
    // key hash.
    for (const auto& r : test::readVectorFile("textengine/master_keys.vec")) {
        SCOPED_TRACE("line " + std::to_string(r.line));
        const Encryptor e(Strings::fromUTF8ByteArray(r.bytes("password")), 0, 2, true);
        EXPECT_EQ(*Access::l0PWHash(e), r.bytes("l0PWHash"));
        EXPECT_EQ(*Access::l0PWHashB(e), r.bytes("l0PWHashB"));
        EXPECT_EQ(*Access::l0PWHashV3(e), r.bytes("l0PWHashV3"));
        EXPECT_EQ(*Access::integrity(e), r.bytes("integrity"));
        EXPECT_EQ(narrow(e.getCurrentKeyHash()), r.text("keyHash"));
    }
}

TEST(Encryptor, KeysDependOnTheConvertedTrimmedPasswordOnly) {
    const Encryptor reference(u"abc", 0, 2, true);
    // é converts to 233, so typing é or the digits 233 yields the same keys.
    const Encryptor e1(u"\u00e9", 0, 2, true), e2(u"233", 0, 2, true);
    EXPECT_EQ(*Access::l0PWHash(e1), *Access::l0PWHash(e2));
    EXPECT_EQ(*Access::l0PWHashB(e1), *Access::l0PWHashB(e2));
    EXPECT_EQ(*Access::l0PWHashV3(e1), *Access::l0PWHashV3(e2));
    EXPECT_EQ(e1.getCurrentKeyHash(), e2.getCurrentKeyHash());
    // Neither the algorithm code, nor the flag, nor blanks, tabs and line breaks around it.
    const Encryptor others[] = {{u"  abc\n", 7, 2, false}, {u"\tabc", 3}, {u"abc", 9, true}};
    for (const Encryptor& e : others) {
        EXPECT_EQ(e.getCurrentKeyHash(), reference.getCurrentKeyHash());
        EXPECT_EQ(*Access::l0PWHashV3(e), *Access::l0PWHashV3(reference));
    }
    // The key hash is 64 uppercase hex digits, which is 32 bytes.
    const std::u16string hash = reference.getCurrentKeyHash();
    EXPECT_EQ(hash.size(), 64u);
    EXPECT_EQ(hash.find_first_not_of(u"0123456789ABCDEF"), std::u16string::npos);
}

TEST(Encryptor, PurposesChooseTheMasterKey) {
    const Encryptor te(u"abc", 0, 2, true), pwv(u"abc", 0, 1, true), fe(u"abc", 0, 3, true);
    // Of these keys, only the version-3 key varies with the purpose.
    EXPECT_EQ(*Access::l0PWHash(pwv), *Access::l0PWHash(te));
    EXPECT_NE(*Access::l0PWHashV3(pwv), *Access::l0PWHashV3(te));
    EXPECT_NE(*Access::l0PWHashV3(fe), *Access::l0PWHashV3(pwv));
    EXPECT_EQ(Access::l0PWHashV3(fe)->size(), 256u);

    // A negative purpose has no master key; its text operations refuse to run.
    Encryptor none(u"abc", 0, -1, true);
    EXPECT_FALSE(Access::l0PWHashV3(none));
    EXPECT_FALSE(Access::integrity(none));
    // The key hash is still computed, and it equals the hash under purpose 2.
    EXPECT_EQ(none.getCurrentKeyHash(), te.getCurrentKeyHash());
    try {
        none.encryptString(u"text", 0, 0, false);
        ADD_FAILURE() << "encrypted without a master key";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.getMessage(), "MKE Error: Master Key is NULL");
    }
    // 0 and above 3 are refused before anything is derived.
    EXPECT_TRUE(raises<InvalidArgumentError>([] { Encryptor(u"abc", 0, 0, true); },
                                             "Incorrect Purpose: 0"));
    EXPECT_TRUE(raises<InvalidArgumentError>([] { Encryptor(u"abc", 0, 4, true); },
                                             "Incorrect Purpose: 4"));
}

TEST(Encryptor, FreshObjectAndAccessors) {
    // Code 2 selects only the encryption algorithm; decryption starts at code 0, so the two
    // comments name different ciphers.
    Encryptor e(u"abc", 2, 2, true);
    EXPECT_EQ(e.getEncryptAlgorithmCode(), 2);
    EXPECT_EQ(e.getDecryptAlgorithmCode(), 0);
    EXPECT_EQ(e.getDecryptAlgorithmComment(), u"AES (256 bit)");
    EXPECT_EQ(e.getEncryptAlgorithmComment(), u"Serpent (256 bit)");
    EXPECT_EQ(e.getEncryptAlgorithmShortComment(), u"SERPENT-256");
    EXPECT_FALSE(e.isEncNativeCodeAvailable());
    // The catalogue has ten rows, and refreshing the list keeps ten.
    EXPECT_EQ(e.getAvailableAlgorithms().size(), 10u);
    e.setAvailableAlgorithms();
    EXPECT_EQ(e.getAvailableAlgorithms().size(), 10u);

    // Code 12 is accepted with no catalogue row behind it, so every accessor that needs the row
    // raises NullReferenceError.
    e.changeCurrentAlgorithm(12);
    EXPECT_EQ(e.getEncryptAlgorithmCode(), 12);
    EXPECT_TRUE(raises<NullReferenceError>([&] { e.getEncryptAlgorithmComment(); }));
    EXPECT_TRUE(raises<NullReferenceError>([&] { e.getEncryptAlgorithmShortComment(); }));
    EXPECT_TRUE(raises<NullReferenceError>([&] { e.isEncNativeCodeAvailable(); }));
    EXPECT_TRUE(raises<NullReferenceError>([&] { e.encryptStringToBytesVer3(u"x"); }));
}

// The weight comes from the password as typed: a blank makes " abcdefg" long enough to count.
TEST(Encryptor, StrengthOfTheUntrimmedPassword) {
    for (const std::u16string pw : {u" abcdefg", u"abcdefg", u"Tr0ub4dor&3xyz"}) {
        EXPECT_EQ(Encryptor(pw, 0).getCurrentPasswordStrenght(),
                  NativeHelpers::checkPasswordStrengthWeight(pw));
    }
    // Only the leading blank separates a positive weight from zero.
    EXPECT_GT(Encryptor(u" abcdefg", 0).getCurrentPasswordStrenght(), 0);
    EXPECT_EQ(Encryptor(u"abcdefg", 0).getCurrentPasswordStrenght(), 0);
}

// An unpaired surrogate has no UTF-8 form: the converted password serves the master keys, but a
// vault built from the password itself refuses it.
TEST(Encryptor, PasswordsWithAnUnpairedSurrogate) {
    // 0xDC01 is a low surrogate with no high one before it, and conversion turns it into 56321.
    const std::u16string lone = u"pass" + std::u16string(1, u'\xDC01') + u"word";
    const Encryptor converted(lone, 0, 2, true);
    EXPECT_EQ(converted.getCurrentKeyHash(),
              Encryptor(u"pass56321word", 0, 2, true).getCurrentKeyHash());
    // The two-argument form fails on this password with InvalidStateError.
    EXPECT_TRUE(raises<InvalidStateError>([&] { Encryptor(lone, 0); }, "invalid UTF-16 codepoint"));
}

TEST(Encryptor, VerifiesThePassword) {
    const Encryptor e(u"p\u00e4ssword", 0, 2, true);
    EXPECT_TRUE(e.verifyCurrentPassword(u"p\u00e4ssword"));
    // Verification also trims and converts, so the blank, the line break and 228 in place of ä
    // still match.
    EXPECT_TRUE(e.verifyCurrentPassword(u" p228ssword\n"));
    // Without the umlaut the converted text is different, so the check fails.
    EXPECT_FALSE(e.verifyCurrentPassword(u"password"));
}

TEST(Encryptor, WipingZeroFillsTheKeysAndTheVault) {
    Encryptor e(u"abc", 0, 2, true);
    // Holding these pointers keeps the arrays alive after the object drops them, so their contents
    // can still be checked.
    const ByteArrayPtr kept[] = {Access::l0PWHash(e), Access::l0PWHashB(e), Access::l0PWHashV3(e)};
    ASSERT_FALSE(Access::vault(e).empty());
    e.wipeMasterKeys();
    // Each kept array is zero-filled in place and keeps its length.
    for (const ByteArrayPtr& a : kept)
        EXPECT_EQ(*a, ByteArray(a->size(), 0));
    EXPECT_FALSE(Access::l0PWHash(e) || Access::l0PWHashB(e) || Access::l0PWHashV3(e));
    EXPECT_TRUE(Access::vault(e).empty());
    // With no keys, the hash cannot be computed, and verification returns false instead of
    // raising.
    EXPECT_TRUE(raises<NullReferenceError>([&] { e.getCurrentKeyHash(); }));
    EXPECT_FALSE(e.verifyCurrentPassword(u"abc"));
    try {
        e.encryptString(u"text", 0, 0);
        ADD_FAILURE() << "encrypted after wiping";
    } catch (const FatalError& f) {
        EXPECT_EQ(f.getMessage(), "MKE Error: Master Key is NULL");
    }
    // The password brings the keys back.
    e.generateL0PasswordHash(u"abc");
    EXPECT_EQ(e.getCurrentKeyHash(), Encryptor(u"abc", 0).getCurrentKeyHash());
}

TEST(Encryptor, KeyVaultMatchesIndependentValues) {
    for (const auto& r : test::readVectorFile("textengine/vault.vec")) {
        SCOPED_TRACE("line " + std::to_string(r.line));
        // The codePoints field chooses the flag; every other field names a vault entry and gives
        // its expected hex value.
        const Encryptor e(Strings::fromUTF8ByteArray(r.bytes("password")), 0, 2,
                          r.number("codePoints") != 0);
        const auto& vault = Access::vault(e);
        // The vault holds ten entries in every vector line, whatever the flag.
        EXPECT_EQ(vault.size(), 10u);
        for (const auto& [name, value] : r.fields) {
            if (name == "password" || name == "codePoints") continue;
            // Field names are ASCII and are widened unit by unit to match the UTF-16 keys.
            const auto it = vault.find(std::u16string(name.begin(), name.end()));
            ASSERT_NE(it, vault.end()) << name;
            EXPECT_EQ(it->second, test::hex(value)) << name;
        }
    }
}

TEST(Encryptor, RandomBytes) {
    std::set<ByteArray> seen;
    // The two 16-byte draws must also differ, so the set ends up with four entries.
    for (int n : {8, 16, 16, 32}) {
        const ByteArray r = Encryptor::getRandomBA(n);
        EXPECT_EQ(r.size(), static_cast<std::size_t>(n));
        seen.insert(r);
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_TRUE(Encryptor::getRandomBA(0).empty());
    // A negative length raises NegativeArraySizeError rather than returning an empty array.
    EXPECT_TRUE(raises<NegativeArraySizeError>([] { Encryptor::getRandomBA(-1); }));
}

// Values of python3's zlib.crc32; the second file spans three read buffers.
TEST(Encryptor, CRC32OfFiles) {
    test::TempDir dir;
    const auto small = dir.write("fox.txt", "The quick brown fox jumps over the lazy dog");
    // 300000 bytes of i * 7 mod 251, a repeating byte pattern.
    std::string pattern(300000, '\0');
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<char>(i * 7 % 251);
    const auto large = dir.write("large.bin", pattern);
    EXPECT_EQ(Encryptor::getCRC32(small), 0x414fa339);
    EXPECT_EQ(Encryptor::getCRC32(large), 0xb825ca3e);
    // An empty file's CRC-32 is 0, and a missing file raises IOError.
    EXPECT_EQ(Encryptor::getCRC32(dir.write("empty", "")), 0);
    EXPECT_TRUE(raises<IOError>([&] { Encryptor::getCRC32(dir.path / "missing"); }));
}

TEST(Encryptor, HashHelpers) {
    // MD5 keeps its leading zeros (python3 hashlib.md5).
    EXPECT_EQ(Encryptor::getMD5Hash(u"jk8ssl"), u"0000000018e6137ac2caab16074784a6");
    EXPECT_EQ(Encryptor::getMD5Hash(test::bytesOf("abc")), u"900150983cd24fb0d6963f7d28e17f72");
    // The SHA-256 of abc is the standard test value.
    EXPECT_EQ(test::toHex(Encryptor::getSHA256Hash(test::bytesOf("abc"))),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Sizes are in bytes: SHA-512 gives 64, SHA3-224 gives 28, Skein-1024 gives 128, and BLAKE2 at
    // 160 bits gives 20.
    EXPECT_EQ(Encryptor::getSHA512Hash({}).size(), 64u);
    EXPECT_EQ(test::toHex(Encryptor::getSHA3Hash({}, 256)),
              "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a");
    EXPECT_EQ(Encryptor::getSHA3Hash({}, 224).size(), 28u);
    EXPECT_EQ(Encryptor::getSkeinHash({}, 1024).size(), 128u);
    // getBlake2bHash equals the 512-bit BLAKE2 form.
    EXPECT_EQ(Encryptor::getBlake2bHash({}), Encryptor::getBlake2Hash({}, 512));
    EXPECT_EQ(Encryptor::getBlake2Hash({}, 160).size(), 20u);
    // 100 is not a SHA-3 output size, so it is refused.
    EXPECT_TRUE(raises<InvalidArgumentError>([] { Encryptor::getSHA3Hash({}, 100); }));
}

}  // namespace
}  // namespace encengine
