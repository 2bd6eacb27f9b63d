// Secrets the engine lets go of must be zero-filled first. Each test watches every block that
// operator new hands out while it runs, and looks for copies of a secret in the blocks freed
// meanwhile and in those still alive at the end.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "encengine/ciphers/threefish/SkeinEngine.h"
#include "encengine/ciphers/threefish/SkeinParameters.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Strings.h"
#include "encengine/textengine/CipherProvider.h"
#include "encengine/textengine/Encryptor.h"
#include "encengine/textengine/NativeStateComparator.h"
#include "encengine/textengine/TextRules.h"
#include "tests/interposed/Interposers.h"

namespace encengine {
namespace {

using interposed::describe;
using interposed::HeapWatch;
using interposed::Secret;

std::string bytesOf(const std::u16string& s) {
    return std::string(reinterpret_cast<const char*>(s.data()), 2 * s.size());
}

std::string bytesOf(const ByteArray& b) {
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

// A text in its UTF-16 form (windows of eight units) and its UTF-8 form (eight bytes).
void addText(std::vector<Secret>& secrets, const std::string& name, const std::u16string& text) {
    secrets.push_back({name + " (UTF-16)", bytesOf(text), 16});
    secrets.push_back({name + " (UTF-8)", bytesOf(Strings::toUTF8ByteArray(text)), 8});
}

// Blanks around it, letters outside ASCII (so the code-point form is longer than the password,
// and outside the basic plane), long enough that no copy fits in a string's own storage.
const std::u16string kPassword =
    u"  \tZw\u00f6lf Boxk\u00e4mpfer jagen Viktor quer \u00fcber den gro\u00dfen Sylter Deich "
    u"\u2603\U0001F511\n";

std::vector<Secret> passwordSecrets() {
    std::vector<Secret> secrets;
    const std::u16string trimmed = text::trim(kPassword);
    addText(secrets, "the trimmed password", trimmed);
    addText(secrets, "the password's code-point form", Encryptor::convertToCodePoints(trimmed));
    return secrets;
}

// The session object of the main screen (wiped, then dropped) and the lock screen's short-lived
// one (dropped), with and without the code-point form in the older format's key vault.
TEST(SecretsOnTheHeap, NoCopyOfThePasswordOutlivesTheSession) {
    for (const bool codePoints : {true, false}) {
        for (const bool wipeFirst : {true, false}) {
            SCOPED_TRACE(std::string("code points ") + (codePoints ? "on" : "off") +
                         (wipeFirst ? ", wiped first" : ", dropped"));
            const std::u16string other = u"a different password altogether, just as long";
            std::u16string keyHash;
            HeapWatch watch(passwordSecrets());
            {
                Encryptor session(kPassword, 0, 2, codePoints);
                keyHash = session.getCurrentKeyHash();
                EXPECT_TRUE(session.verifyCurrentPassword(kPassword));
                EXPECT_FALSE(session.verifyCurrentPassword(other));
                if (wipeFirst) session.wipeMasterKeys();
            }
            const auto found = watch.finish();
            EXPECT_TRUE(found.empty()) << describe(found);
            EXPECT_EQ(keyHash.size(), 64u);
        }
    }
}

// A text encrypted and decrypted again: the copies the envelope code makes of the plain text
// (its trimmed and UTF-8 forms, the decrypted and decompressed bytes, the check's decryption)
// are all wiped. The caller's own text and the result it receives are the caller's to wipe.
TEST(SecretsOnTheHeap, NoCopyOfATextOutlivesItsEncryption) {
    Encryptor session(u"abc", 0, 2, true);
    const std::u16string text =
        u"  Meet me at the old lighthouse on the north shore at seven, bring the blue "
        u"notebook and tell nobody \u2014 not even Mar\u00eda \u2014 where we are going.\n";
    const std::u16string trimmed = text::trim(text);
    std::vector<Secret> secrets;
    addText(secrets, "the text", trimmed);
    for (const int code : {0, 9}) {
        for (const bool compress : {false, true}) {
            SCOPED_TRACE("code " + std::to_string(code) + (compress ? ", compressed" : ""));
            session.changeCurrentAlgorithm(code);
            HeapWatch watch(secrets);
            {
                const std::u16string printed = session.encryptString(text, 0, 0, compress);
                std::u16string decrypted = session.decryptString(printed);
                EXPECT_TRUE(decrypted == trimmed);
                secureWipe(decrypted);
                const ByteArray envelope = session.encryptStringToBytesVer3(text, compress);
                std::u16string again = session.decryptStringFromBytesVerX(envelope);
                EXPECT_TRUE(again == trimmed);
                secureWipe(again);
            }
            const auto found = watch.finish();
            EXPECT_TRUE(found.empty()) << describe(found);
        }
    }
}

// The main screen's state check hashes the plain text as the area holds it, blanks and line
// breaks at its ends included (the engine trims only what it encrypts), and a text UTF-8 cannot
// carry by its units: neither form may outlive the hash. Nor may the part of a password or a
// text that a conversion to UTF-8 wrote before the unpaired surrogate that ended it.
TEST(SecretsOnTheHeap, NoCopyOfATextOutlivesItsStateCheckOrAFailedConversion) {
    const std::u16string words =
        u"Meet me at the old lighthouse on the north shore at seven, bring the blue notebook ";
    struct Case {
        const char* name;
        std::u16string text;
    };
    const std::vector<Case> cases = {
        {"untrimmed", u"  " + words + u"and tell nobody \u2014 not even Mar\u00eda.   \r\n"},
        {"an unpaired surrogate at the end", words + u"and tell nobody\xD800"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Secret> secrets;
        addText(secrets, "the words", words);
        HeapWatch watch(secrets);
        {
            NativeStateComparator comparator;
            std::vector<std::u16string> lengths(2);
            EXPECT_TRUE(comparator.checkChange(c.text, u"envelope", lengths));
            comparator.setLastProcessed(c.text, u"envelope");
            EXPECT_FALSE(comparator.checkChange(c.text, u"envelope", lengths));
            comparator.resetLastProcessed();
            Encryptor session(u"abc", 0, 2, true);
            if (c.text.back() == u'\xD800') {
                EXPECT_THROW(Strings::toUTF8ByteArray(c.text), InvalidStateError);
                EXPECT_THROW(session.encryptString(c.text, 0, 0, true), InvalidStateError);
                EXPECT_THROW({ Encryptor older(c.text, 0, 2, false); }, InvalidStateError);
            }
        }
        const auto found = watch.finish();
        EXPECT_TRUE(found.empty()) << describe(found);
    }
}

// Restoring a Skein state from one with a shorter key (or none) must not leave the longer key
// in the storage the engine keeps.
TEST(SecretsOnTheHeap, SkeinRestoredFromAnotherStateKeepsNoOldKey) {
    ByteArray key(64);
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<std::int8_t>(0x5A ^ (i * 37));
    const std::vector<Secret> secrets = {{"the Skein key", bytesOf(key), 8}};
    for (const int restoredKeyLength : {0, 16}) {
        SCOPED_TRACE("restored key of " + std::to_string(restoredKeyLength) + " bytes");
        SkeinEngine shorter(1024, 1024);
        if (restoredKeyLength > 0) {
            const auto params =
                SkeinParameters::Builder().setKey(ByteArray(16, 0x11)).build();
            shorter.init(params.get());
        } else {
            shorter.init(nullptr);
        }
        HeapWatch watch(secrets);
        {
            auto keyed = std::make_unique<SkeinEngine>(1024, 1024);
            const auto params = SkeinParameters::Builder().setKey(key).build();
            keyed->init(params.get());
            keyed->reset(shorter);
        }
        const auto found = watch.finish();
        EXPECT_TRUE(found.empty()) << describe(found);
    }
}

// EAX's last partial block: the encryption runs a whole block of key stream through a scratch
// block, of which it uses only the message's last bytes; the rest is key stream no ciphertext
// gives away, and must not be left behind.
TEST(SecretsOnTheHeap, EaxLeavesNoKeyStreamBehind) {
    const ByteArray key(32, 0x42);
    const ByteArray nonce(16, 0x24);
    auto encrypt = [&](const ByteArray& plain) {
        const auto cipher = CipherProvider::getEAXCipher(true, nonce, key, 0, nullptr);
        ByteArray out(static_cast<std::size_t>(cipher->getOutputSize(static_cast<int>(plain.size()))));
        const int n = cipher->processBytes(plain, 0, static_cast<int>(plain.size()), out, 0);
        cipher->doFinal(out, n);
        return out;
    };
    // The key stream of the third block, from a message that fills it (same key and nonce).
    const ByteArray full(48, 0x33);
    const ByteArray sealed = encrypt(full);
    ByteArray stream(11);
    for (std::size_t i = 0; i < stream.size(); ++i)
        stream[i] = static_cast<std::int8_t>(sealed[32 + 5 + i] ^ full[32 + 5 + i]);
    HeapWatch watch({{"the key stream past the message's end", bytesOf(stream), 8}});
    {
        const ByteArray sealedShort = encrypt(ByteArray(37, 0x33));
        EXPECT_EQ(sealedShort.size(), 37u + 16u);
    }
    const auto found = watch.finish();
    EXPECT_TRUE(found.empty()) << describe(found);
}

}  // namespace
}  // namespace encengine
