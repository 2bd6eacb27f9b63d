// The Argon2 implementation's BLAKE2b library: its names over the engine's BLAKE2b machine.
// The machine itself is tested through Blake2bHash (tests/steganography); these tests run the
// same vectors through this library's digest forms.
#include <gtest/gtest.h>

#include <sstream>

#include "encengine/foundation/Exceptions.h"
#include "encengine/kdfalt/Blake2b.h"
#include "encengine/steganography/Blake2bHash.h"
#include "tests/common/Blake2bRecords.h"
#include "tests/common/Expect.h"
#include "tests/common/TestSupport.h"

namespace encengine {
namespace {

using test::toHex;

using test::blake2bMessage;

// Each record runs through one engine four ways: a one-shot digest(msg), byte-by-byte update then
// digest, then a range update followed by digest into an offset buffer. All four can match only
// because digest resets the engine between forms.
TEST(Blake2b, HashlibVectorsThroughEveryDigestForm) {
    for (const auto& r : test::readVectorFile("steganography/blake2bhash.vec")) {
        SCOPED_TRACE("record at line " + std::to_string(r.line));
        const auto param = test::blake2bParamOf(r);
        const ByteArray msg = blake2bMessage(static_cast<std::size_t>(r.number("msglen")));
        const std::string expected = r.text("out");
        // Keyed records go through Mac and the others through Digest, both held as Engine so the
        // same calls follow.
        Blake2b::Engine engine =
            param->hasKey() ? static_cast<Blake2b::Engine>(Blake2b::Mac::newInstance(param))
                            : static_cast<Blake2b::Engine>(Blake2b::Digest::newInstance(param));
        EXPECT_EQ(toHex(engine.digest(msg)), expected);
        for (const std::int8_t b : msg)
            engine.update(b);
        EXPECT_EQ(toHex(engine.digest()), expected);
        engine.update(&msg, 0, static_cast<int>(msg.size()));
        // The 3 spare bytes at the front check that digest writes at the given offset: a 64-byte
        // result fills bytes 3..66 of a 67-byte buffer.
        ByteArray out(3 + expected.size() / 2);
        engine.digest(out, 3, static_cast<int>(expected.size() / 2));
        EXPECT_EQ(toHex(ByteArray(out.begin() + 3, out.end())), expected);
    }
}

// For lengths 1 to 64, both libraries must give the same plain digest and the same MAC under a key
// of length bytes of 9, plus one tree node built with the same arguments in each.
TEST(Blake2b, SameDigestsAsTheKeyStreamLibrary) {
    const ByteArray msg = blake2bMessage(300);
    for (const int length : {1, 20, 32, 64}) {
        EXPECT_EQ(Blake2b::Digest::newInstance(length).digest(msg),
                  Blake2bHash::Digest::newInstance(length)->doFinal(msg));
        EXPECT_EQ(Blake2b::Mac::newInstance(ByteArray(length, 9), length).digest(msg),
                  Blake2bHash::Mac::newInstance(ByteArray(length, 9), length)->doFinal(msg));
    }
    EXPECT_EQ(Blake2b::Tree(3, 4, 0, 32, 64).getNode(1, 3).digest(msg),
              Blake2bHash::Tree(3, 4, 0, 32, 64).getNode(1, 3)->doFinal(msg));
}

TEST(Blake2b, DigestFormsAndFailures) {
    auto digest = Blake2b::Digest::newInstance();
    digest.update(test::bytesOf("abc"));
    const ByteArray abc = digest.digest();
    // Only the first 8 bytes (16 hex characters) of each 64-byte digest are compared.
    EXPECT_EQ(toHex(abc).substr(0, 16), "ba80a53f981c4d0d");
    // digest resets: the next one is that of the empty message.
    EXPECT_EQ(toHex(digest.digest()).substr(0, 16), "786a02f742015903");
    // A 32-byte digest is no prefix of the 64-byte one.
    const ByteArray abc32 = Blake2b::Digest::newInstance(32).digest(test::bytesOf("abc"));
    EXPECT_EQ(abc32.size(), 32U);
    EXPECT_NE(abc32, ByteArray(abc.begin(), abc.begin() + 32));

    // A null buffer is refused with this message, a 100-byte length fails with IndexError only
    // when digest runs, and a length of 0 yields an empty digest.
    EXPECT_TRUE(test::raises<InvalidArgumentError>([&] { digest.update(nullptr, 0, 0); },
                                                   "input buffer (b) is null"));
    EXPECT_THROW(Blake2b::Digest::newInstance(100).digest(), IndexError);
    EXPECT_TRUE(Blake2b::Digest::newInstance(0).digest().empty());
}

TEST(Blake2b, NamesOfTheNestedClasses) {
    // Passing true selects upper-case hex.
    EXPECT_EQ(Blake2b::Engine::LittleEndian::toHexStr(test::hex("00ab"), true), "00AB");
    EXPECT_EQ(Blake2b::Engine::flag::last_node, 1);
    std::ostringstream out;
    Blake2b::Engine::Debug::dumpBuffer(out, "label", test::hex("0001"));
    EXPECT_EQ(out.str(), "-- label -- :\n{\n    00 01\n}\n");
    // Standard output is captured so dumpState can be checked by the prefix of its dump alone.
    testing::internal::CaptureStdout();
    Blake2b::Engine::Debug::dumpState(Blake2b::Digest::newInstance(), "fresh");
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("-- MARK == @ fresh @", 0), 0U);
    // Anything assertFail writes to standard error is captured and dropped; only its returned text
    // is checked.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Blake2b::Engine::Assert::assertFail("depth", 0,
                                                  Blake2b::Engine::Assert::inclusiveLowerBound, 1),
              "'depth' 0 is < 1");
    testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace encengine
