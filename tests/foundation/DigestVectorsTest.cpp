// Published and reference digest values, one table per vector file.
#include <gtest/gtest.h>

#include "tests/foundation/DigestTestSupport.h"

namespace encengine {
namespace {

using test::toHex;

// Pairs a vector file path with the engine name given to makeDigest.
struct VectorFile {
    std::string file;
    std::string digest;
};

class DigestVectors : public testing::TestWithParam<VectorFile> {};

TEST_P(DigestVectors, MatchEveryRecord) {
    const auto records = test::readVectorFile(GetParam().file);
    ASSERT_FALSE(records.empty());
    // One digest serves every record in the file, since each doFinal resets it.
    auto digest = test::makeDigest(GetParam().digest);
    for (const auto& r : records) {
        const ByteArray message = r.bytes("message");
        // repeat lets a long input be stored as a short message fed that many times.
        const long long repeat = r.has("repeat") ? r.number("repeat") : 1;
        for (long long i = 0; i < repeat; ++i) {
            digest->update(message, 0, static_cast<int>(message.size()));
        }
        // The buffer is two bytes longer than the digest and filled with 0x55, with output written
        // at offset 1. The untouched guard bytes at both ends show doFinal writes exactly
        // getDigestSize bytes at the offset, and it must return that count.
        ByteArray out(static_cast<std::size_t>(digest->getDigestSize()) + 2, 0x55);
        EXPECT_EQ(digest->doFinal(out, 1), digest->getDigestSize());
        EXPECT_EQ(out.front(), 0x55);
        EXPECT_EQ(out.back(), 0x55);
        EXPECT_EQ(toHex(ByteArray(out.begin() + 1, out.end() - 1)), r.text("digest"))
            << GetParam().file << ", record at line " << r.line;
    }
}

// Each digest appears once, so the cleaned name alone is unique; for example, SHA3-224 becomes
// "SHA3_224".
INSTANTIATE_TEST_SUITE_P(Published, DigestVectors,
                         testing::Values(VectorFile{"sha/sha1.vec", "SHA-1"},
                                         VectorFile{"sha/sha224.vec", "SHA-224"},
                                         VectorFile{"sha/sha256.vec", "SHA-256"},
                                         VectorFile{"sha/sha384.vec", "SHA-384"},
                                         VectorFile{"sha/sha512.vec", "SHA-512"},
                                         VectorFile{"sha3/sha3_224.vec", "SHA3-224"},
                                         VectorFile{"sha3/sha3_256.vec", "SHA3-256"},
                                         VectorFile{"sha3/sha3_384.vec", "SHA3-384"},
                                         VectorFile{"sha3/sha3_512.vec", "SHA3-512"},
                                         VectorFile{"sha3/keccak_224.vec", "Keccak-224"},
                                         VectorFile{"sha3/keccak_256.vec", "Keccak-256"},
                                         VectorFile{"sha3/keccak_384.vec", "Keccak-384"},
                                         VectorFile{"sha3/keccak_512.vec", "Keccak-512"},
                                         VectorFile{"blake2b/blake2b.vec", "Blake2b"}),
                         [](const testing::TestParamInfo<VectorFile>& info) {
                             std::string name;
                             for (char c : info.param.digest)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// Lengths at the block or rate boundary, hashed in one call, byte by byte and split at the
// boundary: the padding and final-block paths each meet the reference value.
TEST(DigestVectors, BlockBoundaries) {
    for (const auto& r : test::readVectorFile("digests/boundaries.vec")) {
        auto digest = test::makeDigest(r.text("algorithm"));
        const int length = static_cast<int>(r.number("length"));
        const ByteArray message = test::sequence(length);
        SCOPED_TRACE(r.text("algorithm") + " of " + std::to_string(length) + " bytes");

        EXPECT_EQ(toHex(test::digestOf(*digest, message)), r.text("digest"));
        for (std::int8_t b : message)
            digest->update(b);
        EXPECT_EQ(toHex(test::finish(*digest)), r.text("digest"));
        // cut is at most one block. For example, 200 bytes with SHA-256's 64-byte block go in as
        // 64 and then 136. A message shorter than one block goes in whole, followed by a
        // zero-length update.
        const int cut = std::min(length, digest->getByteLength());
        digest->update(message, 0, cut);
        digest->update(message, cut, length - cut);
        EXPECT_EQ(toHex(test::finish(*digest)), r.text("digest"));
    }
}

}  // namespace
}  // namespace encengine
