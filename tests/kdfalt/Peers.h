// The peer libraries as black boxes, behind plain signatures: <argon2.h> defines macros with
// the names of our own Argon2 constants, so it stays inside Peers.cpp.
#pragma once

#include <optional>

#include "encengine/foundation/Types.h"

namespace encengine::test {

struct Argon2Call {
    int type = 2;  // 0 d, 1 i, 2 id
    int version = 0x13;
    int iterations = 3;
    int memoryKiB = 32;
    int lanes = 4;
    ByteArray password;
    ByteArray salt;
    std::optional<ByteArray> secret;
    std::optional<ByteArray> additional;
    int outputLength = 32;
};

// argon2_ctx with as many threads as lanes; fails the test on an error code.
ByteArray libargon2(const Argon2Call& call);

// libscrypt_scrypt; fails the test on an error.
ByteArray libscrypt(const ByteArray& password, const ByteArray& salt, std::uint64_t N,
                    std::uint32_t r, std::uint32_t p, std::size_t dkLen);

}  // namespace encengine::test
