// The checks before an Argon2 computation, in a fixed order; the first failing one raises
// Argon2InvalidParameterException with its message from Constants::Messages.
#pragma once

namespace encengine::argon2 {

class Argon2;

class Validation final {
public:
    Validation() = delete;

    // Lanes 1 to 16777216, memory at least 2 x lanes KiB, at least one pass; password and
    // salt present (NullReferenceError otherwise), of any length; an output of at least one byte.
    static void validateInput(const Argon2& argon2);
};

}  // namespace encengine::argon2
