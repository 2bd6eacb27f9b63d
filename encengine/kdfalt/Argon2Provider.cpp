/*
 * Derives Argon2id bytes from the engine's cost triple by configuring a fresh Argon2 and running
 * hashBytes over copies of the password and salt.
 */
#include "encengine/kdfalt/Argon2Provider.h"

#include "encengine/foundation/Exceptions.h"
#include "encengine/kdfalt/Argon2Factory.h"

namespace encengine::argon2 {

ByteArray Argon2Provider::Argon2idHash(const ByteArray* password, const ByteArray* salt,
                                       const Argon2Params* params, int outputLength) {
    if (password == nullptr) throw NullReferenceError("password");
    if (salt == nullptr) throw NullReferenceError("salt");
    if (params == nullptr) throw NullReferenceError("Argon2 parameters");
    Argon2 argon2 = Argon2Factory::create();
    argon2.setType(Argon2Type::Argon2id)
        .setIterations(params->getT())
        .setMemoryInKiB(params->getM())
        .setParallelism(params->getH())
        .setOutputLength(outputLength);
    // Copies are passed because hash wipes the arrays it holds, so the caller's arrays stay
    // intact.
    return argon2.hashBytes(getByteArrayCopy(*password), getByteArrayCopy(*salt));
}

}  // namespace encengine::argon2
