// The three Argon2 variants (RFC 9106, 3.1); the ordinal is the type code y of the hash input.
#pragma once

#include <array>
#include <string>

namespace encengine::argon2 {

class Argon2Type {
public:
    enum Value : int { Argon2d = 0, Argon2i = 1, Argon2id = 2 };

    constexpr Argon2Type(Value value) noexcept : value(value) {}  // NOLINT: converts like an enum

    constexpr int ordinal() const noexcept { return value; }
    constexpr operator Value() const noexcept { return value; }  // NOLINT: switch and compare
    // "Argon2d", "Argon2i" or "Argon2id".
    std::string name() const;

    // In ordinal order.
    static constexpr std::array<Argon2Type, 3> values() noexcept {
        return {Argon2d, Argon2i, Argon2id};
    }
    // The constant of exactly that name; any other name raises InvalidArgumentError.
    static Argon2Type valueOf(const std::string& name);

private:
    Value value;
};

}  // namespace encengine::argon2
