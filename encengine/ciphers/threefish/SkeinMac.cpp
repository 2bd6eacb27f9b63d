/*
 * Adapts SkeinEngine to the Mac interface. init takes SkeinParameters or a bare KeyParameter,
 * which it wraps as SkeinParameters holding only that key, and every data call goes straight to
 * the engine.
 */
#include "encengine/ciphers/threefish/SkeinMac.h"

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/KeyParameter.h"

namespace encengine {

void SkeinMac::init(const CipherParametersPtr& params) {
    if (!params) throw NullReferenceError("Skein MAC init: parameters are null");
    SkeinParametersPtr skeinParams = std::dynamic_pointer_cast<SkeinParameters>(params);
    if (!skeinParams) {
        const auto key = std::dynamic_pointer_cast<KeyParameter>(params);
        if (!key)
            throw InvalidArgumentError("Invalid parameter passed to Skein MAC init - " +
                                       params->getClassName());
        skeinParams = SkeinParameters::Builder().setKey(key->getKey()).build();
    }
    // Parameters without a key are refused, even when they hold other types.
    if (!skeinParams->getKey()) throw InvalidArgumentError("Skein MAC requires a key parameter.");
    engine.init(skeinParams.get());
}

std::string SkeinMac::getAlgorithmName() const {
    return "Skein-MAC-" + std::to_string(engine.getBlockSize() * 8) + "-" +
           std::to_string(engine.getOutputSize() * 8);
}

}  // namespace encengine
