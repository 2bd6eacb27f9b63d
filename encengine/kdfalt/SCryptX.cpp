#include "encengine/kdfalt/SCryptX.h"

#include <cstring>
#include <utility>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Pack.h"
#include "encengine/kdfalt/SCrypt.h"
#include "encengine/kdfalt/WorkingMemory.h"

namespace encengine {

namespace {

constexpr std::size_t SUB_BLOCK = 64;

// One quarter round of Salsa20 on (y0, y1, y2, y3).
[[gnu::always_inline]] inline void quarter(std::uint32_t& y0, std::uint32_t& y1, std::uint32_t& y2,
                                           std::uint32_t& y3) noexcept {
    y1 ^= std::rotl(y0 + y3, 7);
    y2 ^= std::rotl(y1 + y0, 9);
    y3 ^= std::rotl(y2 + y1, 13);
    y0 ^= std::rotl(y3 + y2, 18);
}

// The Salsa20/8 core of in XOR mix (both 64 bytes), written to out: four double rounds on the
// words, then the input words added back. out may be in or mix.
[[gnu::always_inline]] inline void salsa8(const std::int8_t* in, const std::int8_t* mix,
                                          std::int8_t* out) noexcept {
    std::uint32_t w[16];
    for (int i = 0; i < 16; ++i)
        w[i] = Pack::loadLE32(in + 4 * i) ^ Pack::loadLE32(mix + 4 * i);
    std::uint32_t x0 = w[0], x1 = w[1], x2 = w[2], x3 = w[3], x4 = w[4], x5 = w[5], x6 = w[6],
                  x7 = w[7];
    std::uint32_t x8 = w[8], x9 = w[9], x10 = w[10], x11 = w[11], x12 = w[12], x13 = w[13],
                  x14 = w[14], x15 = w[15];
    for (int doubleRound = 0; doubleRound < 4; ++doubleRound) {
        quarter(x0, x4, x8, x12);  // columns
        quarter(x5, x9, x13, x1);
        quarter(x10, x14, x2, x6);
        quarter(x15, x3, x7, x11);
        quarter(x0, x1, x2, x3);  // rows
        quarter(x5, x6, x7, x4);
        quarter(x10, x11, x8, x9);
        quarter(x15, x12, x13, x14);
    }
    const std::uint32_t x[16] = {x0, x1, x2,  x3,  x4,  x5,  x6,  x7,
                                 x8, x9, x10, x11, x12, x13, x14, x15};
    for (int i = 0; i < 16; ++i)
        Pack::storeLE32(x[i] + w[i], out + 4 * i);
}

inline void xorBytes(const std::int8_t* s, std::int8_t* d, std::size_t len) noexcept {
    for (std::size_t i = 0; i < len; ++i)
        d[i] = static_cast<std::int8_t>(d[i] ^ s[i]);
}

// scryptBlockMix of the 2r sub-blocks at in (XOR the block at with, when given) into out.
// Interleaved, output i goes straight to its final place (even ones first, odd ones after);
// otherwise outputs follow each other in order and the caller interleaves them. Sub-block i is
// read before output i is written.
template <bool interleaved, bool withXor>
inline void blockmix(const std::int8_t* in, const std::int8_t* with, std::int8_t* out,
                     std::size_t r) noexcept {
    alignas(64) std::int8_t X[SUB_BLOCK];
    const std::size_t last = (2 * r - 1) * SUB_BLOCK;
    std::memcpy(X, in + last, SUB_BLOCK);
    if constexpr (withXor) xorBytes(with + last, X, SUB_BLOCK);
    for (std::size_t i = 0; i < 2 * r; ++i) {
        const std::size_t place =
            interleaved ? (i & 1 ? r * SUB_BLOCK : 0) + (i / 2) * SUB_BLOCK : i * SUB_BLOCK;
        std::int8_t* target = out + place;
        if constexpr (withXor) {
            alignas(64) std::int8_t sub[SUB_BLOCK];
            std::memcpy(sub, in + i * SUB_BLOCK, SUB_BLOCK);
            xorBytes(with + i * SUB_BLOCK, sub, SUB_BLOCK);
            salsa8(X, sub, target);
        } else {
            salsa8(X, in + i * SUB_BLOCK, target);
        }
        std::memcpy(X, target, SUB_BLOCK);
    }
}

std::int32_t integerifyAt(const std::int8_t* block, std::size_t r) noexcept {
    return static_cast<std::int32_t>(Pack::loadLE32(block + (2 * r - 1) * SUB_BLOCK));
}

// scryptROMix of the 128 * r bytes at block; the two halves of XY take turns as X and Y, so
// nothing is copied back after a mix.
void romix(std::int8_t* block, std::size_t r, int N, std::int8_t* V, std::int8_t* XY) noexcept {
    const std::size_t blockBytes = 128 * r;
    std::int8_t* X = XY;
    std::int8_t* Y = XY + blockBytes;
    std::memcpy(X, block, blockBytes);
    for (int i = 0; i < N; ++i) {
        std::memcpy(V + static_cast<std::size_t>(i) * blockBytes, X, blockBytes);
        blockmix<true, false>(X, nullptr, Y, r);
        std::swap(X, Y);
    }
    // X XOR V[j] is formed on the way into the mix rather than stored first.
    for (int i = 0; i < N; ++i) {
        const auto j = static_cast<std::size_t>(integerifyAt(X, r) & (N - 1));
        blockmix<true, true>(X, V + j * blockBytes, Y, r);
        std::swap(X, Y);
    }
    std::memcpy(block, X, blockBytes);
}

}  // namespace

ByteArray SCryptX::scryptJ(const ByteArray& passwd, const ByteArray& salt, int N, int r, int p,
                           int dkLen) {
    if (N < 2 || (N & (N - 1)) != 0)
        throw InvalidArgumentError("N must be a power of 2 greater than 1");
    // 16777215 = 2147483647 / 128: V (128 * r * N bytes) and B (128 * r * p) stay below 2^31.
    if (r == 0) throw ArithmeticError("/ by zero");
    if (N > 16777215 / r) throw InvalidArgumentError("Parameter N is too large");
    if (p == 0) throw ArithmeticError("/ by zero");
    if (r > 16777215 / p) throw InvalidArgumentError("Parameter r is too large");
    checkArrayLength(dkLen);
    SCrypt::checkPbkdf2Length(dkLen);
    SCrypt::checkPbkdf2Length(static_cast<std::int64_t>(p) * 128 * r);

    const auto blockBytes = 128 * static_cast<std::size_t>(r);
    // V, then XY (two blocks); in 64 bits, since XY alone can pass 2^31 bytes.
    const std::uint64_t total =
        static_cast<std::uint64_t>(blockBytes) * (static_cast<std::uint64_t>(N) + 2);
    WorkingMemory work(total, 1, false);
    if (!work) {
        throw InvalidArgumentError("scrypt working memory of " + std::to_string(total) +
                                   " bytes cannot be allocated");
    }
    std::int8_t* V = work.as<std::int8_t>();
    std::int8_t* XY = V + static_cast<std::size_t>(N) * blockBytes;

    ByteArray B = SingleIterationPBKDF2(passwd, salt, p * 128 * r);
    for (int i = 0; i < p; ++i)
        romix(B.data() + static_cast<std::size_t>(i) * blockBytes, static_cast<std::size_t>(r), N,
              V, XY);
    return SingleIterationPBKDF2(passwd, B, dkLen);
}

void SCryptX::smix(ByteArray& B, int Bi, int r, int N, ByteArray& V, ByteArray& XY) {
    if (r < 1) throw InvalidArgumentError("Block size r must be >= 1.");
    checkArrayLength(N);
    const std::int64_t blockBytes = 128 * static_cast<std::int64_t>(r);
    checkRange(B, Bi, blockBytes);
    checkRange(V, 0, blockBytes * N);
    checkRange(XY, 0, 2 * blockBytes);
    romix(B.data() + Bi, static_cast<std::size_t>(r), N, V.data(), XY.data());
}

void SCryptX::blockmix_salsa8(ByteArray& BY, int Bi, int Yi, int r) {
    if (r < 1) throw InvalidArgumentError("Block size r must be >= 1.");
    const std::int64_t blockBytes = 128 * static_cast<std::int64_t>(r);
    checkRange(BY, Bi, blockBytes);
    checkRange(BY, Yi, blockBytes);
    std::int8_t* b = BY.data() + Bi;
    std::int8_t* y = BY.data() + Yi;
    blockmix<false, false>(b, nullptr, y, static_cast<std::size_t>(r));
    for (std::size_t i = 0; i < static_cast<std::size_t>(r); ++i) {
        std::memmove(b + i * SUB_BLOCK, y + 2 * i * SUB_BLOCK, SUB_BLOCK);
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(r); ++i) {
        std::memmove(b + (static_cast<std::size_t>(r) + i) * SUB_BLOCK, y + (2 * i + 1) * SUB_BLOCK,
                     SUB_BLOCK);
    }
}

void SCryptX::salsa20_8(ByteArray& B) {
    checkRange(B, 0, static_cast<std::int64_t>(SUB_BLOCK));
    static constexpr std::int8_t zeros[SUB_BLOCK] = {};
    salsa8(B.data(), zeros, B.data());
}

void SCryptX::blockxor(const ByteArray& S, int Si, ByteArray& D, int Di, int len) {
    checkRange(S, Si, len);
    checkRange(D, Di, len);
    // Front to back, as overlapping ranges of one array would see it byte by byte.
    for (int i = 0; i < len; ++i) {
        D[static_cast<std::size_t>(Di + i)] = static_cast<std::int8_t>(
            D[static_cast<std::size_t>(Di + i)] ^ S[static_cast<std::size_t>(Si + i)]);
    }
}

std::int32_t SCryptX::integerify(const ByteArray& B, int Bi, int r) {
    if (r < 1) throw InvalidArgumentError("Block size r must be >= 1.");
    checkRange(B, static_cast<std::int64_t>(Bi) + (2 * static_cast<std::int64_t>(r) - 1) * 64, 4);
    return integerifyAt(B.data() + Bi, static_cast<std::size_t>(r));
}

ByteArray SCryptX::SingleIterationPBKDF2(const ByteArray& P, const ByteArray& S, int dkLen) {
    return SCrypt::SingleIterationPBKDF2(P, S, dkLen);
}

}  // namespace encengine
