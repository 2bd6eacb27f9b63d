// SHA-384 (FIPS 180-4): the SHA-512 compression with its own initial values, 48-byte digests.
#pragma once

#include "encengine/foundation/LongDigest.h"

namespace encengine {

class SHA384Digest : public LongDigest {
public:
    static constexpr int DIGEST_LENGTH = 48;

    SHA384Digest();
    SHA384Digest(const SHA384Digest& t) = default;
    // Continues from the bytes of getEncodedState (see LongDigest for the layout).
    explicit SHA384Digest(const ByteArray& encodedState);

    std::string getAlgorithmName() const override { return "SHA-384"; }
    int getDigestSize() const override { return DIGEST_LENGTH; }
    std::unique_ptr<Memoable> copy() const override {
        return std::make_unique<SHA384Digest>(*this);
    }

protected:
    void resetChain() override;
};

}  // namespace encengine
