// SHA-512 (FIPS 180-4): 64-byte digests of 128-byte blocks.
#pragma once

#include "encengine/foundation/LongDigest.h"

namespace encengine {

class SHA512Digest : public LongDigest {
public:
    static constexpr int DIGEST_LENGTH = 64;

    SHA512Digest();
    SHA512Digest(const SHA512Digest& t) = default;
    // Continues from the bytes of getEncodedState (see LongDigest for the layout).
    explicit SHA512Digest(const ByteArray& encodedState);

    std::string getAlgorithmName() const override { return "SHA-512"; }
    int getDigestSize() const override { return DIGEST_LENGTH; }
    std::unique_ptr<Memoable> copy() const override {
        return std::make_unique<SHA512Digest>(*this);
    }

protected:
    void resetChain() override;
};

}  // namespace encengine
