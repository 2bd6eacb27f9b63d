/*
 * Maps the three variants to and from their names.
 */
#include "encengine/kdfalt/Argon2Type.h"

#include "encengine/foundation/Exceptions.h"

namespace encengine::argon2 {

std::string Argon2Type::name() const {
    switch (value) {
        case Argon2d:
            return "Argon2d";
        case Argon2i:
            return "Argon2i";
        case Argon2id:
            return "Argon2id";
    }
    // Reached only for a value outside the enumerators; it gives empty text.
    return {};
}

Argon2Type Argon2Type::valueOf(const std::string& name) {
    for (const Argon2Type type : values()) {
        // Exact, case-sensitive match, so "argon2id" is refused.
        if (type.name() == name) return type;
    }
    throw InvalidArgumentError("No enum constant Argon2Type." + name);
}

}  // namespace encengine::argon2
