#include "encengine/steganography/DCT.h"

#if defined(__x86_64__)
// GCC 12's AVX-512 intrinsics pass an undefined vector through, which its own warnings take
// for an uninitialised read.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif

#include "encengine/foundation/CpuFeatures.h"

namespace encengine {

namespace {

// ITU T.81 Annex K, Tables K.1 and K.2, natural order.
constexpr std::array<int, 64> kLuminance{
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr std::array<int, 64> kChrominance{
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// AAN scale factors: a[0] = 1, a[k] = cos(k * pi / 16) * sqrt(2).
constexpr std::array<double, 8> kAanScale{1.0, 1.387039845, 1.306562965, 1.175875602,
                                          1.0, 0.785694958, 0.541196100, 0.275899379};

// One 8-point AAN butterfly over d0 ... d7, in place. V is double, or a vector of doubles that
// then runs eight (or four, or two) independent butterflies lane by lane with exactly these
// operations in this order.
template <typename V>
[[gnu::always_inline]] inline void aan8(V& d0, V& d1, V& d2, V& d3, V& d4, V& d5, V& d6, V& d7) {
    const V tmp0 = d0 + d7;
    const V tmp7 = d0 - d7;
    const V tmp1 = d1 + d6;
    const V tmp6 = d1 - d6;
    const V tmp2 = d2 + d5;
    const V tmp5 = d2 - d5;
    const V tmp3 = d3 + d4;
    const V tmp4 = d3 - d4;

    // Even part.
    V tmp10 = tmp0 + tmp3;
    const V tmp13 = tmp0 - tmp3;
    V tmp11 = tmp1 + tmp2;
    V tmp12 = tmp1 - tmp2;
    d0 = tmp10 + tmp11;
    d4 = tmp10 - tmp11;
    const V z1 = (tmp12 + tmp13) * 0.707106781;
    d2 = tmp13 + z1;
    d6 = tmp13 - z1;

    // Odd part.
    tmp10 = tmp4 + tmp5;
    tmp11 = tmp5 + tmp6;
    tmp12 = tmp6 + tmp7;
    const V z5 = (tmp10 - tmp12) * 0.382683433;
    const V z2 = 0.541196100 * tmp10 + z5;
    const V z4 = 1.306562965 * tmp12 + z5;
    const V z3 = tmp11 * 0.707106781;
    const V z11 = tmp7 + z3;
    const V z13 = tmp7 - z3;
    d5 = z13 + z2;
    d3 = z13 - z2;
    d1 = z11 + z4;
    d7 = z11 - z4;
}

inline void aan8(double* d, int stride) {
    aan8<double>(d[0], d[stride], d[2 * stride], d[3 * stride], d[4 * stride], d[5 * stride],
                 d[6 * stride], d[7 * stride]);
}

// Nearest integer, halves toward +infinity. With f = floor(x), x - f is exact for every value a
// block can reach (|x| < 2^11), where floor(x + 0.5) would misround 0.49999999999999994.
inline std::int32_t roundHalfUp(double x) {
    std::int32_t t = static_cast<std::int32_t>(x);               // toward zero
    t -= static_cast<std::int32_t>(static_cast<double>(t) > x);  // floor for negative x
    return t + static_cast<std::int32_t>(x - static_cast<double>(t) >= 0.5);
}

void transformPortable(const DCT& dct, const float* samples, std::size_t stride, int code,
                       std::int16_t* output) {
    DCT::Samples block;
    for (std::size_t a = 0; a < 8; ++a) {
        for (std::size_t b = 0; b < 8; ++b)
            block[8 * a + b] = samples[a * stride + b];
    }
    std::array<std::int32_t, 64> quantised;
    dct.quantizeBlock(dct.forwardDCT(block), code, quantised.data());
    for (int i = 0; i < 64; ++i)
        output[i] = static_cast<std::int16_t>(quantised[i]);
}

#if defined(__x86_64__)

// The vector paths run the row pass on vectors that each hold one column of the block (a lane
// per row), transpose, and run the column pass on vectors that each hold one row (a lane per
// column): every lane sees the scalar path's butterflies in the scalar path's order.

[[gnu::target("avx2")]] inline void transpose8x8(__m256* r) {
    const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]);
    const __m256 t1 = _mm256_unpackhi_ps(r[0], r[1]);
    const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]);
    const __m256 t3 = _mm256_unpackhi_ps(r[2], r[3]);
    const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]);
    const __m256 t5 = _mm256_unpackhi_ps(r[4], r[5]);
    const __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]);
    const __m256 t7 = _mm256_unpackhi_ps(r[6], r[7]);
    const __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44);
    const __m256 u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
    const __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44);
    const __m256 u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
    const __m256 u4 = _mm256_shuffle_ps(t4, t6, 0x44);
    const __m256 u5 = _mm256_shuffle_ps(t4, t6, 0xEE);
    const __m256 u6 = _mm256_shuffle_ps(t5, t7, 0x44);
    const __m256 u7 = _mm256_shuffle_ps(t5, t7, 0xEE);
    r[0] = _mm256_permute2f128_ps(u0, u4, 0x20);
    r[1] = _mm256_permute2f128_ps(u1, u5, 0x20);
    r[2] = _mm256_permute2f128_ps(u2, u6, 0x20);
    r[3] = _mm256_permute2f128_ps(u3, u7, 0x20);
    r[4] = _mm256_permute2f128_ps(u0, u4, 0x31);
    r[5] = _mm256_permute2f128_ps(u1, u5, 0x31);
    r[6] = _mm256_permute2f128_ps(u2, u6, 0x31);
    r[7] = _mm256_permute2f128_ps(u3, u7, 0x31);
}

// Transposes the 4 x 4 block held in a[0], a[step], a[2 step], a[3 step].
[[gnu::target("avx2")]] inline void transpose4x4(__m256d* a, int step) {
    const __m256d t0 = _mm256_unpacklo_pd(a[0], a[step]);
    const __m256d t1 = _mm256_unpackhi_pd(a[0], a[step]);
    const __m256d t2 = _mm256_unpacklo_pd(a[2 * step], a[3 * step]);
    const __m256d t3 = _mm256_unpackhi_pd(a[2 * step], a[3 * step]);
    a[0] = _mm256_permute2f128_pd(t0, t2, 0x20);
    a[step] = _mm256_permute2f128_pd(t1, t3, 0x20);
    a[2 * step] = _mm256_permute2f128_pd(t0, t2, 0x31);
    a[3 * step] = _mm256_permute2f128_pd(t1, t3, 0x31);
}

// floor(x) + (x - floor(x) >= 0.5): roundHalfUp, lane by lane.
[[gnu::target("avx2")]] inline __m128i roundHalfUp(__m256d x) {
    const __m256d f = _mm256_floor_pd(x);
    const __m256d up = _mm256_cmp_pd(_mm256_sub_pd(x, f), _mm256_set1_pd(0.5), _CMP_GE_OQ);
    return _mm256_cvtpd_epi32(_mm256_add_pd(f, _mm256_and_pd(up, _mm256_set1_pd(1.0))));
}

[[gnu::target("avx2")]] void transformAvx2(const DCT& dct, const float* samples,
                                           std::size_t stride, int code, std::int16_t* output) {
    __m256 rows[8];
    for (std::size_t a = 0; a < 8; ++a)
        rows[a] = _mm256_loadu_ps(samples + a * stride);
    transpose8x8(rows);  // rows[b]: column b
    // m[b] holds rows 0-3 of column b, m[8 + b] rows 4-7.
    __m256d m[16];
    const __m256d level = _mm256_set1_pd(128.0);
    for (int b = 0; b < 8; ++b) {
        m[b] = _mm256_sub_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(rows[b])), level);
        m[8 + b] = _mm256_sub_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(rows[b], 1)), level);
    }
    for (int h = 0; h < 16; h += 8)
        aan8<__m256d>(m[h], m[h + 1], m[h + 2], m[h + 3], m[h + 4], m[h + 5], m[h + 6], m[h + 7]);
    // The four 4 x 4 quarters transposed in place, the off-diagonal ones swapped: then m[a]
    // holds columns 0-3 of row a and m[8 + a] columns 4-7.
    transpose4x4(m, 1);
    transpose4x4(m + 4, 1);
    transpose4x4(m + 8, 1);
    transpose4x4(m + 12, 1);
    for (int i = 0; i < 4; ++i) {
        const __m256d t = m[4 + i];
        m[4 + i] = m[8 + i];
        m[8 + i] = t;
    }
    for (int h = 0; h < 16; h += 8)
        aan8<__m256d>(m[h], m[h + 1], m[h + 2], m[h + 3], m[h + 4], m[h + 5], m[h + 6], m[h + 7]);
    const double* divisors = dct.Divisors[static_cast<std::size_t>(code)].data();
    for (int u = 0; u < 8; ++u) {
        const __m128i left = roundHalfUp(_mm256_mul_pd(m[u], _mm256_loadu_pd(divisors + 8 * u)));
        const __m128i right =
            roundHalfUp(_mm256_mul_pd(m[8 + u], _mm256_loadu_pd(divisors + 8 * u + 4)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(output + 8 * u),
                         _mm_packs_epi32(left, right));
    }
}

[[gnu::target("avx2,avx512f,avx512vl")]] void transformAvx512(const DCT& dct,
                                                              const float* samples,
                                                              std::size_t stride, int code,
                                                              std::int16_t* output) {
    __m256 rows[8];
    for (std::size_t a = 0; a < 8; ++a)
        rows[a] = _mm256_loadu_ps(samples + a * stride);
    transpose8x8(rows);  // rows[b]: column b
    __m512d v[8];
    const __m512d level = _mm512_set1_pd(128.0);
    for (int b = 0; b < 8; ++b)
        v[b] = _mm512_sub_pd(_mm512_cvtps_pd(rows[b]), level);
    aan8<__m512d>(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    // Transpose: v[a] becomes row a.
    __m512d t[8];
    for (int i = 0; i < 8; i += 2) {
        t[i] = _mm512_unpacklo_pd(v[i], v[i + 1]);
        t[i + 1] = _mm512_unpackhi_pd(v[i], v[i + 1]);
    }
    __m512d s[8];
    for (int i = 0; i < 8; i += 4) {
        s[i] = _mm512_shuffle_f64x2(t[i], t[i + 2], 0x88);
        s[i + 1] = _mm512_shuffle_f64x2(t[i + 1], t[i + 3], 0x88);
        s[i + 2] = _mm512_shuffle_f64x2(t[i], t[i + 2], 0xDD);
        s[i + 3] = _mm512_shuffle_f64x2(t[i + 1], t[i + 3], 0xDD);
    }
    for (int i = 0; i < 4; ++i) {
        v[i] = _mm512_shuffle_f64x2(s[i], s[i + 4], 0x88);
        v[i + 4] = _mm512_shuffle_f64x2(s[i], s[i + 4], 0xDD);
    }
    aan8<__m512d>(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    const double* divisors = dct.Divisors[static_cast<std::size_t>(code)].data();
    const __m512d half = _mm512_set1_pd(0.5);
    const __m512d one = _mm512_set1_pd(1.0);
    for (int u = 0; u < 8; ++u) {
        const __m512d x = _mm512_mul_pd(v[u], _mm512_loadu_pd(divisors + 8 * u));
        const __m512d f = _mm512_roundscale_pd(x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        const __mmask8 up = _mm512_cmp_pd_mask(_mm512_sub_pd(x, f), half, _CMP_GE_OQ);
        const __m256i q = _mm512_cvtpd_epi32(_mm512_mask_add_pd(f, up, f, one));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(output + 8 * u), _mm256_cvtepi32_epi16(q));
    }
}

#endif

using TransformFunction = void (*)(const DCT&, const float*, std::size_t, int, std::int16_t*);

TransformFunction selectTransform() {
#if defined(__x86_64__)
    const CpuFeatures& cpu = CpuFeatures::get();
    if (cpu.avx2 && cpu.avx512vl) return transformAvx512;
    if (cpu.avx2) return transformAvx2;
#endif
    return transformPortable;
}

}  // namespace

DCT::DCT(int quality) : QUALITY(quality < 1 ? 1 : (quality > 100 ? 100 : quality)) {
    initMatrix(QUALITY);
}

void DCT::initMatrix(int quality) {
    // IJG quality scaling: 50 keeps the Annex K tables, 100 gives all ones.
    const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    const std::array<const std::array<int, 64>*, 2> bases{&kLuminance, &kChrominance};
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < 64; ++i) {
            int v = ((*bases[t])[i] * scale + 50) / 100;
            if (v < 1) v = 1;
            if (v > 255) v = 255;
            quantum[t][i] = v;
        }
        for (int row = 0; row < 8; ++row) {
            for (int col = 0; col < 8; ++col) {
                const int i = 8 * row + col;
                Divisors[t][i] = 1.0 / (((kAanScale[row] * quantum[t][i]) * kAanScale[col]) * 8.0);
            }
        }
    }
}

DCT::Block DCT::forwardDCT(const Samples& input) const {
    Block out;
    for (int i = 0; i < 64; ++i)
        out[i] = static_cast<double>(input[i]) - 128.0;
    for (int row = 0; row < 8; ++row)
        aan8(out.data() + 8 * row, 1);
    for (int col = 0; col < 8; ++col)
        aan8(out.data() + col, 8);
    return out;
}

void DCT::quantizeBlock(const Block& input, int code, std::int32_t* output) const {
    const std::array<double, 64>& divisors = Divisors[static_cast<std::size_t>(code)];
    // A transformed block of 8-bit samples stays far inside the 32-bit range.
    for (int i = 0; i < 64; ++i)
        output[i] = roundHalfUp(input[i] * divisors[i]);
}

void DCT::transformBlock(const float* samples, std::size_t stride, int code,
                         std::int16_t* output) const {
    static const TransformFunction transform = selectTransform();
    transform(*this, samples, stride, code, output);
}

}  // namespace encengine
