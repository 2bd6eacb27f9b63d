// The hash functions of Argon2 (RFC 9106): H0, the variable-length H', and the BlaMka
// permutation P that the compression G applies to the rows and columns of a block.
#pragma once

#include <bit>

#include "encengine/foundation/Types.h"
#include "encengine/kdfalt/Block.h"

namespace encengine::argon2 {

class Functions final {
public:
    Functions() = delete;

    // H0 (RFC 9106, 3.2): BLAKE2b-512 over the arguments in order; secret and additional are
    // left out when absent (their lengths, 0, are still absorbed).
    static ByteArray initialHash(const ByteArray& lanes, const ByteArray& outputLength,
                                 const ByteArray& memory, const ByteArray& iterations,
                                 const ByteArray& version, const ByteArray& type,
                                 const ByteArray& passwordLength, const ByteArray& password,
                                 const ByteArray& saltLength, const ByteArray& salt,
                                 const ByteArray& secretLength, const ByteArray* secret,
                                 const ByteArray& additionalLength, const ByteArray* additional);

    // H'(input) with outputLength bytes (RFC 9106, 3.3); 0 gives an empty array and a negative
    // length raises NegativeArraySizeError.
    static ByteArray blake2bLong(const ByteArray& input, int outputLength);
    // BLAKE2b with an outputLength-byte digest over prefix (when given) and then input.
    static ByteArray blake2b(const ByteArray& input, const ByteArray* prefix, int outputLength);

    // P on the 16 words of the block at the given indexes (RFC 9106, 3.6).
    [[gnu::always_inline]] static inline void roundFunction(Block& block, int v0, int v1, int v2,
                                                            int v3, int v4, int v5, int v6, int v7,
                                                            int v8, int v9, int v10, int v11,
                                                            int v12, int v13, int v14, int v15) {
        F(block, v0, v4, v8, v12);
        F(block, v1, v5, v9, v13);
        F(block, v2, v6, v10, v14);
        F(block, v3, v7, v11, v15);
        F(block, v0, v5, v10, v15);
        F(block, v1, v6, v11, v12);
        F(block, v2, v7, v8, v13);
        F(block, v3, v4, v9, v14);
    }

    // GB: BLAKE2b's G with the BlaMka multiplications and no message words.
    [[gnu::always_inline]] static inline void F(Block& block, int a, int b, int c, int d) {
        fBlaMka(block, a, b);
        rotr64(block, d, a, 32);
        fBlaMka(block, c, d);
        rotr64(block, b, c, 24);
        fBlaMka(block, a, b);
        rotr64(block, d, a, 16);
        fBlaMka(block, c, d);
        rotr64(block, b, c, 63);
    }

    // v[x] = v[x] + v[y] + 2 * lo(v[x]) * lo(v[y]), lo the low 32 bits, modulo 2^64.
    [[gnu::always_inline]] static inline void fBlaMka(Block& block, int x, int y) {
        std::uint64_t& vx = block.v[static_cast<std::size_t>(x)];
        const std::uint64_t vy = block.v[static_cast<std::size_t>(y)];
        const std::uint64_t product = (vx & 0xFFFFFFFFU) * (vy & 0xFFFFFFFFU);
        vx = vx + vy + 2 * product;
    }

    // v[v] = (v[v] ^ v[w]) rotated right by c.
    [[gnu::always_inline]] static inline void rotr64(Block& block, int v, int w, int c) {
        std::uint64_t& vv = block.v[static_cast<std::size_t>(v)];
        vv = std::rotr(vv ^ block.v[static_cast<std::size_t>(w)], c);
    }
};

}  // namespace encengine::argon2
