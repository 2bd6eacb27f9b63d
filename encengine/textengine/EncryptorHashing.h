// One digest over several arrays in a row, as the session object hashes its key material.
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

}  // namespace encengine::hashing
