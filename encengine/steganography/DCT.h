// Forward DCT and quantisation of the steganogram encoder: IJG-scaled Annex K tables and the
// floating-point AAN transform.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace encengine {

class DCT {
public:
    using Samples = std::array<float, 64>;  // one 8 x 8 block, row-major
    using Block = std::array<double, 64>;   // transformed block, row-major

    // Quality is clamped to 1 ... 100.
    explicit DCT(int quality);

    // The float AAN forward DCT, rows first, then columns, in double precision. The result is
    // the ITU T.81 DCT scaled up by 8 * a[row] * a[col]; Divisors take that back out.
    Block forwardDCT(const Samples& input) const;

    // Quantised coefficients in natural order: nearest integer, halves toward +infinity.
    void quantizeBlock(const Block& input, int code, std::int32_t* output) const;

    // forwardDCT and quantizeBlock of the block whose eight rows of samples start `stride`
    // samples apart, as 16-bit integers (a block of 8-bit samples gives at most 1024 in
    // magnitude). Runs on the processor's vector units where it has them (CpuFeatures), each
    // path with the same operations in the same order, so the results are those of the two
    // steps.
    void transformBlock(const float* samples, std::size_t stride, int code,
                        std::int16_t* output) const;

    int QUALITY;
    // [0] luminance, [1] chrominance, natural order: the tables written to the file.
    std::array<std::array<int, 64>, 2> quantum{};
    std::array<std::array<double, 64>, 2> Divisors{};

private:
    void initMatrix(int quality);
};

}  // namespace encengine
