#pragma once

#include "encengine/foundation/KeyParameter.h"

namespace encengine {

// A key (kept as given) and a tweak (copied; a null tweak stays null).
class TweakableBlockCipherParameters final : public CipherParameters {
public:
    TweakableBlockCipherParameters(KeyParameterPtr key, const ByteArrayPtr& tweak)
        : tweak(tweak ? std::make_shared<ByteArray>(*tweak) : nullptr), key(std::move(key)) {}
    TweakableBlockCipherParameters(KeyParameterPtr key, const ByteArray& tweak)
        : tweak(std::make_shared<ByteArray>(tweak)), key(std::move(key)) {}

    const KeyParameterPtr& getKey() const noexcept { return key; }
    const ByteArrayPtr& getTweak() const noexcept { return tweak; }
    std::string getClassName() const override { return "TweakableBlockCipherParameters"; }

private:
    const ByteArrayPtr tweak;
    const KeyParameterPtr key;
};

}  // namespace encengine
