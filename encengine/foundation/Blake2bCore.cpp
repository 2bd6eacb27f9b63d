#include "encengine/foundation/Blake2bCore.h"

#include <bit>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "encengine/foundation/CpuFeatures.h"
#include "encengine/foundation/Pack.h"
#include "encengine/foundation/Types.h"

namespace encengine {

namespace {

// RFC 7693, 3.1: the mixing function G.
[[gnu::always_inline]] inline void G(std::uint64_t& a, std::uint64_t& b, std::uint64_t& c,
                                     std::uint64_t& d, std::uint64_t x, std::uint64_t y) {
    a = a + b + x;
    d = std::rotr(d ^ a, 32);
    c = c + d;
    b = std::rotr(b ^ c, 24);
    a = a + b + y;
    d = std::rotr(d ^ a, 16);
    c = c + d;
    b = std::rotr(b ^ c, 63);
}

// RFC 7693, 3.2: F. Every loop is unrolled, so the working vector stays in registers and the
// schedule's message indices are constants.
[[gnu::always_inline]] inline void compressBody(std::uint64_t* h, const std::uint8_t* block,
                                                const std::uint64_t* t, const std::uint64_t* f) {
    std::uint64_t m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = Pack::loadLE64(block + 8 * i);
    std::uint64_t v[16];
    for (int i = 0; i < 8; ++i) {
        v[i] = h[i];
        v[i + 8] = Blake2bCore::IV[static_cast<std::size_t>(i)];
    }
    v[12] ^= t[0];
    v[13] ^= t[1];
    v[14] ^= f[0];
    v[15] ^= f[1];
#pragma GCC unroll 12
    for (int r = 0; r < Blake2bCore::ROUNDS; ++r) {
        const auto& s = Blake2bCore::SIGMA[static_cast<std::size_t>(r)];
        G(v[0], v[4], v[8], v[12], m[s[0]], m[s[1]]);
        G(v[1], v[5], v[9], v[13], m[s[2]], m[s[3]]);
        G(v[2], v[6], v[10], v[14], m[s[4]], m[s[5]]);
        G(v[3], v[7], v[11], v[15], m[s[6]], m[s[7]]);
        G(v[0], v[5], v[10], v[15], m[s[8]], m[s[9]]);
        G(v[1], v[6], v[11], v[12], m[s[10]], m[s[11]]);
        G(v[2], v[7], v[8], v[13], m[s[12]], m[s[13]]);
        G(v[3], v[4], v[9], v[14], m[s[14]], m[s[15]]);
    }
    for (int i = 0; i < 8; ++i)
        h[i] ^= v[i] ^ v[i + 8];
}

void compressPortable(std::uint64_t* h, std::uint64_t* t, const std::uint64_t* f,
                      const std::uint8_t* in, std::size_t blocks, bool count) {
    for (; blocks != 0; --blocks, in += Blake2bCore::BLOCK_BYTES) {
        if (count && (t[0] += Blake2bCore::BLOCK_BYTES) < Blake2bCore::BLOCK_BYTES) ++t[1];
        compressBody(h, in, t, f);
    }
}

#if defined(__x86_64__)
[[gnu::target("bmi,bmi2")]] void compressBmi2(std::uint64_t* h, std::uint64_t* t,
                                              const std::uint64_t* f, const std::uint8_t* in,
                                              std::size_t blocks, bool count) {
    for (; blocks != 0; --blocks, in += Blake2bCore::BLOCK_BYTES) {
        if (count && (t[0] += Blake2bCore::BLOCK_BYTES) < Blake2bCore::BLOCK_BYTES) ++t[1];
        compressBody(h, in, t, f);
    }
}

// F with the working vector as four rows of four words in 256-bit registers: v0-3, v4-7, v8-11
// and v12-15. G on the four columns is G on the rows lane by lane. For the diagonals the row
// of b stays where it is and the rows of a, c and d turn by one, three and two lanes, so lane j
// holds diagonal j - 1; turning b instead would put a lane permute on the longest dependency
// chain (b is the last word G writes), whereas a, c and d are finished early enough for their
// permutes to hide behind it.
using Row = std::uint64_t __attribute__((vector_size(32)));
using RowBytes = std::uint8_t __attribute__((vector_size(32)));

#define ENCENGINE_BLAKE2B_AVX2 [[gnu::target("avx2"), gnu::always_inline]] inline

// Rotations by whole bytes as byte shuffles (one instruction where a lane rotate is missing).
// __builtin_shufflevector takes constant indices in both GCC (12 and later) and clang.
template <int Bytes, std::size_t... I>
ENCENGINE_BLAKE2B_AVX2 Row rotateBytes(Row x, std::index_sequence<I...>) {
    const auto bytes = reinterpret_cast<RowBytes>(x);
    return reinterpret_cast<Row>(
        __builtin_shufflevector(bytes, bytes, (I / 8 * 8 + (I % 8 + Bytes) % 8)...));
}

template <int Bytes>
ENCENGINE_BLAKE2B_AVX2 Row rotateBytes(Row x) {
    return rotateBytes<Bytes>(x, std::make_index_sequence<32>());
}

// AVX2: the rotations by 32, 24 and 16 are shuffles; by 63 it is x + x with the top bit put back.
struct ShuffleRotate {
    template <int N>
    ENCENGINE_BLAKE2B_AVX2 static Row rotr(Row x) {
        if constexpr (N % 8 == 0) {
            return rotateBytes<N / 8>(x);
        } else {
            static_assert(N == 63);
            return (x + x) | (x >> 63);
        }
    }
};

// Written as a plain rotate, which becomes one vprorq where AVX-512VL is enabled.
struct LaneRotate {
    template <int N>
    ENCENGINE_BLAKE2B_AVX2 static Row rotr(Row x) {
        return (x >> N) | (x << (64 - N));
    }
};

// Message words i0 ... i3 of the block in lanes 0 ... 3: four broadcast loads and three
// blends, none of them on the shuffle port the rotations and lane permutes need.
ENCENGINE_BLAKE2B_AVX2 __m256i broadcastWord(const std::uint8_t* block, int i) {
    return _mm256_set1_epi64x(static_cast<long long>(Pack::loadLE64(block + 8 * i)));
}

template <int I0, int I1, int I2, int I3>
ENCENGINE_BLAKE2B_AVX2 Row gather(const std::uint8_t* block) {
    const __m256i low =
        _mm256_blend_epi32(broadcastWord(block, I0), broadcastWord(block, I1), 0x0C);
    const __m256i high =
        _mm256_blend_epi32(broadcastWord(block, I2), broadcastWord(block, I3), 0xC0);
    return reinterpret_cast<Row>(_mm256_blend_epi32(low, high, 0xF0));
}

// Half of G in every lane: a = a + b + m, then d and b rotated by R1 and R2. The message word
// is added to a first, so that only the addition of b waits for b.
template <class Rotate, int R1, int R2>
ENCENGINE_BLAKE2B_AVX2 void halfG(Row& a, Row& b, Row& c, Row& d, Row m) {
    a = (a + m) + b;
    d = Rotate::template rotr<R1>(d ^ a);
    c = c + d;
    b = Rotate::template rotr<R2>(b ^ c);
}

// The four message vectors of round R: step 0 and 1 for the columns, 2 and 3 for the diagonals
// (lane j: the diagonal of v[(j + 3) % 4], whose words are s[8 + 2 * ((j + 3) % 4)] and the next).
template <std::size_t R, int Step>
ENCENGINE_BLAKE2B_AVX2 Row messageOf(const std::uint8_t* block) {
    constexpr auto& s = Blake2bCore::SIGMA[R];
    if constexpr (Step == 0) return gather<s[0], s[2], s[4], s[6]>(block);
    if constexpr (Step == 1) return gather<s[1], s[3], s[5], s[7]>(block);
    if constexpr (Step == 2) return gather<s[14], s[8], s[10], s[12]>(block);
    if constexpr (Step == 3) return gather<s[15], s[9], s[11], s[13]>(block);
}

// Message vectors gathered where the round needs them.
struct GatherInPlace {
    const std::uint8_t* block;
    template <std::size_t R, int Step>
    ENCENGINE_BLAKE2B_AVX2 Row get() const {
        return messageOf<R, Step>(block);
    }
};

// The 40 distinct message vectors gathered before the first round. With 32 vector registers
// (AVX-512) this keeps the blends out of the rounds' way; with 16 it costs more than it saves.
struct GatherFirst {
    Row vectors[40];
    template <std::size_t... R>
    ENCENGINE_BLAKE2B_AVX2 void fill(const std::uint8_t* block, std::index_sequence<R...>) {
        ((vectors[4 * R] = messageOf<R, 0>(block), vectors[4 * R + 1] = messageOf<R, 1>(block),
          vectors[4 * R + 2] = messageOf<R, 2>(block), vectors[4 * R + 3] = messageOf<R, 3>(block)),
         ...);
    }
    ENCENGINE_BLAKE2B_AVX2 explicit GatherFirst(const std::uint8_t* block) {
        fill(block, std::make_index_sequence<10>());
    }
    template <std::size_t R, int Step>
    ENCENGINE_BLAKE2B_AVX2 Row get() const {
        return vectors[4 * (R % 10) + Step];  // rounds 10 and 11 repeat rows 0 and 1
    }
};

template <class Rotate, std::size_t R, class Messages>
ENCENGINE_BLAKE2B_AVX2 void round(Row& a, Row& b, Row& c, Row& d, const Messages& m) {
    halfG<Rotate, 32, 24>(a, b, c, d, m.template get<R, 0>());
    halfG<Rotate, 16, 63>(a, b, c, d, m.template get<R, 1>());
    a = __builtin_shufflevector(a, a, 3, 0, 1, 2);
    c = __builtin_shufflevector(c, c, 1, 2, 3, 0);
    d = __builtin_shufflevector(d, d, 2, 3, 0, 1);
    halfG<Rotate, 32, 24>(a, b, c, d, m.template get<R, 2>());
    halfG<Rotate, 16, 63>(a, b, c, d, m.template get<R, 3>());
    a = __builtin_shufflevector(a, a, 1, 2, 3, 0);
    c = __builtin_shufflevector(c, c, 3, 0, 1, 2);
    d = __builtin_shufflevector(d, d, 2, 3, 0, 1);
}

template <class Rotate, class Messages, std::size_t... R>
ENCENGINE_BLAKE2B_AVX2 void rounds(Row& a, Row& b, Row& c, Row& d, const Messages& m,
                                   std::index_sequence<R...>) {
    (round<Rotate, R>(a, b, c, d, m), ...);
}

template <class Rotate, class Messages>
ENCENGINE_BLAKE2B_AVX2 void compressRows(std::uint64_t* h, std::uint64_t* t, const std::uint64_t* f,
                                         const std::uint8_t* in, std::size_t blocks, bool count) {
    const Row iv0{Blake2bCore::IV[0], Blake2bCore::IV[1], Blake2bCore::IV[2], Blake2bCore::IV[3]};
    const Row iv1{Blake2bCore::IV[4], Blake2bCore::IV[5], Blake2bCore::IV[6], Blake2bCore::IV[7]};
    Row h0{h[0], h[1], h[2], h[3]};
    Row h1{h[4], h[5], h[6], h[7]};
    for (; blocks != 0; --blocks, in += Blake2bCore::BLOCK_BYTES) {
        if (count && (t[0] += Blake2bCore::BLOCK_BYTES) < Blake2bCore::BLOCK_BYTES) ++t[1];
        Row a = h0;
        Row b = h1;
        Row c = iv0;
        Row d = iv1 ^ Row { t[0], t[1], f[0], f[1] };
        const Messages messages{in};
        rounds<Rotate>(a, b, c, d, messages, std::make_index_sequence<Blake2bCore::ROUNDS>());
        h0 ^= a ^ c;
        h1 ^= b ^ d;
    }
    std::memcpy(h, &h0, sizeof h0);
    std::memcpy(h + 4, &h1, sizeof h1);
}

#undef ENCENGINE_BLAKE2B_AVX2

[[gnu::target("avx2")]] void compressAvx2(std::uint64_t* h, std::uint64_t* t,
                                          const std::uint64_t* f, const std::uint8_t* in,
                                          std::size_t blocks, bool count) {
    compressRows<ShuffleRotate, GatherInPlace>(h, t, f, in, blocks, count);
}

[[gnu::target("avx2,avx512f,avx512vl")]] void compressAvx512(std::uint64_t* h, std::uint64_t* t,
                                                             const std::uint64_t* f,
                                                             const std::uint8_t* in,
                                                             std::size_t blocks, bool count) {
    compressRows<LaneRotate, GatherFirst>(h, t, f, in, blocks, count);
}
#endif

using CompressFunction = void (*)(std::uint64_t*, std::uint64_t*, const std::uint64_t*,
                                  const std::uint8_t*, std::size_t, bool);

CompressFunction selectCompress() {
#if defined(__x86_64__)
    const CpuFeatures& cpu = CpuFeatures::get();
    if (cpu.avx2 && cpu.avx512vl) return compressAvx512;
    if (cpu.avx2) return compressAvx2;
    if (cpu.bmi2) return compressBmi2;
#endif
    return compressPortable;
}

CompressFunction compressFunction() {
    static const CompressFunction selected = selectCompress();
    return selected;
}

}  // namespace

std::array<std::uint8_t, Blake2bCore::PARAMETER_BLOCK_BYTES> Blake2bCore::parameterBlock(
    int digestLength, int keyLength, const std::uint8_t* salt,
    const std::uint8_t* personalization) {
    std::array<std::uint8_t, PARAMETER_BLOCK_BYTES> block{};
    block[0] = static_cast<std::uint8_t>(digestLength);
    block[1] = static_cast<std::uint8_t>(keyLength);
    block[2] = 1;  // fanout
    block[3] = 1;  // depth
    if (salt != nullptr) std::memcpy(block.data() + 32, salt, SALT_BYTES);
    if (personalization != nullptr)
        std::memcpy(block.data() + 48, personalization, PERSONALIZATION_BYTES);
    return block;
}

void Blake2bCore::initialize(const std::uint8_t* parameterBlock) {
    for (std::size_t i = 0; i < 8; ++i)
        h[i] = IV[i] ^ Pack::loadLE64(parameterBlock + 8 * i);
    t = {0, 0};
    f = {0, 0};
}

void Blake2bCore::compress(const std::uint8_t* block) {
    compressFunction()(h.data(), t.data(), f.data(), block, 1, false);
}

void Blake2bCore::compressBlocks(const std::uint8_t* in, std::size_t blocks) {
    compressFunction()(h.data(), t.data(), f.data(), in, blocks, true);
}

void Blake2bCore::writeOutput(std::uint8_t* out, int length) const {
    // Whole words go straight to out (a reader of the digest then gets them forwarded from the
    // stores); only a partial last word passes through a scratch word.
    const auto words = static_cast<std::size_t>(length / 8);
    for (std::size_t i = 0; i < words; ++i)
        Pack::storeLE64(h[i], out + 8 * i);
    if (const auto rest = static_cast<std::size_t>(length % 8); rest != 0) {
        std::uint8_t last[8];
        Pack::storeLE64(h[words], last);
        std::memcpy(out + 8 * words, last, rest);
        secureWipe(last, sizeof last);
    }
}

void Blake2bCore::wipe() noexcept {
    secureWipe(h.data(), sizeof h);
    secureWipe(t.data(), sizeof t);
    secureWipe(f.data(), sizeof f);
}

}  // namespace encengine
