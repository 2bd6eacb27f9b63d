// Argon2id with the engine's cost triple, as the text engine derives its keys.
#pragma once

#include "encengine/foundation/Argon2Params.h"
#include "encengine/foundation/Types.h"

namespace encengine::argon2 {

class Argon2Provider final {
public:
    Argon2Provider() = delete;

    // Argon2id, version 0x13, with t passes, m KiB and h lanes from params and outputLength
    // bytes; works on copies, so the caller's arrays are not wiped. A null argument raises
    // NullReferenceError.
    static ByteArray Argon2idHash(const ByteArray* password, const ByteArray* salt,
                                  const Argon2Params* params, int outputLength);
    static ByteArray Argon2idHash(const ByteArray& password, const ByteArray& salt,
                                  const Argon2Params& params, int outputLength) {
        return Argon2idHash(&password, &salt, &params, outputLength);
    }

private:
    static ByteArrayPtr getByteArrayCopy(const ByteArray& bytes) {
        return std::make_shared<ByteArray>(bytes);
    }
};

}  // namespace encengine::argon2
