// SHA-1 (FIPS 180-4): 20-byte digests of 64-byte blocks.
#pragma once

#include "encengine/foundation/GeneralDigest.h"

namespace encengine {

class SHA1Digest : public GeneralDigest {
public:
    static constexpr int DIGEST_LENGTH = 20;

    SHA1Digest();
    SHA1Digest(const SHA1Digest& t) = default;
    // Continues from the bytes of getEncodedState (see GeneralDigest for the layout).
    explicit SHA1Digest(const ByteArray& encodedState);

    std::string getAlgorithmName() const override { return "SHA-1"; }
    int getDigestSize() const override { return DIGEST_LENGTH; }
    std::unique_ptr<Memoable> copy() const override { return std::make_unique<SHA1Digest>(*this); }

protected:
    void processBlocks(const std::uint8_t* in, std::size_t blocks) override;
    void resetChain() override;
};

}  // namespace encengine
