// PKCS #7 (RFC 5652, 6.3): every pad byte holds the pad length.
#pragma once

#include "encengine/foundation/BlockCipherPadding.h"

namespace encengine {

class PKCS7Padding final : public BlockCipherPadding {
public:
    void init(const SecureRandomPtr& /*random*/) override {}
    std::string getPaddingName() const override { return "PKCS7"; }
    int addPadding(ByteArray& in, int inOff) override;
    int padCount(const ByteArray& in) override;
};

}  // namespace encengine
