// Skein as a message digest of a fixed state size and output size, ready when constructed.
#pragma once

#include "encengine/ciphers/threefish/SkeinEngine.h"
#include "encengine/ciphers/threefish/SkeinParameters.h"
#include "encengine/foundation/Digest.h"
#include "encengine/foundation/Memoable.h"

namespace encengine {

class SkeinDigest final : public ExtendedDigest, public Memoable {
public:
    static constexpr int SKEIN_256 = SkeinEngine::SKEIN_256;
    static constexpr int SKEIN_512 = SkeinEngine::SKEIN_512;
    static constexpr int SKEIN_1024 = SkeinEngine::SKEIN_1024;

    // stateSizeBits: 256, 512 or 1024; digestSizeBits: a multiple of 8.
    SkeinDigest(int stateSizeBits, int digestSizeBits);
    SkeinDigest(const SkeinDigest& digest) : engine(digest.engine) {}
    SkeinDigest& operator=(const SkeinDigest&) = delete;

    // Re-initialises with key, personalisation or other parameters (null: none).
    void init(const SkeinParameters* params) { engine.init(params); }

    std::string getAlgorithmName() const override;
    int getDigestSize() const override { return engine.getOutputSize(); }
    void update(std::int8_t in) override { engine.update(in); }
    void update(const ByteArray& in, int inOff, int len) override { engine.update(in, inOff, len); }
    int doFinal(ByteArray& out, int outOff) override { return engine.doFinal(out, outOff); }
    void reset() override { engine.reset(); }
    int getByteLength() const override { return engine.getBlockSize(); }

    std::unique_ptr<Memoable> copy() const override { return std::make_unique<SkeinDigest>(*this); }
    // Takes over the state of a SkeinDigest of the same sizes.
    void reset(const Memoable& other) override;

private:
    SkeinEngine engine;
};

}  // namespace encengine
