#include "encengine/ciphers/engines/BlockCipherChecks.h"

#include "encengine/foundation/Exceptions.h"

namespace encengine {

KeyParameterPtr requireKeyParameterPtr(const CipherParametersPtr& params,
                                       const std::string& engine) {
    if (!params) throw NullReferenceError(engine + " init: params is null");
    auto key = std::dynamic_pointer_cast<KeyParameter>(params);
    if (!key) {
        throw InvalidArgumentError("invalid parameter passed to " + engine + " init - " +
                                   params->getClassName());
    }
    return key;
}

const KeyParameter& requireKeyParameter(const CipherParametersPtr& params,
                                        const std::string& engine) {
    if (!params) throw NullReferenceError(engine + " init: params is null");
    // A plain pointer: the caller's params keep the object alive, and a second owner would only
    // cost two atomic counter updates on every init.
    const auto* key = parametersAs<KeyParameter>(params);
    if (!key) {
        throw InvalidArgumentError("invalid parameter passed to " + engine + " init - " +
                                   params->getClassName());
    }
    return *key;
}

BlockCipherPtr requireCipher(BlockCipherPtr cipher) {
    if (!cipher) throw NullReferenceError("no block cipher given");
    return cipher;
}

}  // namespace encengine
