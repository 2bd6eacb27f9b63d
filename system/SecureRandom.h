// The system's cryptographically secure random bytes (getrandom(2)).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class SecureRandom {
public:
    SecureRandom() = default;
    virtual ~SecureRandom() = default;

    // Fills `size` bytes at `out`. Blocks only until the kernel's pool is first initialised;
    // std::system_error when the kernel refuses.
    virtual void nextBytes(void* out, std::size_t size);

    void nextBytes(std::vector<std::int8_t>& bytes) { nextBytes(bytes.data(), bytes.size()); }

    // A uniformly distributed 32-bit value.
    std::int32_t nextInt();

    // A uniformly distributed value in [0, bound); std::invalid_argument unless bound is
    // positive.
    std::int32_t nextInt(std::int32_t bound);

    // Additional seed material. The system source cannot be seeded from outside, so the
    // material is accepted and the bytes still come from the kernel alone.
    virtual void setSeed(const std::vector<std::int8_t>& seed) { (void)seed; }

    // `size` fresh bytes from the system source, for seeding other generators.
    std::vector<std::int8_t> generateSeed(std::size_t size);
};

}  // namespace platform
