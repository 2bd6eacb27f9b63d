// The MD5 message digest (RFC 1321), which the platform provides by name. Only the oldest
// encrypted-text format and its key vault use it, for checksums and derived salts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

class MD5 {
public:
    static constexpr std::size_t DIGEST_LENGTH = 16;
    using Digest = std::array<std::uint8_t, DIGEST_LENGTH>;

    MD5() { reset(); }

    void reset();
    void update(const void* data, std::size_t size);
    // The digest of everything since the last reset; resets.
    Digest digest();

    static Digest digest(const void* data, std::size_t size);

private:
    void compress(const std::uint8_t* block);

    std::array<std::uint32_t, 4> state;
    std::array<std::uint8_t, 64> buffer;
    std::uint64_t length;  // bytes so far
};

}  // namespace platform
