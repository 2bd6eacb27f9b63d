// What the envelope readers take from outside: the older printable forms of the base-64 text
// (a prefix ending in "=" or "/"; "-" between pieces, with "~" for "]" and "." for ")"), and a
// compressed payload made by another LZMA encoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <typeinfo>
#include <vector>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Strings.h"
#include "encengine/textengine/DecoderException.h"
#include "encengine/textengine/Encryptor.h"
#include "encengine/textengine/ZinBase64.h"
#include "tests/common/Expect.h"
#include "tests/common/TestSupport.h"
#include "tests/textengine/EnvelopeTestSupport.h"

namespace encengine {
namespace {

using test::raises;

// The older writers' spelling: "~" for "]", "." for ")", and a "-" after every `piece`
// characters.
std::u16string olderSpelling(const std::u16string& base64, std::size_t piece) {
    std::u16string out;
    for (std::size_t i = 0; i < base64.size(); ++i) {
        if (i != 0 && i % piece == 0) out += u'-';
        const char16_t c = base64[i];
        out += c == u']' ? u'~' : c == u')' ? u'.' : c;
    }
    return out;
}

std::u16string withDashes(const std::u16string& base64, std::size_t piece) {
    std::u16string out;
    for (std::size_t i = 0; i < base64.size(); ++i) {
        if (i != 0 && i % piece == 0) out += u'-';
        out += base64[i];
    }
    return out;
}

// The reader looks for "=", "/" and "-" in the first 1000 characters only; a text well past
// that length shows where the whole text is searched and where only its head.
class Base64Reader : public testing::Test {
protected:
    static void SetUpTestSuite() {
        session = new Encryptor(u"older forms", 0);
        text = envelope_test::sampleText(1500);
        base64 = Strings::fromByteArray(
            ZinBase64::encode(session->encryptStringToBytesVer3(text, false)));
    }
    static void TearDownTestSuite() {
        delete session;
        session = nullptr;
    }

    static Encryptor* session;
    static std::u16string text;
    static std::u16string base64;
};

Encryptor* Base64Reader::session = nullptr;
std::u16string Base64Reader::text;
std::u16string Base64Reader::base64;

TEST_F(Base64Reader, PrefixesAndOlderSpellingsReadAsTheText) {
    ASSERT_GT(base64.size(), 2000u);
    // The cases below change "]" and ")" only where the text has them.
    ASSERT_NE(base64.find(u']'), std::u16string::npos);
    ASSERT_NE(base64.find(u')'), std::u16string::npos);
    const std::u16string filler(1100, u'A');
    const std::u16string older = olderSpelling(base64, 7);
    struct Case {
        const char* what;
        std::u16string input;
    };
    for (const Case& c : std::vector<Case>{
             {"the usual text", base64 + u"!"},
             {"a leading \"=\"", u"=" + base64 + u"!"},
             {"a leading \"/\"", u"/" + base64 + u"!"},
             {"a prefix ending in \"=\"", u"TE3=" + base64 + u"!"},
             {"a prefix ending in \"/\"", u"te/v3/" + base64 + u"!"},
             {"the text after the last \"=\"", u"a=b=" + base64 + u"!"},
             {"\"=\" before \"/\": the \"/\" goes with the prefix", u"a/b=" + base64 + u"!"},
             {"the last \"=\" of the whole text, past the first 1000 characters",
              u"x=" + filler + u"=" + base64 + u"!"},
             {"\"-\" between pieces, \"~\" for \"]\" and \".\" for \")\"", older},
             {"the same ended by \"!\"", older + u"!"},
             {"the same after a prefix", u"v1=" + older},
             {"\"-\" between pieces of the usual spelling", withDashes(base64, 5)},
             {"\"-\" in the prefix alone", u"a-b=" + base64},
             {"blanks and line breaks anywhere", u" = " + withDashes(base64, 64) + u"\n"},
         }) {
        SCOPED_TRACE(c.what);
        try {
            EXPECT_EQ(session->decryptString(c.input), text);
        } catch (const Exception& e) {
            ADD_FAILURE() << typeid(e).name() << ": " << e.getMessage();
        }
    }
    // Once read, the text's own header byte is what the session reports.
    EXPECT_EQ(session->getDecryptAlgorithmCode(), 0);
}

TEST_F(Base64Reader, WhatTheRulesLeaveBehindFails) {
    const std::u16string filler(1000, u'A');
    std::u16string dashLate = base64 + u"!";
    dashLate.insert(dashLate.begin() + 1100, u'-');
    std::u16string tildes = base64 + u"!";
    std::replace(tildes.begin(), tildes.end(), u']', u'~');
    struct Case {
        const char* what;
        std::u16string input;
    };
    for (const Case& c : std::vector<Case>{
             // "=" is looked for first, so a "/" after it stays in the text.
             {"\"/\" after the last \"=\"", u"a=b/" + base64 + u"!"},
             // Only the first 1000 characters choose the rules.
             {"\"=\" first seen past the head", filler + u"=" + base64 + u"!"},
             {"\"/\" first seen past the head", filler + u"/" + base64 + u"!"},
             {"\"-\" first seen past the head", dashLate},
             // "~" and "." stand for "]" and ")" only in texts written with "-".
             {"\"~\" without any \"-\"", tildes},
             {"nothing after the prefix but \"!\"", u"abc=!"},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(raises<DecoderException>([&] { session->decryptString(c.input); }));
    }
    // Nothing at all is left once the prefix and the dashes are gone.
    EXPECT_TRUE(raises<IndexError>([&] { session->decryptString(u"abc=-"); }));
    EXPECT_TRUE(raises<IndexError>([&] { session->decryptString(u"---"); }));
}

ByteArray readFile(const std::string& relative) {
    std::ifstream in(test::dataPath(relative), std::ios::binary);
    EXPECT_TRUE(in) << relative;
    return ByteArray(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A version-3 envelope whose payload is the stored LZMA form (known length, no end marker) as
// liblzma writes it (tests/data/lzma/known_size.py), not as the engine's encoder does.
TEST(EnvelopeReading, CompressedPayloadMadeByAnotherEncoder) {
    Encryptor e(u"abc", 0);
    struct Case {
        const char* fixture;
        std::u16string text;
    };
    for (const Case& c : std::vector<Case>{
             {"lzma/known-size.lzma", Strings::fromUTF8ByteArray(readFile("lzma/plain.txt"))},
             {"lzma/known-size-empty.lzma", u""},
         }) {
        SCOPED_TRACE(c.fixture);
        const ByteArray envelope =
            envelope_test::sealedEnvelope(e, readFile(c.fixture), static_cast<std::int8_t>(0xB0));
        EXPECT_EQ(e.decryptStringFromBytesVerX(envelope), c.text);
        EXPECT_EQ(e.decryptString(envelope_test::printable(envelope, 1)), c.text);
    }
}

}  // namespace
}  // namespace encengine
