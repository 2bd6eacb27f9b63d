// The tag (RFC 9106, 3.2 steps 7 and 8): the last blocks of all lanes XORed together, then H'.
#pragma once

#include "encengine/kdfalt/Instance.h"

namespace encengine::argon2 {

class Argon2;

class Finalize final {
public:
    Finalize() = delete;

    // Sets argon2's output; with clearMemory, then wipes the memory and the inputs.
    static void finalize(Instance& instance, Argon2& argon2);
};

}  // namespace encengine::argon2
