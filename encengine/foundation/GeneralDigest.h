// Base of the digests on 32-bit words and 64-byte blocks (SHA-1, SHA-224, SHA-256): input
// buffering, FIPS 180-4 padding and length, copies and the encoded running state.
#pragma once

#include <array>
#include <cstdint>

#include "encengine/foundation/BlockBuffer.h"
#include "encengine/foundation/Digest.h"
#include "encengine/foundation/Memoable.h"

namespace encengine {

class GeneralDigest : public ExtendedDigest, public Memoable, public EncodableDigest {
public:
    static constexpr int BYTE_LENGTH = 64;

    ~GeneralDigest() override;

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
    //   0  4 bytes  the partial word (its first xBufOff bytes, the rest zero)
    //   4  4        xBufOff, the bytes of the partial word
    //   8  8        byteCount
    //  16  4 * n    the n chaining words (n = 5 for SHA-1, 8 for SHA-224/256)
    //  16 + 4n      xOff, the whole words collected in the current block
    //  20 + 4n      those xOff words
    ByteArray getEncodedState() const override;

protected:
    // chainWords: the number of chaining words (5 or 8); it fixes the encoded-state layout.
    explicit GeneralDigest(int chainWords);
    GeneralDigest(const GeneralDigest& t) = default;
    GeneralDigest& operator=(const GeneralDigest&) = default;
    // Rebuilds a digest from getEncodedState's bytes. A state shorter than its layout raises
    // IndexError; a partial-word length outside 0..3 or a word count outside 0..15, which no
    // digest can be in, raises InvalidArgumentError.
    GeneralDigest(int chainWords, const ByteArray& encodedState);

    // Compresses `blocks` consecutive 64-byte blocks into H.
    virtual void processBlocks(const std::uint8_t* in, std::size_t blocks) = 0;
    // Sets H to the digest's initial chaining values.
    virtual void resetChain() = 0;

    void copyIn(const GeneralDigest& t);
    // Runs the padding and the last block(s).
    void finish();

    // The chaining words H1..Hn (only the first chainWords are used).
    std::array<std::uint32_t, 8> H{};

private:
    int chainWords;
    // The current block; its pos counts both the whole words (xOff = pos / 4) and the bytes of
    // the partial word (xBufOff = pos % 4).
    BlockBuffer<64> buffer;
    std::uint64_t byteCount = 0;
};

}  // namespace encengine
