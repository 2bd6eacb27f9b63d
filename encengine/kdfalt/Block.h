// One Argon2 memory block: 1024 bytes as 128 64-bit words; its byte form is the words in
// order, each little-endian. A plain aggregate, so that large arrays of blocks can live in
// raw working memory.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "encengine/foundation/Types.h"
#include "encengine/kdfalt/Constants.h"

namespace encengine::argon2 {

struct Block {
    std::array<std::uint64_t, Constants::ARGON2_QWORDS_IN_BLOCK> v{};

    // From the first 1024 bytes of input (IndexError when there are fewer).
    void fromBytes(const ByteArray& input);
    ByteArray toBytes() const;
    void copyBlock(const Block& other) noexcept { v = other.v; }
    // this = a ^ b, and this = a ^ b ^ c. (`xor` itself is an operator token in C++.)
    void xorBlocks(const Block& a, const Block& b) noexcept {
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = a.v[i] ^ b.v[i];
    }
    void xorBlocks(const Block& a, const Block& b, const Block& c) noexcept {
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = a.v[i] ^ b.v[i] ^ c.v[i];
    }
    void xorWith(const Block& other) noexcept {
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] ^= other.v[i];
    }
    void clear() noexcept { secureWipe(v.data(), sizeof v); }
    // Lower-case hexadecimal of the byte form.
    std::string toString() const;
};

}  // namespace encengine::argon2
