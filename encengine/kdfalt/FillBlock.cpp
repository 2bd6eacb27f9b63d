#include "encengine/kdfalt/FillBlock.h"

#include "encengine/foundation/CpuFeatures.h"
#include "encengine/kdfalt/Functions.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace encengine::argon2 {

namespace {

void fillBlockPortable(const Block& X, const Block& Y, Block& current, bool withXor) {
    // Two scratch blocks on the stack: R = X ^ Y and Z = P applied to the rows, then the columns,
    // of R.
    Block R = X;
    R.xorWith(Y);
    Block Z = R;
    for (int i = 0; i < 8; ++i) {
        const int r = 16 * i;
        Functions::roundFunction(Z, r, r + 1, r + 2, r + 3, r + 4, r + 5, r + 6, r + 7, r + 8,
                                 r + 9, r + 10, r + 11, r + 12, r + 13, r + 14, r + 15);
    }
    for (int i = 0; i < 8; ++i) {
        const int c = 2 * i;
        Functions::roundFunction(Z, c, c + 1, c + 16, c + 17, c + 32, c + 33, c + 48, c + 49,
                                 c + 64, c + 65, c + 80, c + 81, c + 96, c + 97, c + 112, c + 113);
    }
    if (withXor) {
        current.xorBlocks(R, Z, current);
    } else {
        current.xorBlocks(R, Z);
    }
}

#if defined(__x86_64__)
// The same G with four words per AVX2 register. P works on a 4 x 4 matrix of words: its rows
// (words 0-3, 4-7, 8-11, 12-15 of the sixteen P is given) are the registers A, B, C, D, so GB
// on the four columns is GB on the registers lane by lane, and GB on the diagonals is GB after
// rotating B, C and D by one, two and three lanes.
#define ENCENGINE_AVX2 [[gnu::target("avx2"), gnu::always_inline]] inline

ENCENGINE_AVX2 __m256i blaMka(__m256i a, __m256i b) {
    const __m256i product = _mm256_mul_epu32(a, b);  // lo(a) * lo(b) in each lane
    return _mm256_add_epi64(_mm256_add_epi64(a, b), _mm256_add_epi64(product, product));
}

ENCENGINE_AVX2 __m256i rotr32(__m256i x) {
    return _mm256_shuffle_epi32(x, _MM_SHUFFLE(2, 3, 0, 1));
}

ENCENGINE_AVX2 __m256i rotr24(__m256i x) {
    const __m256i bytes = _mm256_setr_epi8(3, 4, 5, 6, 7, 0, 1, 2, 11, 12, 13, 14, 15, 8, 9, 10,  //
                                           3, 4, 5, 6, 7, 0, 1, 2, 11, 12, 13, 14, 15, 8, 9, 10);
    return _mm256_shuffle_epi8(x, bytes);
}

ENCENGINE_AVX2 __m256i rotr16(__m256i x) {
    const __m256i bytes = _mm256_setr_epi8(2, 3, 4, 5, 6, 7, 0, 1, 10, 11, 12, 13, 14, 15, 8, 9,  //
                                           2, 3, 4, 5, 6, 7, 0, 1, 10, 11, 12, 13, 14, 15, 8, 9);
    return _mm256_shuffle_epi8(x, bytes);
}

ENCENGINE_AVX2 __m256i rotr63(__m256i x) {
    return _mm256_xor_si256(_mm256_srli_epi64(x, 63), _mm256_add_epi64(x, x));
}

ENCENGINE_AVX2 void gb(__m256i& a, __m256i& b, __m256i& c, __m256i& d) {
    a = blaMka(a, b);
    d = rotr32(_mm256_xor_si256(d, a));
    c = blaMka(c, d);
    b = rotr24(_mm256_xor_si256(b, c));
    a = blaMka(a, b);
    d = rotr16(_mm256_xor_si256(d, a));
    c = blaMka(c, d);
    b = rotr63(_mm256_xor_si256(b, c));
}

ENCENGINE_AVX2 void permutation(__m256i& a, __m256i& b, __m256i& c, __m256i& d) {
    gb(a, b, c, d);
    b = _mm256_permute4x64_epi64(b, _MM_SHUFFLE(0, 3, 2, 1));
    c = _mm256_permute4x64_epi64(c, _MM_SHUFFLE(1, 0, 3, 2));
    d = _mm256_permute4x64_epi64(d, _MM_SHUFFLE(2, 1, 0, 3));
    gb(a, b, c, d);
    b = _mm256_permute4x64_epi64(b, _MM_SHUFFLE(2, 1, 0, 3));
    c = _mm256_permute4x64_epi64(c, _MM_SHUFFLE(1, 0, 3, 2));
    d = _mm256_permute4x64_epi64(d, _MM_SHUFFLE(0, 3, 2, 1));
}

// Two consecutive words at lo and two at hi as one register, and back.
ENCENGINE_AVX2 __m256i loadPairs(const std::uint64_t* lo, const std::uint64_t* hi) {
    const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(lo));
    const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(hi));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

ENCENGINE_AVX2 void storePairs(__m256i v, std::uint64_t* lo, std::uint64_t* hi) {
    _mm_store_si128(reinterpret_cast<__m128i*>(lo), _mm256_castsi256_si128(v));
    _mm_store_si128(reinterpret_cast<__m128i*>(hi), _mm256_extracti128_si256(v, 1));
}

[[gnu::target("avx2")]] void fillBlockAvx2(const Block& X, const Block& Y, Block& current,
                                           bool withXor) {
    const auto* x = reinterpret_cast<const __m256i*>(X.v.data());
    const auto* y = reinterpret_cast<const __m256i*>(Y.v.data());
    auto* out = reinterpret_cast<__m256i*>(current.v.data());
    __m256i r[32];
    alignas(32) std::uint64_t z[128];
    auto* zv = reinterpret_cast<__m256i*>(z);
    for (int i = 0; i < 32; ++i) {
        r[i] = _mm256_xor_si256(_mm256_loadu_si256(x + i), _mm256_loadu_si256(y + i));
        _mm256_store_si256(zv + i, r[i]);
    }
    // Rows: words 16i .. 16i + 15.
    for (int i = 0; i < 8; ++i) {
        __m256i a = zv[4 * i], b = zv[4 * i + 1], c = zv[4 * i + 2], d = zv[4 * i + 3];
        permutation(a, b, c, d);
        zv[4 * i] = a;
        zv[4 * i + 1] = b;
        zv[4 * i + 2] = c;
        zv[4 * i + 3] = d;
    }
    // Columns: the word pairs 2i, 2i + 1 of every row, two rows to a register.
    for (int i = 0; i < 8; ++i) {
        std::uint64_t* column = z + 2 * i;
        __m256i a = loadPairs(column, column + 16);
        __m256i b = loadPairs(column + 32, column + 48);
        __m256i c = loadPairs(column + 64, column + 80);
        __m256i d = loadPairs(column + 96, column + 112);
        permutation(a, b, c, d);
        storePairs(a, column, column + 16);
        storePairs(b, column + 32, column + 48);
        storePairs(c, column + 64, column + 80);
        storePairs(d, column + 96, column + 112);
    }
    for (int i = 0; i < 32; ++i) {
        __m256i result = _mm256_xor_si256(r[i], zv[i]);
        if (withXor) result = _mm256_xor_si256(result, _mm256_loadu_si256(out + i));
        _mm256_storeu_si256(out + i, result);
    }
}
#undef ENCENGINE_AVX2

// The same G with eight words per AVX-512 register: P runs on two 4 x 4 matrices at once, one in
// each 256-bit half, and every rotation is one instruction. The rows go in pairs (rows 2p and
// 2p + 1 in the two halves), then the columns (2k and 2k + 1); between the phases, and on the
// way back to the block's order, each register is rebuilt from 128-bit quarters (word pairs)
// of one or two others.
//
// The zero-masking forms of the intrinsics with all eight lanes selected compile to the plain
// instructions; GCC 12's plain forms start from an undefined vector that its own
// -Wuninitialized then reports.
#define ENCENGINE_AVX512 [[gnu::target("avx512f"), gnu::always_inline]] inline
constexpr __mmask8 allLanes = 0xFF;

ENCENGINE_AVX512 __m512i blaMka(__m512i a, __m512i b) {
    const __m512i product = _mm512_maskz_mul_epu32(allLanes, a, b);  // lo(a) * lo(b) per lane
    return _mm512_add_epi64(_mm512_add_epi64(a, b), _mm512_add_epi64(product, product));
}

template <int n>
ENCENGINE_AVX512 __m512i rotr(__m512i x) {
    return _mm512_maskz_ror_epi64(allLanes, x, n);
}

ENCENGINE_AVX512 void gb(__m512i& a, __m512i& b, __m512i& c, __m512i& d) {
    a = blaMka(a, b);
    d = rotr<32>(_mm512_xor_si512(d, a));
    c = blaMka(c, d);
    b = rotr<24>(_mm512_xor_si512(b, c));
    a = blaMka(a, b);
    d = rotr<16>(_mm512_xor_si512(d, a));
    c = blaMka(c, d);
    b = rotr<63>(_mm512_xor_si512(b, c));
}

// Turns the words inside each 256-bit half, as the AVX2 form turns its registers.
template <int imm>
ENCENGINE_AVX512 __m512i turn(__m512i x) {
    return _mm512_maskz_permutex_epi64(allLanes, x, imm);
}

ENCENGINE_AVX512 void permutation(__m512i& a, __m512i& b, __m512i& c, __m512i& d) {
    gb(a, b, c, d);
    b = turn<_MM_SHUFFLE(0, 3, 2, 1)>(b);
    c = turn<_MM_SHUFFLE(1, 0, 3, 2)>(c);
    d = turn<_MM_SHUFFLE(2, 1, 0, 3)>(d);
    gb(a, b, c, d);
    b = turn<_MM_SHUFFLE(2, 1, 0, 3)>(b);
    c = turn<_MM_SHUFFLE(1, 0, 3, 2)>(c);
    d = turn<_MM_SHUFFLE(0, 3, 2, 1)>(d);
}

// Quarters q0 and q1 of x, then quarters q2 and q3 of y.
template <int q0, int q1, int q2, int q3>
ENCENGINE_AVX512 __m512i quarters(__m512i x, __m512i y) {
    return _mm512_maskz_shuffle_i64x2(allLanes, x, y, _MM_SHUFFLE(q3, q2, q1, q0));
}

[[gnu::target("avx512f")]] void fillBlockAvx512(const Block& X, const Block& Y, Block& current,
                                                bool withXor) {
    const std::uint64_t* x = X.v.data();
    const std::uint64_t* y = Y.v.data();
    std::uint64_t* out = current.v.data();
    // R = X ^ Y, register i holding words 8i .. 8i + 7: row r (words 16r .. 16r + 15) is
    // registers 2r and 2r + 1, with its quarters 0-3 and 4-7.
    __m512i r[16];
    for (int i = 0; i < 16; ++i)
        r[i] = _mm512_xor_si512(_mm512_loadu_si512(x + 8 * i), _mm512_loadu_si512(y + 8 * i));

    // Rows 2p and 2p + 1: A is quarters 0, 1 of both (words 0-3 of each row), B quarters 2, 3,
    // C quarters 4, 5 and D quarters 6, 7.
    __m512i row[4][4];  // [A, B, C, D][p]
    for (int p = 0; p < 4; ++p) {
        row[0][p] = quarters<0, 1, 0, 1>(r[4 * p], r[4 * p + 2]);
        row[1][p] = quarters<2, 3, 2, 3>(r[4 * p], r[4 * p + 2]);
        row[2][p] = quarters<0, 1, 0, 1>(r[4 * p + 1], r[4 * p + 3]);
        row[3][p] = quarters<2, 3, 2, 3>(r[4 * p + 1], r[4 * p + 3]);
        permutation(row[0][p], row[1][p], row[2][p], row[3][p]);
    }

    // Column i is quarter i of every row: A quarter i of rows 0 and 1, B of rows 2 and 3, C of
    // rows 4 and 5, D of rows 6 and 7. Quarters 2k and 2k + 1 of rows 2p and 2p + 1 are
    // row[k][p], in the order (2p, 2k), (2p, 2k + 1), (2p + 1, 2k), (2p + 1, 2k + 1); columns 2k
    // and 2k + 1 want the middle two exchanged, and take it as their register p.
    __m512i column[4][4];  // [k][A, B, C, D]
    for (int k = 0; k < 4; ++k) {
        for (int p = 0; p < 4; ++p)
            column[k][p] = quarters<0, 2, 1, 3>(row[k][p], row[k][p]);
        permutation(column[k][0], column[k][1], column[k][2], column[k][3]);
    }

    // Back to rows: column[k][m] holds (2m, 2k), (2m + 1, 2k), (2m, 2k + 1), (2m + 1, 2k + 1).
    for (int m = 0; m < 4; ++m) {
        const __m512i z[4] = {
            quarters<0, 2, 0, 2>(column[0][m], column[1][m]),  // row 2m, quarters 0-3
            quarters<0, 2, 0, 2>(column[2][m], column[3][m]),  // row 2m, 4-7
            quarters<1, 3, 1, 3>(column[0][m], column[1][m]),  // row 2m + 1, 0-3
            quarters<1, 3, 1, 3>(column[2][m], column[3][m])};
        for (int j = 0; j < 4; ++j) {
            const int i = 4 * m + j;
            __m512i result = _mm512_xor_si512(r[i], z[j]);
            if (withXor) result = _mm512_xor_si512(result, _mm512_loadu_si512(out + 8 * i));
            _mm512_storeu_si512(out + 8 * i, result);
        }
    }
}
#undef ENCENGINE_AVX512
#endif

using FillFunction = void (*)(const Block&, const Block&, Block&, bool);

FillFunction selectFill() {
#if defined(__x86_64__)
    const CpuFeatures& cpu = CpuFeatures::get();
    if (cpu.avx512vl) return fillBlockAvx512;
    if (cpu.avx2) return fillBlockAvx2;
#endif
    return fillBlockPortable;
}

}  // namespace

void FillBlock::fillBlock(const Block& X, const Block& Y, Block& current, bool withXor) {
    static const FillFunction fill = selectFill();
    fill(X, Y, current, withXor);
}

}  // namespace encengine::argon2
