#pragma once

#include "encengine/foundation/CipherParameters.h"
#include "encengine/foundation/Types.h"

namespace encengine {

// Inner parameters plus an IV. The IV is copied; the inner parameters are kept as given and may
// be null, which the modes read as "keep the current key, change only the IV".
class ParametersWithIV final : public CipherParameters {
public:
    ParametersWithIV(CipherParametersPtr parameters, const ByteArray& iv);
    ParametersWithIV(CipherParametersPtr parameters, const ByteArray& iv, int ivOff, int ivLen);
    ~ParametersWithIV() override;

    ByteArray& getIV() noexcept { return iv; }
    const ByteArray& getIV() const noexcept { return iv; }
    const CipherParametersPtr& getParameters() const noexcept { return parameters; }
    std::string getClassName() const override { return "ParametersWithIV"; }

private:
    ByteArray iv;
    CipherParametersPtr parameters;
};

}  // namespace encengine
