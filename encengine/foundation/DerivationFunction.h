#pragma once

#include "encengine/foundation/CipherParameters.h"
#include "encengine/foundation/Types.h"

namespace encengine {

class DerivationFunction {
public:
    virtual ~DerivationFunction() = default;
    virtual void init(const DerivationParametersPtr& param) = 0;
    // Returns the number of bytes written.
    virtual int generateBytes(ByteArray& out, int outOff, int len) = 0;
};

}  // namespace encengine
