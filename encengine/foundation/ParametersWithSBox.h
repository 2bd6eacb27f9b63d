#pragma once

#include "encengine/foundation/CipherParameters.h"
#include "encengine/foundation/Types.h"

namespace encengine {

// Inner parameters plus a 128-byte GOST 28147-89 S-box, kept as given (shared with the caller).
class ParametersWithSBox final : public CipherParameters {
public:
    ParametersWithSBox(CipherParametersPtr parameters, ByteArrayPtr sBox)
        : parameters(std::move(parameters)), sBox(std::move(sBox)) {}

    const ByteArrayPtr& getSBox() const noexcept { return sBox; }
    const CipherParametersPtr& getParameters() const noexcept { return parameters; }
    std::string getClassName() const override { return "ParametersWithSBox"; }

private:
    CipherParametersPtr parameters;
    ByteArrayPtr sBox;
};

}  // namespace encengine
