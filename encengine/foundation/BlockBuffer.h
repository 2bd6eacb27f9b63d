// The partial block of a Merkle-Damgard digest (the SHA-1/SHA-2 family).
//
// Message bytes are collected into a block of BlockBytes; whole blocks are handed to the
// compression function straight from the caller's bytes, so only a partial first and last
// block is ever copied. The buffer belongs to the digest object: nothing is allocated per block.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace encengine {

template <std::size_t BlockBytes>
struct BlockBuffer {
    std::array<std::uint8_t, BlockBytes> block{};
    // Bytes collected in block, 0 to BlockBytes - 1 between calls.
    std::size_t pos = 0;

    // compress(const uint8_t* blocks, size_t count) compresses count consecutive whole blocks.
    template <typename Compress>
    void absorb(const std::uint8_t* in, std::size_t len, Compress&& compress) {
        if (pos != 0) {
            const std::size_t take = std::min(BlockBytes - pos, len);
            std::memcpy(block.data() + pos, in, take);
            pos += take;
            in += take;
            len -= take;
            if (pos < BlockBytes) return;
            compress(block.data(), std::size_t{1});
            pos = 0;
        }
        if (len >= BlockBytes) {
            const std::size_t count = len / BlockBytes;
            compress(in, count);
            in += count * BlockBytes;
            len -= count * BlockBytes;
        }
        if (len != 0) {
            std::memcpy(block.data(), in, len);
            pos = len;
        }
    }

    template <typename Compress>
    void absorb(std::uint8_t in, Compress&& compress) {
        block[pos++] = in;
        if (pos == BlockBytes) {
            compress(block.data(), std::size_t{1});
            pos = 0;
        }
    }

    // Appends the padding byte 0x80 and zeros up to lengthOffset, compressing a block first when
    // the length field no longer fits; the caller then writes the length and compresses.
    template <typename Compress>
    void pad(std::size_t lengthOffset, Compress&& compress) {
        block[pos++] = 0x80;
        if (pos > lengthOffset) {
            std::fill(block.begin() + static_cast<std::ptrdiff_t>(pos), block.end(), 0);
            compress(block.data(), std::size_t{1});
            pos = 0;
        }
        std::fill(block.begin() + static_cast<std::ptrdiff_t>(pos),
                  block.begin() + static_cast<std::ptrdiff_t>(lengthOffset), 0);
        pos = lengthOffset;
    }

    void clear() noexcept {
        block.fill(0);
        pos = 0;
    }
};

}  // namespace encengine
