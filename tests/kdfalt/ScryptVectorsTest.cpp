// RFC 7914 vectors through both scrypt implementations, piece by piece and whole.
#include <gtest/gtest.h>

#include "encengine/foundation/Pack.h"
#include "encengine/kdfalt/SCrypt.h"
#include "encengine/kdfalt/SCryptX.h"
#include "encengine/kdfalt/Salsa20Engine.h"
#include "tests/common/TestSupport.h"

namespace encengine {
namespace {

using test::bytesOf;
using test::toHex;

// Reads bytes as little-endian 32-bit words, four bytes each; the result holds bytes.size() / 4
// words.
IntArray wordsOf(const ByteArray& bytes) {
    IntArray words(bytes.size() / 4);
    Pack::littleEndianToInt(bytes, 0, words);
    return words;
}

// Dispatches one record by its kind field, running that scrypt stage through both implementations.
// An unknown kind fails the test.
void checkRecord(const test::VectorRecord& v) {
    const std::string kind = v.text("kind");
    const std::string expected = v.text("output");
    if (kind == "salsa20/8") {
        ByteArray block = v.bytes("input");
        // SCryptX works on bytes in place, while salsaCore works on words, so its output is packed
        // back to bytes.
        SCryptX::salsa20_8(block);
        EXPECT_EQ(toHex(block), expected);

        IntArray x(16);
        Salsa20Engine::salsaCore(8, wordsOf(v.bytes("input")), x);
        EXPECT_EQ(toHex(Pack::intToLittleEndian(x)), expected);
    } else if (kind == "blockmix") {
        const int r = static_cast<int>(v.number("r"));
        IntArray B = wordsOf(v.bytes("input"));
        IntArray X1(16), X2(16), Y(B.size());
        // BlockMix leaves the mixed result in B; X1, X2 and Y serve as work space.
        SCrypt::BlockMix(B, X1, X2, Y, r);
        EXPECT_EQ(toHex(Pack::intToLittleEndian(B)), expected);

        // The byte form mixes the block at Bi with its output area at Yi, here after a gap.
        const ByteArray input = v.bytes("input");
        // The layout is a 5-byte lead, the block at offset 5, a one-block gap, then the output
        // area at 5 + 2 * size with room for one block.
        ByteArray BY(5 + 3 * input.size());
        std::copy(input.begin(), input.end(), BY.begin() + 5);
        SCryptX::blockmix_salsa8(BY, 5, 5 + static_cast<int>(2 * input.size()), r);
        EXPECT_EQ(
            toHex(ByteArray(BY.begin() + 5, BY.begin() + 5 + static_cast<long>(input.size()))),
            expected);
    } else if (kind == "romix") {
        const int r = static_cast<int>(v.number("r"));
        const int N = static_cast<int>(v.number("N"));
        const ByteArray input = v.bytes("input");
        // Offsets inside larger arrays, so that only the addressed block changes.
        const IntArray block = wordsOf(input);
        // Sixteen zero words sit on each side, and SMix works at offset 16. Both guards must still
        // be zero afterwards.
        IntArray B(16 + block.size() + 16);
        std::copy(block.begin(), block.end(), B.begin() + 16);
        SCrypt::SMix(B, 16, N, r);
        EXPECT_EQ(toHex(Pack::intToLittleEndian(
                      IntArray(B.begin() + 16, B.begin() + 16 + static_cast<long>(block.size())))),
                  expected);
        EXPECT_EQ(IntArray(B.begin(), B.begin() + 16), IntArray(16));
        EXPECT_EQ(IntArray(B.end() - 16, B.end()), IntArray(16));

        ByteArray bytes(64 + input.size());
        std::copy(input.begin(), input.end(), bytes.begin() + 64);
        // V holds N blocks of 128 r bytes and XY two such blocks, the sizes smix is given here.
        ByteArray V(128 * static_cast<std::size_t>(r * N));
        ByteArray XY(256 * static_cast<std::size_t>(r));
        SCryptX::smix(bytes, 64, r, N, V, XY);
        EXPECT_EQ(toHex(ByteArray(bytes.begin() + 64, bytes.end())), expected);
    } else if (kind == "pbkdf2") {
        const ByteArray out = SCrypt::SingleIterationPBKDF2(
            bytesOf(v.text("P")), bytesOf(v.text("S")), static_cast<int>(expected.size() / 2));
        EXPECT_EQ(toHex(out), expected);
        // SCryptX's PBKDF2 is asked for 64 bytes, so this comparison holds only for records whose
        // output is 64 bytes.
        EXPECT_EQ(SCryptX::SingleIterationPBKDF2(bytesOf(v.text("P")), bytesOf(v.text("S")), 64),
                  out);
    } else if (kind == "scrypt") {
        const ByteArray P = bytesOf(v.text("P"));
        const ByteArray S = bytesOf(v.text("S"));
        const auto N = static_cast<int>(v.number("N"));
        const auto r = static_cast<int>(v.number("r"));
        const auto p = static_cast<int>(v.number("p"));
        const auto dkLen = static_cast<int>(expected.size() / 2);
        // The whole function runs through both implementations with the record's parameters.
        EXPECT_EQ(toHex(SCrypt::generate(P, S, N, r, p, dkLen)), expected);
        EXPECT_EQ(toHex(SCryptX::scryptJ(P, S, N, r, p, dkLen)), expected);
    } else {
        FAIL() << "unknown kind " << kind;
    }
}

TEST(ScryptVectors, Rfc7914) {
    for (const auto& v : test::readVectorFile("scrypt/rfc7914.vec")) {
        SCOPED_TRACE("record at line " + std::to_string(v.line));
        checkRecord(v);
    }
}

}  // namespace
}  // namespace encengine
