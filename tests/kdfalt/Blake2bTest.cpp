#include <gtest/gtest.h>

#include <sstream>

#include "encengine/foundation/Blake2bDigest.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/kdfalt/Blake2b.h"
#include "tests/common/TestSupport.h"

namespace encengine {
namespace {

using test::hex;
using test::toHex;

Blake2b::ParamPtr paramOf(const test::VectorRecord& v) {
    auto param = std::make_shared<Blake2b::Param>();
    if (v.has("digest_size")) param->setDigestLength(static_cast<int>(v.number("digest_size")));
    if (v.has("key")) param->setKey(v.bytes("key"));
    if (v.has("salt")) param->setSalt(v.bytes("salt"));
    if (v.has("person")) param->setPersonal(v.bytes("person"));
    if (v.has("fanout")) param->setFanout(static_cast<int>(v.number("fanout")));
    if (v.has("depth")) param->setDepth(static_cast<int>(v.number("depth")));
    if (v.has("leaf_size")) param->setLeafLength(static_cast<int>(v.number("leaf_size")));
    if (v.has("node_offset")) param->setNodeOffset(v.number("node_offset"));
    if (v.has("node_depth")) param->setNodeDepth(static_cast<int>(v.number("node_depth")));
    if (v.has("inner_size")) param->setInnerLength(static_cast<int>(v.number("inner_size")));
    return param;
}

TEST(Blake2b, VectorsForEverySplitOfTheInput) {
    for (const auto& v : test::readVectorFile("blake2b/hashlib.vec")) {
        SCOPED_TRACE(v.text("name"));
        const ByteArray message = v.bytes("message");
        const std::string expected = v.text("digest");
        const auto param = paramOf(v);
        EXPECT_EQ(param->hasKey(), v.has("key"));
        Blake2b::Engine engine = param->hasKey() ? static_cast<Blake2b::Engine>(Blake2b::Mac::newInstance(param))
                                                 : static_cast<Blake2b::Engine>(Blake2b::Digest::newInstance(param));

        EXPECT_EQ(toHex(engine.digest(message)), expected);
        for (std::size_t i = 0; i < message.size(); ++i) engine.update(message[i]);
        EXPECT_EQ(toHex(engine.digest()), expected);
        for (std::size_t off = 0; off < message.size(); off += 128) {
            engine.update(message, static_cast<int>(off), static_cast<int>(std::min<std::size_t>(128, message.size() - off)));
        }
        ByteArray out(3 + expected.size() / 2);
        engine.digest(out, 3, static_cast<int>(expected.size() / 2));
        EXPECT_EQ(toHex(ByteArray(out.begin() + 3, out.end())), expected);
    }
}

TEST(Blake2b, SameDigestsAsTheEngineDigest) {
    const ByteArray message(300, 0x5a);
    for (const int length : {1, 17, 32, 64}) {
        Blake2bDigest other(std::nullopt, length, std::nullopt, std::nullopt);
        other.update(message, 0, static_cast<int>(message.size()));
        ByteArray expected(static_cast<std::size_t>(length));
        other.doFinal(expected, 0);
        EXPECT_EQ(Blake2b::Digest::newInstance(length).digest(message), expected);
    }
}

TEST(Blake2b, TreeNodesCarryTheLastNodeFlag) {
    const Blake2b::Tree tree(2, 2, 0, 64, 64);
    std::map<std::string, ByteArray> digests;
    for (const auto& v : test::readVectorFile("blake2b/hashlib.vec")) digests[v.text("name")] = hex(v.text("digest"));
    ByteArray message(100);
    for (int i = 0; i < 100; ++i) message[static_cast<std::size_t>(i)] = static_cast<std::int8_t>(i);
    EXPECT_EQ(tree.getNode(0, 0).digest(message), digests["tree leaf 0"]);
    EXPECT_EQ(tree.getNode(0, 1).digest(message), digests["tree leaf 1"]);
    ByteArray inner(128);
    for (int i = 0; i < 128; ++i) inner[static_cast<std::size_t>(i)] = static_cast<std::int8_t>(i);
    EXPECT_EQ(tree.getRoot().digest(inner), digests["tree root"]);
}

TEST(Blake2b, DigestsRestartAndReadTheSharedBlockAtReset) {
    auto param = std::make_shared<Blake2b::Param>();
    auto digest = Blake2b::Digest::newInstance(param);
    const ByteArray empty = Blake2b::Digest::newInstance().digest();
    EXPECT_EQ(toHex(empty).substr(0, 16), "786a02f742015903");
    digest.update(test::bytesOf("abc"));
    digest.digest();
    EXPECT_EQ(digest.digest(), empty);

    // A 32-byte digest is no prefix of the 64-byte one; the length stays as constructed.
    param->setDigestLength(32);
    digest.reset();
    const ByteArray shorter = digest.digest(test::bytesOf("abc"));
    EXPECT_EQ(shorter.size(), 64U);
    EXPECT_EQ(Blake2b::Digest::newInstance(32).digest(test::bytesOf("abc")), ByteArray(shorter.begin(), shorter.begin() + 32));
    EXPECT_NE(ByteArray(shorter.begin(), shorter.begin() + 32),
              ByteArray(empty.begin(), empty.begin() + 32));
}

TEST(Blake2b, Failures) {
    auto digest = Blake2b::Digest::newInstance();
    try {
        digest.update(nullptr, 0, 0);
        FAIL();
    } catch (const InvalidArgumentError& e) {
        EXPECT_EQ(e.getMessage(), "input buffer (b) is null");
    }
    const ByteArray three(3);
    digest.update(three, 2, -5);
    EXPECT_THROW(digest.update(three, 2, 2), IndexError);
    EXPECT_EQ(digest.digest(), Blake2b::Digest::newInstance().digest());

    // 64 bytes of chain value: a longer digest fails after those.
    ByteArray out(100);
    EXPECT_THROW(Blake2b::Digest::newInstance(100).digest(), IndexError);
    EXPECT_THROW(digest.digest(out, 0, 65), IndexError);
    EXPECT_EQ(ByteArray(out.begin(), out.begin() + 64), Blake2b::Digest::newInstance().digest());
    EXPECT_TRUE(Blake2b::Digest::newInstance(0).digest().empty());

    Blake2b::Param param;
    EXPECT_THROW(param.setKey(ByteArray(129)), IndexError);
    EXPECT_THROW(param.setSalt(ByteArray(17)), IndexError);
    EXPECT_THROW(param.getByteParam(64), IndexError);
}

TEST(Blake2bParam, DefaultsCloneAndGetters) {
    Blake2b::Param param;
    EXPECT_EQ(param.getDigestLength(), 64);
    EXPECT_EQ(param.getFanout(), 1);
    EXPECT_EQ(param.getDepth(), 1);
    EXPECT_EQ(param.getLeafLength(), 0);
    EXPECT_FALSE(param.hasKey());
    EXPECT_EQ(param.initialized_H()[0], Blake2b::Spec::IV[0] ^ 0x01010040U);
    for (std::size_t i = 1; i < 8; ++i) EXPECT_EQ(param.initialized_H()[i], Blake2b::Spec::IV[i]);

    const auto copy = param.clone();
    EXPECT_EQ(copy->getBytes(), param.getBytes());
    copy->setNodeOffset(-1).setNodeDepth(300).setLeafLength(-2).setKey(ByteArray(3, 1));
    EXPECT_EQ(copy->getNodeOffset(), -1);
    EXPECT_EQ(copy->getNodeDepth(), 44);
    EXPECT_EQ(copy->getLeafLength(), -2);
    EXPECT_EQ(copy->getKeyLength(), 3);
    EXPECT_EQ(param.getNodeOffset(), 0);
    EXPECT_FALSE(param.hasKey());
    EXPECT_EQ(param.initialized_H()[1], Blake2b::Spec::IV[1]);
}

TEST(Blake2bEngine, DiagnosticsAndHex) {
    using LittleEndian = Blake2b::Engine::LittleEndian;
    EXPECT_EQ(LittleEndian::toHexStr(hex("00ab")), "00ab");
    EXPECT_EQ(LittleEndian::toHexStr(hex("00ab"), true), "00AB");
    EXPECT_EQ(LittleEndian::readInt(hex("01020304"), 0), 0x04030201);

    std::ostringstream out;
    Blake2b::Engine::Debug::dumpBuffer(out, std::string("label"), hex("000102030405060708090a"));
    EXPECT_EQ(out.str(), "-- label -- :\n{\n    00 01 02 03 04 05 06 07\n    08 09 0A\n}\n");
    std::ostringstream partial;
    Blake2b::Engine::Debug::dumpBuffer(partial, hex("ff00ff"), 1, 1);
    EXPECT_EQ(partial.str(), "{\n    00\n}\n");

    EXPECT_EQ(Blake2b::Engine::Assert::assertFail("fanout", 300, Blake2b::Engine::Assert::inclusiveUpperBound, 255),
              "'fanout' 300 is > 255");
}

}  // namespace
}  // namespace encengine
