#include "encengine/steganography/DCT.h"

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

// One 8-point AAN butterfly over d[0], d[stride], ..., d[7 * stride], in place.
inline void aan8(double* d, int stride) {
    double* p0 = d;
    double* p1 = d + stride;
    double* p2 = d + 2 * stride;
    double* p3 = d + 3 * stride;
    double* p4 = d + 4 * stride;
    double* p5 = d + 5 * stride;
    double* p6 = d + 6 * stride;
    double* p7 = d + 7 * stride;

    const double tmp0 = *p0 + *p7;
    const double tmp7 = *p0 - *p7;
    const double tmp1 = *p1 + *p6;
    const double tmp6 = *p1 - *p6;
    const double tmp2 = *p2 + *p5;
    const double tmp5 = *p2 - *p5;
    const double tmp3 = *p3 + *p4;
    const double tmp4 = *p3 - *p4;

    // Even part.
    double tmp10 = tmp0 + tmp3;
    const double tmp13 = tmp0 - tmp3;
    double tmp11 = tmp1 + tmp2;
    double tmp12 = tmp1 - tmp2;
    *p0 = tmp10 + tmp11;
    *p4 = tmp10 - tmp11;
    const double z1 = (tmp12 + tmp13) * 0.707106781;
    *p2 = tmp13 + z1;
    *p6 = tmp13 - z1;

    // Odd part.
    tmp10 = tmp4 + tmp5;
    tmp11 = tmp5 + tmp6;
    tmp12 = tmp6 + tmp7;
    const double z5 = (tmp10 - tmp12) * 0.382683433;
    const double z2 = 0.541196100 * tmp10 + z5;
    const double z4 = 1.306562965 * tmp12 + z5;
    const double z3 = tmp11 * 0.707106781;
    const double z11 = tmp7 + z3;
    const double z13 = tmp7 - z3;
    *p5 = z13 + z2;
    *p3 = z13 - z2;
    *p1 = z11 + z4;
    *p7 = z11 - z4;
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
    for (int i = 0; i < 64; ++i) {
        const double x = input[i] * divisors[i];
        // Exact "round half up": with f = floor(x), x - f is exact for every value a block can
        // reach (|x| < 2^11), where floor(x + 0.5) would misround 0.49999999999999994.
        // A transformed block of 8-bit samples stays far inside the 32-bit range.
        std::int32_t t = static_cast<std::int32_t>(x);               // toward zero
        t -= static_cast<std::int32_t>(static_cast<double>(t) > x);  // floor for negative x
        output[i] = t + static_cast<std::int32_t>(x - static_cast<double>(t) >= 0.5);
    }
}

}  // namespace encengine
