// Base of the digests on 64-bit words and 128-byte blocks (SHA-384, SHA-512): input buffering,
// FIPS 180-4 padding with the 128-bit length, the SHA-512 compression, copies and the encoded
// running state.
#pragma once

#include <array>
#include <cstdint>

#include "encengine/foundation/BlockBuffer.h"
#include "encengine/foundation/Digest.h"
#include "encengine/foundation/Memoable.h"

namespace encengine {

class LongDigest : public ExtendedDigest, public Memoable, public EncodableDigest {
public:
    static constexpr int BYTE_LENGTH = 128;

    ~LongDigest() override;

    void update(std::int8_t in) override;
    void update(const ByteArray& in, int inOff, int len) override;
    // Pads, writes the chaining words big-endian at out[outOff..] and resets. When out has no
    // room the bytes that fit are written and IndexError is raised; the digest must then be
    // reset before it is used again.
    int doFinal(ByteArray& out, int outOff) override;
    void reset() override;
    // Takes over other's running state; other must be of exactly this class (ClassCastError).
    void reset(const Memoable& other) override;
    int getByteLength() const override { return BYTE_LENGTH; }

    // The running state, big-endian throughout:
    //   0  8 bytes  the partial word (its first xBufOff bytes, the rest zero)
    //   8  4        xBufOff, the bytes of the partial word
    //  12  8        byteCount1, the byte count below 2^61
    //  20  8        byteCount2, the whole 2^61-byte units (the high word of the bit length)
    //  28  64       H1..H8
    //  92  4        wOff, the whole words collected in the current block
    //  96  8 * wOff those words
    ByteArray getEncodedState() const override;
    int getEncodedStateSize() const;

    // The SHA-384/512 compression of `blocks` consecutive 128-byte blocks into H[0..7].
    static void compress(std::uint64_t* H, const std::uint8_t* in, std::size_t blocks);

protected:
    LongDigest() = default;
    LongDigest(const LongDigest& t) = default;
    LongDigest& operator=(const LongDigest&) = default;

    void copyIn(const LongDigest& t);
    void populateState(ByteArray& state) const;
    // Reads getEncodedState's bytes. A state shorter than its layout raises IndexError; a
    // partial-word length outside 0..7 or a word count outside 0..15, which no digest can be
    // in, raises InvalidArgumentError. Nothing changes on failure.
    void restoreState(const ByteArray& encodedState);
    // Runs the padding and the last block(s).
    void finish();

    // Sets H to the digest's initial chaining values.
    virtual void resetChain() = 0;

    std::array<std::uint64_t, 8> H{};

private:
    // Moves whole 2^61-byte units from byteCount1 to byteCount2, so that byteCount1 * 8 and
    // byteCount2 are the low and high words of the 128-bit bit length.
    void adjustByteCounts();
    void processBlocks(const std::uint8_t* in, std::size_t blocks);

    // The current block; its pos counts both the whole words (wOff = pos / 8) and the bytes of
    // the partial word (xBufOff = pos % 8).
    BlockBuffer<128> buffer;
    std::uint64_t byteCount1 = 0;
    std::uint64_t byteCount2 = 0;
};

}  // namespace encengine
