// scrypt (RFC 7914) on bytes, with a Salsa20/8 core of its own: B, the table V and the
// two-block scratch XY stay byte arrays and every word is read and written little-endian.
// Unlike SCrypt it accepts only powers of two for N and leaves its working memory as it is.
#pragma once

#include <bit>

#include "encengine/foundation/Types.h"

namespace encengine {

class SCryptX final {
public:
    SCryptX() = delete;

    // Checks the parameters, then scrypt. dkLen 0 gives an empty key.
    static ByteArray scryptJ(const ByteArray& passwd, const ByteArray& salt, int N, int r, int p,
                             int dkLen);

    // scryptROMix (RFC 7914, 5) of the 128 * r bytes of B at Bi, in place; V holds N blocks
    // of 128 * r bytes, XY two.
    static void smix(ByteArray& B, int Bi, int r, int N, ByteArray& V, ByteArray& XY);
    // scryptBlockMix (RFC 7914, 4) of the 128 * r bytes of BY at Bi, using the 128 * r bytes
    // at Yi as the output area.
    static void blockmix_salsa8(ByteArray& BY, int Bi, int Yi, int r);
    static constexpr std::int32_t R(std::int32_t a, int b) noexcept {
        return static_cast<std::int32_t>(std::rotl(static_cast<std::uint32_t>(a), b & 31));
    }
    // The Salsa20/8 core (RFC 7914, 3) of a 64-byte array, in place.
    static void salsa20_8(ByteArray& B);
    // D[Di + i] ^= S[Si + i] for i < len.
    static void blockxor(const ByteArray& S, int Si, ByteArray& D, int Di, int len);
    // The little-endian word at the start of the last 64-byte sub-block of the block at Bi.
    static std::int32_t integerify(const ByteArray& B, int Bi, int r);
    static ByteArray SingleIterationPBKDF2(const ByteArray& P, const ByteArray& S, int dkLen);
};

}  // namespace encengine
