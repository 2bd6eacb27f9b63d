/*
 * Computes MD5 in pieces: update gathers input into 64-byte blocks and runs compress on each full
 * one, and digest pads the message, reads the four state words out and resets. All three share the
 * running state, the buffer holding a partial block and the byte count. Since the buffer fills
 * before anything else is counted, length % 64 always gives the number of bytes waiting in it.
 */
#include "platform/MD5.h"

#include <bit>
#include <cstring>

namespace platform {

namespace {

// RFC 1321, 3.4: T[i] = floor(2^32 * abs(sin(i + 1))), and the per-step rotations.
constexpr std::uint32_t kT[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

std::uint32_t loadLE32(const std::uint8_t* p) {
    // The last byte is widened first: the others are promoted to int, and shifting a byte of 0x80
    // or more left by 24 would run past the sign bit of int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}

}  // namespace

void MD5::reset() {
    state = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    length = 0;
}

// Runs the 64 steps over one block: each round of 16 steps has its own mixing function and its own
// order of message words, and the block's result is added to the running state.
void MD5::compress(const std::uint8_t* block) {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = loadLE32(block + 4 * i);
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        std::uint32_t f;
        int k;
        switch (round) {
            case 0:
                f = (b & c) | (~b & d);
                k = i;
                break;
            case 1:
                f = (b & d) | (c & ~d);
                // For example, step 16 takes word (80 + 1) & 15 = 1 and step 17 takes word 86 & 15
                // = 6.
                k = (5 * i + 1) & 15;
                break;
            case 2:
                f = b ^ c ^ d;
                k = (3 * i + 5) & 15;
                break;
            default:
                f = c ^ (b | ~d);
                k = (7 * i) & 15;
                break;
        }
        const std::uint32_t rotated = std::rotl(a + f + x[k] + kT[i], kShift[round][i & 3]);
        // The four words move one place along, old d becoming a, while b gains the rotated sum.
        a = d;
        d = c;
        c = b;
        b += rotated;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void MD5::update(const void* data, std::size_t size) {
    const auto* in = static_cast<const std::uint8_t*>(data);
    // Bytes left in the buffer by earlier calls, still waiting for a full block.
    std::size_t used = length % 64;
    length += size;
    if (used != 0) {
        const std::size_t take = size < 64 - used ? size : 64 - used;
        std::memcpy(buffer.data() + used, in, take);
        in += take;
        size -= take;
        used += take;
        // The buffer is still partial, so all the input is taken and nothing is compressed yet.
        if (used < 64) return;
        compress(buffer.data());
    }
    // Whole blocks are compressed straight from the input without being copied.
    for (; size >= 64; in += 64, size -= 64)
        compress(in);
    // The buffer is empty here, so the tail is kept from its start for the next call.
    if (size != 0) std::memcpy(buffer.data(), in, size);
}

MD5::Digest MD5::digest() {
    // RFC 1321, 3.1-3.2: a 1 bit, zeros to 56 mod 64 bytes, then the bit length little-endian.
    const std::uint64_t bits = length * 8;
    std::uint8_t pad[72] = {0x80};
    const std::size_t used = length % 64;
    // For example, 50 bytes waiting take 6 bytes of padding and 8 of length, making 64; 60 waiting
    // take 60 and 8, making 128. At most 64 + 8 = 72 bytes are needed, the size of pad.
    const std::size_t padLength = (used < 56 ? 56 : 120) - used;
    for (int i = 0; i < 8; ++i)
        pad[padLength + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    // update counts the padding in length too, which is why bits was taken first; the last block
    // compressed, the buffer is empty.
    update(pad, padLength + 8);
    Digest out;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            out[4 * i + j] = static_cast<std::uint8_t>(state[i] >> (8 * j));
    }
    // Resetting lets the same object start a new message.
    reset();
    return out;
}

// A fresh object on the stack, so no state is shared between calls.
MD5::Digest MD5::digest(const void* data, std::size_t size) {
    MD5 md5;
    md5.update(data, size);
    return md5.digest();
}

}  // namespace platform
