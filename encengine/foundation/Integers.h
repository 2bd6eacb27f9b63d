#pragma once

#include <bit>
#include <cstdint>

namespace encengine {

class Integers final {
public:
    Integers() = delete;
    // Rotations by distance mod 32.
    static constexpr std::int32_t rotateLeft(std::int32_t i, int distance) noexcept {
        return static_cast<std::int32_t>(std::rotl(static_cast<std::uint32_t>(i), distance & 31));
    }
    static constexpr std::int32_t rotateRight(std::int32_t i, int distance) noexcept {
        return static_cast<std::int32_t>(std::rotr(static_cast<std::uint32_t>(i), distance & 31));
    }
    // Integers are stored by value in C++ containers; boxing is the identity.
    static constexpr std::int32_t valueOf(std::int32_t value) noexcept { return value; }
};

}  // namespace encengine
