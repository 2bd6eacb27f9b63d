#pragma once

#include "encengine/kdfalt/Argon2.h"

namespace encengine::argon2 {

class Argon2Factory final {
public:
    Argon2Factory() = delete;
    // A new Argon2 with the default settings.
    static Argon2 create() { return Argon2(); }
};

}  // namespace encengine::argon2
