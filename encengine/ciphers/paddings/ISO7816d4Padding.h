// ISO/IEC 7816-4: one 0x80 byte, then zeros to the end of the block.
#pragma once

#include "encengine/foundation/BlockCipherPadding.h"

namespace encengine {

class ISO7816d4Padding final : public BlockCipherPadding {
public:
    void init(const SecureRandomPtr& /*random*/) override {}
    std::string getPaddingName() const override { return "ISO7816-4"; }
    int addPadding(ByteArray& in, int inOff) override;
    int padCount(const ByteArray& in) override;
};

}  // namespace encengine
