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

#include "encengine/foundation/Types.h"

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

    // in[inOff .. inOff + len - 1]; nothing for len <= 0. The whole range is checked first
    // (IndexError), so a failure takes nothing in. Returns the bytes taken in.
    template <typename Compress>
    std::uint64_t absorb(const ByteArray& in, int inOff, int len, Compress&& compress) {
        if (len <= 0) return 0;
        checkRange(in, inOff, len);
        absorb(reinterpret_cast<const std::uint8_t*>(in.data()) + inOff,
               static_cast<std::size_t>(len), compress);
        return static_cast<std::uint64_t>(len);
    }

    template <typename Compress>
    void absorb(std::uint8_t in, Compress&& compress) {
        block[pos++] = in;
        if (pos == BlockBytes) {
            compress(block.data(), std::size_t{1});
            pos = 0;
        }
    }

    // FIPS 180-4 padding: the byte 0x80, zeros, and the big-endian bit length (its last
    // lengthBytes bytes of the block), over one or two final blocks.
    template <typename Compress>
    void finish(const std::uint8_t* length, std::size_t lengthBytes, Compress&& compress) {
        const std::size_t lengthOffset = BlockBytes - lengthBytes;
        block[pos++] = 0x80;
        if (pos > lengthOffset) {
            std::fill(block.begin() + static_cast<std::ptrdiff_t>(pos), block.end(), 0);
            compress(block.data(), std::size_t{1});
            pos = 0;
        }
        std::fill(block.begin() + static_cast<std::ptrdiff_t>(pos),
                  block.begin() + static_cast<std::ptrdiff_t>(lengthOffset), 0);
        std::memcpy(block.data() + lengthOffset, length, lengthBytes);
        compress(block.data(), std::size_t{1});
        pos = 0;
    }

    void clear() noexcept {
        block.fill(0);
        pos = 0;
    }
};

}  // namespace encengine
