#pragma once

#include "encengine/foundation/ParametersWithRandom.h"
#include "encengine/foundation/Types.h"

namespace encengine {

class BlockCipherPadding {
public:
    virtual ~BlockCipherPadding() = default;
    // random may be null.
    virtual void init(const SecureRandomPtr& random) = 0;
    virtual std::string getPaddingName() const = 0;
    // Pads `in` from inOff (the first byte to fill) to its end; returns the bytes added.
    virtual int addPadding(ByteArray& in, int inOff) = 0;
    // The number of padding bytes in the last block `in`; InvalidCipherTextException if corrupt.
    virtual int padCount(const ByteArray& in) = 0;
};

}  // namespace encengine
