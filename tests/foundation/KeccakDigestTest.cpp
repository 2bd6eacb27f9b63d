// The Keccak sponge's bit-level endings and its squeezing state.
#include <gtest/gtest.h>

#include <limits>

#include "encengine/foundation/Exceptions.h"
#include "tests/foundation/DigestTestSupport.h"

namespace encengine {
namespace {

using test::finish;
using test::sequence;

// Opens the protected bit-level doFinal.
template <typename Base>
class BitEnding : public Base {
public:
    using Base::Base;
    ByteArray finishWithBits(std::int8_t partialByte, int partialBits) {
        ByteArray out(static_cast<std::size_t>(this->getDigestSize()));
        this->doFinal(out, 0, partialByte, partialBits);
        return out;
    }
};

TEST(KeccakBits, Sha3SuffixIsTwoBitsAfterTheMessage) {
    const ByteArray message = sequence(150);
    SHA3Digest sha3(256);
    const ByteArray expected = test::digestOf(sha3, message);

    // Keccak ended with the bits 0, 1 (the byte 0x02, two bits) is SHA-3.
    BitEnding<KeccakDigest> keccak(256);
    keccak.update(message, 0, 150);
    EXPECT_EQ(keccak.finishWithBits(0x02, 2), expected);

    // No extra bits: the ordinary doFinal; high bits beyond partialBits are ignored.
    BitEnding<SHA3Digest> bits(256);
    bits.update(message, 0, 150);
    EXPECT_EQ(bits.finishWithBits(static_cast<std::int8_t>(0xFF), 0), expected);
}

TEST(KeccakBits, SixBitsCompleteAByteWithTheSuffix) {
    // Six message bits plus the two suffix bits make the whole byte (x & 0x3F) | 0x80.
    const ByteArray message = sequence(71);
    BitEnding<SHA3Digest> sha3(512);
    sha3.update(message, 0, 71);
    BitEnding<KeccakDigest> keccak(512);
    keccak.update(message, 0, 71);
    EXPECT_EQ(sha3.finishWithBits(0x5B, 6),
              keccak.finishWithBits(static_cast<std::int8_t>(0x1B | 0x80), 8));
}

TEST(KeccakBits, PartialBitsOutsideZeroToSevenAreRefused) {
    BitEnding<SHA3Digest> sha3(224);
    for (int bits : {-1, 8}) {
        try {
            sha3.finishWithBits(0, bits);
            ADD_FAILURE() << bits;
        } catch (const InvalidArgumentError& e) {
            EXPECT_EQ(e.getMessage(), "'partialBits' must be in the range [0,7]");
        }
    }
}

// One byte holds at most 8 of the final bits: asking for more is an index error that leaves the
// message as it was.
TEST(KeccakBits, MoreBitsThanTheByteHoldsAreRefused) {
    const ByteArray message = sequence(40);
    BitEnding<KeccakDigest> reference(256);
    reference.update(message, 0, 40);
    const ByteArray expected = reference.finishWithBits(0x35, 8);
    for (int bits : {9, 15, 16, 255, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(bits);
        BitEnding<KeccakDigest> keccak(256);
        keccak.update(message, 0, 40);
        EXPECT_THROW(keccak.finishWithBits(0x35, bits), IndexError);
        EXPECT_EQ(keccak.finishWithBits(0x35, 8), expected);
    }
}

TEST(KeccakSqueezing, ShortOutputLeavesTheDigestRefusingInputUntilReset) {
    SHA3Digest digest(256);
    digest.update(sequence(10), 0, 10);
    ByteArray shortOut(31);
    EXPECT_THROW(digest.doFinal(shortOut, 0), IndexError);
    try {
        digest.update(1);
        ADD_FAILURE() << "absorbed while squeezing";
    } catch (const InvalidStateError& e) {
        EXPECT_EQ(e.getMessage(), "attempt to absorb while squeezing.");
    }
    EXPECT_THROW(digest.update(sequence(3), 0, 3), InvalidStateError);
    ByteArray out(32);
    EXPECT_THROW(digest.doFinal(out, 0), InvalidStateError);  // SHA-3 absorbs its suffix first
    digest.reset();
    SHA3Digest fresh(256);
    EXPECT_EQ(test::digestOf(digest, sequence(4)), test::digestOf(fresh, sequence(4)));
}

TEST(KeccakCopy, CopyShareNoState) {
    KeccakDigest source(384);
    source.update(sequence(200), 0, 120);
    KeccakDigest copy(source);
    copy.update(sequence(200), 120, 80);
    source.update(7);
    KeccakDigest whole(384);
    EXPECT_EQ(finish(copy), test::digestOf(whole, sequence(200)));
    EXPECT_EQ(copy.getAlgorithmName(), "Keccak-384");
}

}  // namespace
}  // namespace encengine
