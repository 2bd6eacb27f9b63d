// The MD5 message digest (RFC 1321), which the platform provides by name. Only the oldest
// encrypted-text format and its key vault use it, for checksums and derived salts. The digest
// itself is Nettle's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

struct md5_ctx;

namespace platform {

class MD5 {
public:
    static constexpr std::size_t DIGEST_LENGTH = 16;
    using Digest = std::array<std::uint8_t, DIGEST_LENGTH>;

    MD5();
    ~MD5();
    MD5(const MD5&) = delete;
    MD5& operator=(const MD5&) = delete;

    void reset();
    void update(const void* data, std::size_t size);
    // The digest of everything since the last reset; resets.
    Digest digest();

    static Digest digest(const void* data, std::size_t size);

private:
    std::unique_ptr<md5_ctx> state;
};

}  // namespace platform
