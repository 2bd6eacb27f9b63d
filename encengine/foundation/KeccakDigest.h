// The Keccak sponge over Keccak-f[1600] with a fixed output length (the Keccak submission's
// hash, capacity twice the output length). SHA3Digest adds the FIPS 202 domain bits.
#pragma once

#include <array>
#include <cstdint>

#include "encengine/foundation/Digest.h"

namespace encengine {

class KeccakDigest : public ExtendedDigest {
public:
    // Keccak-288.
    KeccakDigest();
    // bitLength: 128, 224, 256, 288, 384 or 512, else InvalidArgumentError.
    explicit KeccakDigest(int bitLength);
    KeccakDigest(const KeccakDigest& source) = default;
    KeccakDigest& operator=(const KeccakDigest&) = default;
    ~KeccakDigest() override;

    std::string getAlgorithmName() const override;
    int getDigestSize() const override { return fixedOutputLength / 8; }
    // The rate in bytes.
    int getByteLength() const override { return rate / 8; }
    void update(std::int8_t in) override;
    void update(const ByteArray& in, int inOff, int len) override;
    // Squeezes the digest into out[outOff..] and resets. When out has no room the padding has
    // already been absorbed: IndexError, and the digest refuses input until reset.
    int doFinal(ByteArray& out, int outOff) override;
    void reset() override;

    // The Keccak-f[1600] permutation (FIPS 202, Keccak-p[1600, 24]) on 25 lanes, lane x + 5y.
    static void keccakPermutation(std::uint64_t* lanes);

protected:
    // Ends the message with the low partialBits bits of partialByte, then as doFinal. More than
    // 8 bits: IndexError, and the digest is left as it was.
    virtual int doFinal(ByteArray& out, int outOff, std::int8_t partialByte, int partialBits);
    // Takes in databitlen message bits from data, least significant bit of each byte first.
    void absorb(const std::uint8_t* data, std::int64_t databitlen);
    // Writes outputLength bits (a multiple of 8) at output[offset..], padding first if needed.
    void squeeze(ByteArray& output, int offset, std::int64_t outputLength);

    // The output length in bits.
    int fixedOutputLength = 0;

private:
    void init(int bitLength);
    void initSponge(int rate, int capacity);
    void xorBlock(const std::uint8_t* block);
    void absorbQueue();
    void padAndSwitchToSqueezingPhase();
    void extractQueue();

    // The 1600-bit state as 25 lanes; byte 8k + j of the state is byte j of lane k.
    std::array<std::uint64_t, 25> state{};
    // While absorbing: message bits waiting for a whole block; while squeezing: the output
    // block taken from the state.
    std::array<std::uint8_t, 192> dataQueue{};
    // The sponge rate in bits.
    int rate = 0;
    int bitsInQueue = 0;
    bool squeezing = false;
    int bitsAvailableForSqueezing = 0;
};

}  // namespace encengine
