#include "encengine/foundation/ParametersWithIV.h"

namespace encengine {

ParametersWithIV::ParametersWithIV(CipherParametersPtr parameters, const ByteArray& iv)
    : iv(iv), parameters(std::move(parameters)) {}

ParametersWithIV::ParametersWithIV(CipherParametersPtr parameters, const ByteArray& iv, int ivOff,
                                   int ivLen)
    : parameters(std::move(parameters)) {
    checkArrayLength(ivLen);
    checkRange(iv, ivOff, ivLen);
    this->iv.assign(iv.begin() + ivOff, iv.begin() + ivOff + ivLen);
}

// Nonces derived from keys are secret enough to deserve the same care as keys.
ParametersWithIV::~ParametersWithIV() {
    secureWipe(iv);
}

}  // namespace encengine
