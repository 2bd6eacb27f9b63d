// What the session object's parts share for its key material: one digest over several arrays in
// a row, and copies that are wiped when released.
#pragma once

#include "encengine/foundation/Digest.h"

namespace encengine::hashing {

template <typename... Arrays>
ByteArray digestOf(Digest& digest, const Arrays&... parts) {
    (digest.update(parts, 0, static_cast<int>(parts.size())), ...);
    ByteArray out(static_cast<std::size_t>(digest.getDigestSize()));
    digest.doFinal(out, 0);
    return out;
}

// A copy of key material (a master hash taken under the lock, a derived key), wiped when
// released.
struct SecretCopy {
    ByteArray bytes;
    ~SecretCopy() { secureWipe(bytes); }
};

}  // namespace encengine::hashing
