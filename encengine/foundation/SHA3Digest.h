// The FIPS 202 hash functions SHA3-224, SHA3-256, SHA3-384 and SHA3-512: the Keccak sponge
// with the domain-separation bits 01 appended to the message before the pad10*1 padding.
#pragma once

#include "encengine/foundation/KeccakDigest.h"

namespace encengine {

class SHA3Digest : public KeccakDigest {
public:
    // SHA3-256.
    SHA3Digest();
    // bitLength: 224, 256, 384 or 512, else InvalidArgumentError.
    explicit SHA3Digest(int bitLength);
    SHA3Digest(const SHA3Digest& source) = default;

    std::string getAlgorithmName() const override;
    int doFinal(ByteArray& out, int outOff) override;

    // Returns bitLength when SHA-3 defines it, else raises InvalidArgumentError.
    static int checkBitLength(int bitLength);

protected:
    // partialBits must lie in 0..7.
    int doFinal(ByteArray& out, int outOff, std::int8_t partialByte, int partialBits) override;
};

}  // namespace encengine
