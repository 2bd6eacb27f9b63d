// What the session object's parts share for its secrets: one digest over several arrays in a
// row, and copies that are wiped when released.
#pragma once

#include <optional>
#include <string>

#include "encengine/foundation/Digest.h"

namespace encengine::hashing {

template <typename... Arrays>
ByteArray digestOf(Digest& digest, const Arrays&... parts) {
    (digest.update(parts, 0, static_cast<int>(parts.size())), ...);
    ByteArray out(static_cast<std::size_t>(digest.getDigestSize()));
    digest.doFinal(out, 0);
    return out;
}

// A copy of key material (a master hash taken under the lock, a derived key) or of a plain
// text's bytes, wiped when released.
struct SecretCopy {
    ByteArray bytes;
    ~SecretCopy() { secureWipe(bytes); }
};

// The same for key material that may be absent (a vault entry, an argument taken as optional).
struct OptionalSecretCopy {
    std::optional<ByteArray> bytes;
    ~OptionalSecretCopy() {
        if (bytes) secureWipe(*bytes);
    }
};

// A copy of a secret text (a password, a plain text), wiped when released.
struct SecretText {
    std::u16string text;
    ~SecretText() { secureWipe(text); }
};

}  // namespace encengine::hashing
