// SHA-256 (FIPS 180-4): 32-byte digests of 64-byte blocks.
#pragma once

#include "encengine/foundation/GeneralDigest.h"

namespace encengine {

class SHA256Digest : public GeneralDigest {
public:
    static constexpr int DIGEST_LENGTH = 32;

    SHA256Digest();
    SHA256Digest(const SHA256Digest& t) = default;
    // Continues from the bytes of getEncodedState (see GeneralDigest for the layout).
    explicit SHA256Digest(const ByteArray& encodedState);

    std::string getAlgorithmName() const override { return "SHA-256"; }
    int getDigestSize() const override { return DIGEST_LENGTH; }
    std::unique_ptr<Memoable> copy() const override {
        return std::make_unique<SHA256Digest>(*this);
    }

    // The SHA-224/256 compression of `blocks` consecutive 64-byte blocks into H[0..7].
    static void compress(std::uint32_t* H, const std::uint8_t* in, std::size_t blocks);

protected:
    void processBlocks(const std::uint8_t* in, std::size_t blocks) override {
        compress(H.data(), in, blocks);
    }
    void resetChain() override;
};

}  // namespace encengine
