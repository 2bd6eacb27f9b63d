#pragma once

#include "encengine/foundation/KeyParameter.h"

namespace encengine {

// Key, MAC size in bits, nonce and associated text for an AEAD mode. All four are kept as given,
// without copies: the arrays are shared with the caller.
class AEADParameters final : public CipherParameters {
public:
    AEADParameters(KeyParameterPtr key, int macSize, ByteArrayPtr nonce)
        : AEADParameters(std::move(key), macSize, std::move(nonce), nullptr) {}
    AEADParameters(KeyParameterPtr key, int macSize, ByteArrayPtr nonce,
                   ByteArrayPtr associatedText)
        : associatedText(std::move(associatedText)),
          nonce(std::move(nonce)),
          key(std::move(key)),
          macSize(macSize) {}

    const KeyParameterPtr& getKey() const noexcept { return key; }
    int getMacSize() const noexcept { return macSize; }
    // Null when built without associated text.
    const ByteArrayPtr& getAssociatedText() const noexcept { return associatedText; }
    const ByteArrayPtr& getNonce() const noexcept { return nonce; }
    std::string getClassName() const override { return "AEADParameters"; }

private:
    ByteArrayPtr associatedText;
    ByteArrayPtr nonce;
    KeyParameterPtr key;
    int macSize;
};

}  // namespace encengine
