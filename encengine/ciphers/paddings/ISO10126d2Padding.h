// ISO 10126-2: random filler bytes, the last byte holding the pad length.
#pragma once

#include "encengine/foundation/BlockCipherPadding.h"

namespace encengine {

class ISO10126d2Padding final : public BlockCipherPadding {
public:
    // Keeps the generator, or makes a fresh system one when none is given.
    void init(const SecureRandomPtr& random) override;
    std::string getPaddingName() const override { return "ISO10126-2"; }
    int addPadding(ByteArray& in, int inOff) override;
    // The pad length must be 1 to the block length: a last byte of 0 cannot be padding.
    int padCount(const ByteArray& in) override;

private:
    SecureRandomPtr random;
};

}  // namespace encengine
