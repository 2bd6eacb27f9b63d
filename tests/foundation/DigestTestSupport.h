// Helpers of the digest, MAC and generator suites.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "encengine/foundation/Blake2bDigest.h"
#include "encengine/foundation/SHA1Digest.h"
#include "encengine/foundation/SHA224Digest.h"
#include "encengine/foundation/SHA256Digest.h"
#include "encengine/foundation/SHA384Digest.h"
#include "encengine/foundation/SHA3Digest.h"
#include "encengine/foundation/SHA512Digest.h"
#include "tests/common/TestSupport.h"

namespace encengine::test {

// The bytes 00 01 02 ... (n - 1), wrapping at 256.
inline ByteArray sequence(int n) {
    // Each value is cast to std::int8_t, so 200 is stored as 0xC8, and sequence(300) ends in bytes
    // 0 to 43 again.
    ByteArray out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<std::int8_t>(i);
    return out;
}

// The buffer is exactly the digest size. doFinal also resets the digest, so the same object can
// hash the next message.
inline ByteArray finish(Digest& digest) {
    ByteArray out(static_cast<std::size_t>(digest.getDigestSize()));
    digest.doFinal(out, 0);
    return out;
}

// Feeds the whole message in one update call, then finishes.
inline ByteArray digestOf(Digest& digest, const ByteArray& message) {
    digest.update(message, 0, static_cast<int>(message.size()));
    return finish(digest);
}

// A fresh digest by its engine name, e.g. "SHA-256", "SHA3-512", "Keccak-288", "Blake2b".
inline std::unique_ptr<ExtendedDigest> makeDigest(const std::string& name) {
    if (name == "SHA-1") return std::make_unique<SHA1Digest>();
    if (name == "SHA-224") return std::make_unique<SHA224Digest>();
    if (name == "SHA-256") return std::make_unique<SHA256Digest>();
    if (name == "SHA-384") return std::make_unique<SHA384Digest>();
    if (name == "SHA-512") return std::make_unique<SHA512Digest>();
    // "Blake2b" is matched exactly before the prefix tests.
    if (name == "Blake2b") return std::make_unique<Blake2bDigest>();
    // rfind(prefix, 0) == 0 is a prefix test. The rest of the name is parsed as the bit length, so
    // "SHA3-512" builds SHA3Digest(512).
    if (name.rfind("SHA3-", 0) == 0) return std::make_unique<SHA3Digest>(std::stoi(name.substr(5)));
    if (name.rfind("Keccak-", 0) == 0)
        return std::make_unique<KeccakDigest>(std::stoi(name.substr(7)));
    // An unknown name throws std::invalid_argument.
    throw std::invalid_argument("no digest " + name);
}

}  // namespace encengine::test
