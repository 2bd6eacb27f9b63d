// SHA-224 (FIPS 180-4): the SHA-256 compression with its own initial values, 28-byte digests.
#pragma once

#include "encengine/foundation/GeneralDigest.h"

namespace encengine {

class SHA224Digest : public GeneralDigest {
public:
    static constexpr int DIGEST_LENGTH = 28;

    SHA224Digest();
    SHA224Digest(const SHA224Digest& t) = default;
    // Continues from the bytes of getEncodedState. SHA-224 and SHA-256 share the layout and the
    // bytes carry no tag, so a SHA-256 state is accepted too and continues with its words.
    explicit SHA224Digest(const ByteArray& encodedState);

    std::string getAlgorithmName() const override { return "SHA-224"; }
    int getDigestSize() const override { return DIGEST_LENGTH; }
    std::unique_ptr<Memoable> copy() const override {
        return std::make_unique<SHA224Digest>(*this);
    }

protected:
    void processBlocks(const std::uint8_t* in, std::size_t blocks) override;
    void resetChain() override;
};

}  // namespace encengine
