// H0 and the first two blocks of every lane (RFC 9106, 3.2 steps 1 to 4).
#pragma once

#include "encengine/foundation/Types.h"
#include "encengine/kdfalt/Instance.h"

namespace encengine::argon2 {

class Argon2;

class Initialize final {
public:
    Initialize() = delete;

    static void initialize(Instance& instance, const Argon2& argon2);
    // B[lane][0] = H'(H0 || LE32(0) || LE32(lane), 1024), B[lane][1] likewise with 1.
    static void fillFirstBlocks(Instance& instance, const ByteArray& initialHash);
    // H0 followed by the four appended bytes and four zero bytes for the lane: 72 bytes.
    static ByteArray getInitialHashLong(const ByteArray& initialHash, const ByteArray& appendix);
};

}  // namespace encengine::argon2
