// Copies and fills of one block's bytes for the modes, which make several of them for every
// message. The block sizes of this system's engines (8, 16 and 32 bytes) compile to a few
// register moves; any other size takes the library call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace encengine {

inline void copyBlockBytes(std::int8_t* dst, const std::int8_t* src, std::size_t n) noexcept {
    switch (n) {
        case 8:
            std::memcpy(dst, src, 8);
            return;
        case 16:
            std::memcpy(dst, src, 16);
            return;
        case 32:
            std::memcpy(dst, src, 32);
            return;
        default:
            std::memcpy(dst, src, n);
    }
}

inline void zeroBlockBytes(std::int8_t* dst, std::size_t n) noexcept {
    switch (n) {
        case 8:
            std::memset(dst, 0, 8);
            return;
        case 16:
            std::memset(dst, 0, 16);
            return;
        case 32:
            std::memset(dst, 0, 32);
            return;
        default:
            std::memset(dst, 0, n);
    }
}

}  // namespace encengine
