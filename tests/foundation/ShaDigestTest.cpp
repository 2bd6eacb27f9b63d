// The SHA-1/SHA-2 family's running state: encoded form, rebuilding, copies between classes.
#include <gtest/gtest.h>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Pack.h"
#include "tests/foundation/DigestTestSupport.h"

namespace encengine {
namespace {

using test::finish;
using test::hex;
using test::sequence;
using test::toHex;

// Feeds the first n bytes of the sequence (00, 01, ...) to a fresh D and returns its encoded
// state.
template <typename D>
ByteArray stateAfter(int n) {
    D digest;
    digest.update(sequence(n), 0, n);
    return digest.getEncodedState();
}

// With no word pending the SHA-1 state is 40 bytes: the partial word (4), its byte count (4), the
// total byte count (8), the five chaining words (20) and the count of complete words waiting in
// the block (4), with each waiting word appended after that.
TEST(ShaEncodedState, Sha1Layout) {
    const ByteArray fresh = SHA1Digest().getEncodedState();
    ASSERT_EQ(fresh.size(), 40u);
    EXPECT_EQ(toHex(fresh),
              "00000000"
              "00000000"
              "0000000000000000"
              "67452301efcdab8998badcfe10325476c3d2e1f0"
              "00000000");

    // After the five bytes 00 to 04, the first four form one waiting word 00010203 and the fifth
    // sits alone in the partial word, so both counts are 1, the total is 5 and one word is
    // appended: 40 + 4 = 44.
    const ByteArray five = stateAfter<SHA1Digest>(5);
    ASSERT_EQ(five.size(), 44u);
    EXPECT_EQ(toHex(five),
              "04000000"
              "00000001"
              "0000000000000005"
              "67452301efcdab8998badcfe10325476c3d2e1f0"
              "00000001"
              "00010203");
}

TEST(ShaEncodedState, Sha256AndSha512Lengths) {
    EXPECT_EQ(SHA256Digest().getEncodedState().size(), 52u);
    // SHA-256 keeps the same layout with eight chaining words, 52 bytes; 63 bytes leave 15
    // complete words plus a partial one (52 + 60), while 64 bytes fill a block that is processed
    // at once and leave no words.
    EXPECT_EQ(stateAfter<SHA256Digest>(63).size(), 52u + 4 * 15);
    EXPECT_EQ(stateAfter<SHA256Digest>(64).size(), 52u);

    // SHA-512 holds its partial-word count at offset 8, the first byte count at 12 and the word
    // count at 92; nine bytes leave one 8-byte word waiting, so 96 + 8 = 104.
    EXPECT_EQ(SHA512Digest().getEncodedState().size(), 96u);
    const ByteArray nine = stateAfter<SHA512Digest>(9);
    ASSERT_EQ(nine.size(), 104u);
    EXPECT_EQ(Pack::bigEndianToInt(nine, 8), 1);    // xBufOff
    EXPECT_EQ(Pack::bigEndianToLong(nine, 12), 9);  // byteCount1
    EXPECT_EQ(Pack::bigEndianToInt(nine, 92), 1);   // wOff
    EXPECT_EQ(nine[0], 8);                          // the ninth byte waits in the partial word
    EXPECT_EQ(SHA384Digest().getEncodedStateSize(), 96);
}

template <typename D>
void rebuiltContinuesExactly() {
    const ByteArray message = sequence(300);
    D whole;
    const ByteArray expected = test::digestOf(whole, message);
    // The cuts sit on both sides of word edges (4, 8), of the longest tail that still fits in the
    // padding block (55/56, 111/112) and of block edges (64, 128), so rebuilding is tried with the
    // buffered state in each position.
    for (int cut : {0, 1, 3, 4, 5, 8, 9, 55, 56, 63, 64, 65, 111, 112, 127, 128, 129, 200}) {
        D source;
        source.update(message, 0, cut);
        const ByteArray state = source.getEncodedState();
        D rebuilt(state);
        // Encoding a rebuilt digest must give back the very bytes it was built from.
        EXPECT_EQ(rebuilt.getEncodedState(), state) << cut;
        source.update(message[0]);  // the source's later input does not reach the copy
        rebuilt.update(message, cut, 300 - cut);
        EXPECT_EQ(finish(rebuilt), expected) << rebuilt.getAlgorithmName() << " cut at " << cut;
    }
}

TEST(ShaEncodedState, RebuiltDigestContinuesWhereTheSourceStood) {
    rebuiltContinuesExactly<SHA1Digest>();
    rebuiltContinuesExactly<SHA224Digest>();
    rebuiltContinuesExactly<SHA256Digest>();
    rebuiltContinuesExactly<SHA384Digest>();
    rebuiltContinuesExactly<SHA512Digest>();
}

// Feeding 77 bytes in one call, one byte at a time or in nine-byte pieces must leave the same
// encoded state, so the state keeps nothing that depends on how the input was split.
TEST(ShaEncodedState, SameStateForEverySplit) {
    const ByteArray message = sequence(77);
    SHA256Digest whole, bytewise;
    whole.update(message, 0, 77);
    for (std::int8_t b : message)
        bytewise.update(b);
    EXPECT_EQ(whole.getEncodedState(), bytewise.getEncodedState());
    SHA512Digest whole512, pieces512;
    whole512.update(message, 0, 77);
    for (int off = 0; off < 77; off += 9)
        pieces512.update(message, off, std::min(9, 77 - off));
    EXPECT_EQ(whole512.getEncodedState(), pieces512.getEncodedState());
}

TEST(ShaEncodedState, CarriesNoTag) {
    // A SHA-256 state continues in a SHA-224 digest with SHA-256's chaining words, so the
    // result is the first 28 bytes of the SHA-256 digest.
    const ByteArray message = sequence(100);
    SHA256Digest source;
    source.update(message, 0, 30);
    SHA224Digest continued(source.getEncodedState());
    continued.update(message, 30, 70);
    SHA256Digest whole;
    const ByteArray full = test::digestOf(whole, message);
    EXPECT_EQ(finish(continued), ByteArray(full.begin(), full.begin() + 28));
}

struct BadState {
    std::string what;
    std::function<void()> build;
};

// A count field outside what any digest can hold is an invalid encoding (it would give a wrong
// digest later); a state shorter than its layout is an index error.
TEST(ShaEncodedState, MalformedEncodingsAreRefused) {
    // Returns a copy of state with the 4-byte big-endian field at offset replaced by value.
    auto with = [](ByteArray state, int offset, std::int32_t value) {
        Pack::intToBigEndian(value, state, offset);
        return state;
    };
    const ByteArray sha1 = stateAfter<SHA1Digest>(0);
    const ByteArray sha256 = stateAfter<SHA256Digest>(0);
    const ByteArray sha512 = stateAfter<SHA512Digest>(0);
    // Offsets 4 and 36 are SHA-1's partial-word count and word count, 48 is SHA-256's word count,
    // 8 and 92 are SHA-512's; a partial word holds at most 3 (SHA-1) or 7 (SHA-512) bytes, and at
    // most 15 complete words can wait because a 16th finishes the block.
    const std::vector<BadState> invalid = {
        {"SHA-1 partial word of 4", [&] { SHA1Digest d(with(sha1, 4, 4)); }},
        {"SHA-1 partial word of -1", [&] { SHA1Digest d(with(sha1, 4, -1)); }},
        {"SHA-1 16 words", [&] { SHA1Digest d(with(sha1, 36, 16)); }},
        {"SHA-256 -1 words", [&] { SHA256Digest d(with(sha256, 48, -1)); }},
        {"SHA-224 80 words", [&] { SHA224Digest d(with(sha256, 48, 80)); }},
        {"SHA-512 partial word of 8", [&] { SHA512Digest d(with(sha512, 8, 8)); }},
        {"SHA-384 16 words", [&] { SHA384Digest d(with(sha512, 92, 16)); }},
    };
    for (const auto& c : invalid)
        EXPECT_THROW(c.build(), InvalidArgumentError) << c.what;

    // A word count of 1 with no word appended makes the encoding one word shorter than it claims.
    const std::vector<BadState> truncated = {
        {"SHA-1 39 bytes", [&] { SHA1Digest d(ByteArray(sha1.begin(), sha1.end() - 1)); }},
        {"SHA-1 promises a word it lacks", [&] { SHA1Digest d(with(sha1, 36, 1)); }},
        {"SHA-256 empty", [] { SHA256Digest d(ByteArray{}); }},
        {"SHA-512 95 bytes", [&] { SHA512Digest d(ByteArray(sha512.begin(), sha512.end() - 1)); }},
        {"SHA-512 promises a word it lacks", [&] { SHA512Digest d(with(sha512, 92, 1)); }},
    };
    for (const auto& c : truncated)
        EXPECT_THROW(c.build(), IndexError) << c.what;
}

TEST(ShaMemoable, ResetFromAnotherClassIsRefusedAndChangesNothing) {
    // Only the same class is accepted: SHA-224 refuses SHA-256 and SHA-384 refuses SHA-512,
    // although their states share a layout as CarriesNoTag shows.
    SHA224Digest receiver;
    receiver.update(sequence(10), 0, 10);
    const ByteArray before = receiver.getEncodedState();
    SHA256Digest other;
    EXPECT_THROW(receiver.reset(other), ClassCastError);
    SHA512Digest long512;
    SHA384Digest long384;
    EXPECT_THROW(long384.reset(long512), ClassCastError);
    // The refused reset must leave the receiver's state after ten bytes exactly as it was.
    EXPECT_EQ(receiver.getEncodedState(), before);
}

TEST(ShaDoFinal, ShortOutputWritesWhatFitsAndRaises) {
    SHA256Digest digest;
    digest.update(sequence(3), 0, 3);
    // 30 bytes are two short of SHA-256's 32-byte output.
    ByteArray out(30, 0);
    EXPECT_THROW(digest.doFinal(out, 0), IndexError);
    // "000102" digests to ae4b3280...; the bytes that fit are written.
    EXPECT_EQ(toHex(ByteArray(out.begin(), out.begin() + 4)), "ae4b3280");
    // Reset first so the recomputed digest does not depend on what the failed doFinal left behind.
    digest.reset();
    EXPECT_EQ(toHex(test::digestOf(digest, sequence(3))).substr(0, 8), "ae4b3280");
}

}  // namespace
}  // namespace encengine
