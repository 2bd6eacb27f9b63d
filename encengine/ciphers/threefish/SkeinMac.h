// Skein-MAC: Skein keyed through its own key block, with an optional parameter set.
#pragma once

#include "encengine/ciphers/threefish/SkeinEngine.h"
#include "encengine/foundation/Mac.h"

namespace encengine {

class SkeinMac final : public Mac {
public:
    static constexpr int SKEIN_256 = SkeinEngine::SKEIN_256;
    static constexpr int SKEIN_512 = SkeinEngine::SKEIN_512;
    static constexpr int SKEIN_1024 = SkeinEngine::SKEIN_1024;

    // stateSizeBits: 256, 512 or 1024; bitLength: the tag length, a multiple of 8.
    SkeinMac(int stateSizeBits, int bitLength) : engine(stateSizeBits, bitLength) {}
    SkeinMac(const SkeinMac& mac) : engine(mac.engine) {}
    SkeinMac& operator=(const SkeinMac&) = delete;

    // A KeyParameter, or SkeinParameters that hold a key of at least 16 bytes.
    void init(const CipherParametersPtr& params) override;
    std::string getAlgorithmName() const override;
    int getMacSize() const override { return engine.getOutputSize(); }
    void update(std::int8_t in) override { engine.update(in); }
    void update(const ByteArray& in, int inOff, int len) override { engine.update(in, inOff, len); }
    int doFinal(ByteArray& out, int outOff) override { return engine.doFinal(out, outOff); }
    void reset() override { engine.reset(); }

private:
    SkeinEngine engine;
};

}  // namespace encengine
