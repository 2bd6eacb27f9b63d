// The key stream's BLAKE2b library against Python's hashlib.blake2b (parameter block, keys,
// salts, tree nodes) and RFC 7693; buffering, reset and the diagnostic formats.
#include <gtest/gtest.h>

#include <sstream>

#include "encengine/foundation/Exceptions.h"
#include "encengine/steganography/Blake2bHash.h"
#include "tests/common/Blake2bRecords.h"
#include "tests/common/TestSupport.h"

namespace encengine {
namespace {

using Param = Blake2bHash::Param;

using test::blake2bMessage;

TEST(Blake2bHash, MatchesHashlibForEveryParameterBlockField) {
    const auto records = test::readVectorFile("steganography/blake2bhash.vec");
    // More than 30 records are required, so a truncated file cannot pass by looping over nothing.
    ASSERT_GT(records.size(), 30u);
    for (const auto& r : records) {
        SCOPED_TRACE("record at line " + std::to_string(r.line));
        const auto param = test::blake2bParamOf(r);
        const ByteArray msg = blake2bMessage(static_cast<std::size_t>(r.number("msglen")));
        const ByteArray expected = r.bytes("out");

        std::shared_ptr<Blake2bHash> hash;
        // Records with a key are run through the Mac, the rest through the plain Digest, both
        // built from the same parameter block.
        if (r.has("key")) {
            hash = Blake2bHash::Mac::newInstance(param);
        } else {
            hash = Blake2bHash::Digest::newInstance(param);
        }
        // One call, 128-byte pieces, single bytes: the same digest, and each doFinal resets.
        EXPECT_EQ(test::toHex(hash->doFinal(msg)), test::toHex(expected));
        // Feeds the message in 128-byte pieces (the block size) with the last piece shorter, after
        // the one-call doFinal has reset the engine.
        for (std::size_t i = 0; i < msg.size(); i += 128) {
            hash->update(msg, static_cast<int>(i),
                         static_cast<int>(std::min<std::size_t>(128, msg.size() - i)));
        }
        EXPECT_EQ(hash->doFinal(), expected);
        for (std::int8_t b : msg)
            hash->update(b);
        // The buffer is filled with 0x55 so that byte 2, just before the offset, shows doFinal
        // wrote nothing outside its range. The call returns the digest length.
        ByteArray out(expected.size() + 3, 0x55);
        EXPECT_EQ(hash->doFinal(out, 3), static_cast<int>(expected.size()));
        EXPECT_EQ(ByteArray(out.begin() + 3, out.end()), expected);
        EXPECT_EQ(out[2], 0x55);
    }
}

TEST(Blake2bHash, PublishedVectorsOfRfc7693) {
    // The first result is the digest of "abc" with default parameters.
    const auto digest = Blake2bHash::Digest::newInstance();
    EXPECT_EQ(test::toHex(digest->doFinal(test::bytesOf("abc"))),
              "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d1"
              "7d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923");
    // A second doFinal in a row is the digest of the empty message.
    EXPECT_EQ(test::toHex(digest->doFinal()),
              "786a02f742015903c6c6fd852552d272912f4740e15847618a86e217f71f5419"
              "d25e1031afee585313896444934eb04b903a685b1448b755d56f701afe9be2ce");
}

TEST(Blake2bHash, DigestInterfaceAndLengths) {
    const auto digest = Blake2bHash::Digest::newInstance();
    const encengine::ExtendedDigest& asDigest = *digest;
    EXPECT_EQ(asDigest.getAlgorithmName(), "Blake2b");
    EXPECT_EQ(asDigest.getDigestSize(), 64);
    // getByteLength is the 128-byte block size, and getDigestSize the default 64-byte output.
    EXPECT_EQ(asDigest.getByteLength(), 128);

    const ByteArray full = digest->doFinal(test::bytesOf("steganogram"));
    const ByteArray short32 =
        Blake2bHash::Digest::newInstance(32)->doFinal(test::bytesOf("steganogram"));
    ASSERT_EQ(short32.size(), 32u);
    EXPECT_NE(short32, ByteArray(full.begin(), full.begin() + 32));  // the length is in the block

    digest->update(test::bytesOf("steganogram"));
    ByteArray twenty(25, 0);
    // Asking for 20 bytes at offset 5 gives the first 20 bytes of the full digest, not a digest
    // built for length 20.
    digest->doFinal(twenty, 5, 20);
    EXPECT_EQ(ByteArray(twenty.begin() + 5, twenty.end()),
              ByteArray(full.begin(), full.begin() + 20));

    // reset drops the buffered bytes, so the next digest matches the earlier one.
    digest->update(test::bytesOf("dropped"));
    digest->reset();
    EXPECT_EQ(digest->doFinal(test::bytesOf("steganogram")), full);

    ByteArray small(63);
    // 63 bytes cannot hold a 64-byte digest, and offset 60 plus 4 bytes exceeds 63.
    EXPECT_THROW(digest->doFinal(small, 0), IndexError);
    EXPECT_THROW(digest->update(small, 60, 4), IndexError);
    digest->update(small, 60, -4);  // a negative length does nothing
    ByteArray big(100);
    // 65 bytes exceeds the 64-byte digest size, even though the buffer has room.
    EXPECT_THROW(digest->doFinal(big, 0, 65), IndexError);
    EXPECT_EQ(digest->doFinal(test::bytesOf("steganogram")), full);  // reset after the failure
}

TEST(Blake2bHash, ParameterBlockDefaultsCloneAndChainValue) {
    Param param;
    EXPECT_EQ(param.getDigestLength(), 64);
    EXPECT_EQ(param.getFanout(), 1);
    EXPECT_EQ(param.getDepth(), 1);
    EXPECT_FALSE(param.hasKey());
    // The first chain word is IV[0] XOR the first parameter word, whose bytes hold digest length
    // 64 (0x40), key length 0, fanout 1 and depth 1. The other seven words are the plain IV.
    EXPECT_EQ(param.initialized_H()[0], Blake2bHash::Spec::IV[0] ^ 0x01010040u);
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(param.initialized_H()[i], Blake2bHash::Spec::IV[i]);

    const Blake2bHash::ParamPtr clone = param.clone();
    EXPECT_EQ(clone->getBytes(), Param::default_bytes());
    // The clone is independent, so setting its node offset, salt and key leaves the original at
    // its default bytes.
    clone->setNodeOffset(-1).setSalt(test::hex("0102")).setKey(test::hex("aa"));
    EXPECT_EQ(param.getBytes(), Param::default_bytes());
    EXPECT_EQ(clone->getNodeOffset(), -1);
    EXPECT_EQ(clone->getKeyLength(), 1);
    // The salt starts at Xoff::salt, so its second byte (2) sits one past that offset.
    EXPECT_EQ(clone->getByteParam(Param::Xoff::salt + 1), 2);
    // A node offset of -1 sets every bit of the second parameter word, so that chain word is the
    // complement of IV[1].
    EXPECT_EQ(clone->initialized_H()[1], ~Blake2bHash::Spec::IV[1]);
    EXPECT_TRUE(clone->clone()->hasKey());

    // Shared by reference: an engine sees a change at its next reset.
    auto shared = std::make_shared<Param>();
    // The digest holds shared, not a copy, so its reset picks up the personalisation set
    // afterwards.
    const auto digest = Blake2bHash::Digest::newInstance(shared);
    shared->setPersonal(test::bytesOf("later"));
    digest->reset();
    auto expected = std::make_shared<Param>();
    expected->setPersonal(test::bytesOf("later"));
    EXPECT_EQ(digest->doFinal(), Blake2bHash::Digest::newInstance(expected)->doFinal());

    // Keys longer than 128 bytes and salts of 33 bytes raise IndexError; a null key pointer raises
    // NullReferenceError.
    EXPECT_THROW(Param().setKey(ByteArray(129)), IndexError);
    EXPECT_THROW(Param().setSalt(ByteArray(33)), IndexError);
    EXPECT_THROW(Blake2bHash::Mac::newInstance(KeyParameterPtr(), 64), NullReferenceError);
    const auto keyObject = std::make_shared<KeyParameter>(test::hex("0001020304"));
    // Keying through a KeyParameter or through raw bytes gives the same 32-byte MAC.
    EXPECT_EQ(Blake2bHash::Mac::newInstance(keyObject, 32)->doFinal(),
              Blake2bHash::Mac::newInstance(test::hex("0001020304"), 32)->doFinal());
}

TEST(Blake2bHash, TreeNodesCarryTheLastNodeFlagAtTheRootAndTheLastOffset) {
    // Records 2 to 4 of the vector file hold these three nodes for depth 2; the tree builds
    // the same blocks (leaf length 0).
    const ByteArray msg = blake2bMessage(300);
    for (int depth : {2, 200}) {
        // For each depth, records of that depth pick the root when their node depth is depth - 1,
        // and leaf node 0 at the record's offset otherwise.
        const Blake2bHash::Tree tree(depth, 2, 0, 64, 64);
        for (const auto& r : test::readVectorFile("steganography/blake2bhash.vec")) {
            if (!r.has("depth") || r.number("depth") != depth) continue;
            const auto node = r.number("nodedepth") == depth - 1
                                  ? tree.getRoot()
                                  : tree.getNode(0, static_cast<int>(r.number("nodeoffset")));
            EXPECT_EQ(node->doFinal(msg), r.bytes("out")) << depth << " line " << r.line;
        }
    }
}

TEST(Blake2bHash, HexAndDiagnosticFormats) {
    using LittleEndian = Blake2bHash::Engine::LittleEndian;
    // toHexStr prints lowercase unless asked for uppercase.
    EXPECT_EQ(LittleEndian::toHexStr(test::hex("00ab")), "00ab");
    EXPECT_EQ(LittleEndian::toHexStr(test::hex("00ab"), true), "00AB");
    ByteArray bytes(12, 0);
    LittleEndian::writeLong(0x0102030405060708, bytes, 0);
    LittleEndian::writeInt(-2, bytes, 8);
    // Both writes are little-endian, so -2 becomes fe ff ff ff.
    EXPECT_EQ(test::toHex(bytes), "0807060504030201feffffff");
    EXPECT_EQ(LittleEndian::readLong(bytes, 0), 0x0102030405060708);
    EXPECT_EQ(LittleEndian::readInt(bytes, 8), -2);
    // Reading 4 bytes at offset 9 would need byte 12 of a 12-byte buffer.
    EXPECT_THROW(LittleEndian::readInt(bytes, 9), IndexError);

    std::ostringstream out;
    Blake2bHash::Engine::Debug::dumpBuffer(out, "key", test::hex("000102030405060708090aff"));
    // The dump prints a titled block with eight uppercase bytes per line.
    EXPECT_EQ(out.str(), "-- key -- :\n{\n    00 01 02 03 04 05 06 07\n    08 09 0A FF\n}\n");
    std::ostringstream bare;
    // With offset 1 and length 1 only the second byte prints, without a title.
    Blake2bHash::Engine::Debug::dumpBuffer(bare, test::hex("0102"), 1, 1);
    EXPECT_EQ(bare.str(), "{\n    02\n}\n");

    ::testing::internal::CaptureStdout();
    const auto digest = Blake2bHash::Digest::newInstance();
    digest->update(test::bytesOf("abc"));
    Blake2bHash::Engine::Debug::dumpState(*digest, "m");
    const std::string state = ::testing::internal::GetCapturedStdout();
    // rfind at position 0 tests that the dump starts with the mark line and register t.
    EXPECT_EQ(
        state.rfind(
            "-- MARK == @ m @ ===========\n-- register t -- :\n{\n    [ 0] : 0000000000000000\n",
            0),
        0u);
    // After "abc" the buffer offset register holds 3, the bytes waiting in the partial block.
    EXPECT_NE(state.find("-- register offset -- :\n{\n    [ 0] : 0000000000000003\n}\n-- END MARK"),
              std::string::npos);

    ::testing::internal::CaptureStderr();
    // assertFail returns the formatted message and also writes something to stderr.
    EXPECT_EQ(Blake2bHash::Engine::Assert::assertFail(
                  "digest length", 65, Blake2bHash::Engine::Assert::inclusiveUpperBound, 64),
              "'digest length' 65 is > 64");
    EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace encengine
