#include "encengine/steganography/JpegInfo.h"

#include <algorithm>
#include <utility>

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
#include "encengine/foundation/Exceptions.h"

namespace encengine {

namespace {

// The colour conversion of one pixel, or of one vector of pixels: each sum formed in double
// precision in this order (the callers round it to float once and add the chroma offset in
// float). The vector forms run exactly these operations lane by lane, so every path gives the
// same samples.
template <typename D>
[[gnu::always_inline]] inline void toYCbCr(const D& red, const D& green, const D& blue, D& y,
                                           D& cb, D& cr) {
    y = (0.299 * red + 0.587 * green) + 0.114 * blue;
    cb = (-0.16874 * red - 0.33126 * green) + 0.5 * blue;
    cr = (0.5 * red - 0.41869 * green) - 0.08131 * blue;
}

// The 2 x 2 filter of one output sample, or of one vector of them, in single precision.
template <typename F>
[[gnu::always_inline]] inline void boxFilter(const F& topLeft, const F& topRight,
                                             const F& bottomLeft, const F& bottomRight,
                                             const F& bias, F& out) {
    out = (((topLeft + topRight) + bottomLeft) + (bottomRight + bias)) * 0.25f;
}

void convertPortable(const std::int32_t* pixels, int count, float* y, float* cb, float* cr) {
    for (int x = 0; x < count; ++x) {
        double luma, blue, red;
        toYCbCr<double>((pixels[x] >> 16) & 0xFF, (pixels[x] >> 8) & 0xFF, pixels[x] & 0xFF, luma,
                        blue, red);
        y[x] = static_cast<float>(luma);
        cb[x] = static_cast<float>(blue) + 128.0f;
        cr[x] = static_cast<float>(red) + 128.0f;
    }
}

// Output k has the bias 1 for even k, 2 for odd k; `from` is the first k to compute.
void downsamplePortable(const float* top, const float* bottom, float* out, int from, int count) {
    for (int k = from; k < count; ++k) {
        boxFilter<float>(top[2 * k], top[2 * k + 1], bottom[2 * k], bottom[2 * k + 1],
                         static_cast<float>(1 + (k & 1)), out[k]);
    }
}

#if defined(__x86_64__)

[[gnu::target("avx2")]] void convertAvx2(const std::int32_t* pixels, int count, float* y,
                                         float* cb, float* cr) {
    const __m256i low = _mm256_set1_epi32(0xFF);
    const __m256 offset = _mm256_set1_ps(128.0f);
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + x));
        const __m256i r = _mm256_and_si256(_mm256_srli_epi32(p, 16), low);
        const __m256i g = _mm256_and_si256(_mm256_srli_epi32(p, 8), low);
        const __m256i b = _mm256_and_si256(p, low);
        __m128 yh[2], cbh[2], crh[2];
        for (int h = 0; h < 2; ++h) {
            // Lambdas would not inherit this function's target, so the halves are spelt out.
            const __m256d red = _mm256_cvtepi32_pd(h == 0 ? _mm256_castsi256_si128(r)
                                                          : _mm256_extracti128_si256(r, 1));
            const __m256d green = _mm256_cvtepi32_pd(h == 0 ? _mm256_castsi256_si128(g)
                                                            : _mm256_extracti128_si256(g, 1));
            const __m256d blue = _mm256_cvtepi32_pd(h == 0 ? _mm256_castsi256_si128(b)
                                                           : _mm256_extracti128_si256(b, 1));
            __m256d yd, cbd, crd;
            toYCbCr<__m256d>(red, green, blue, yd, cbd, crd);
            yh[h] = _mm256_cvtpd_ps(yd);
            cbh[h] = _mm256_cvtpd_ps(cbd);
            crh[h] = _mm256_cvtpd_ps(crd);
        }
        _mm256_storeu_ps(y + x, _mm256_set_m128(yh[1], yh[0]));
        _mm256_storeu_ps(cb + x, _mm256_add_ps(_mm256_set_m128(cbh[1], cbh[0]), offset));
        _mm256_storeu_ps(cr + x, _mm256_add_ps(_mm256_set_m128(crh[1], crh[0]), offset));
    }
    convertPortable(pixels + x, count - x, y + x, cb + x, cr + x);
}

[[gnu::target("avx2")]] void downsampleAvx2(const float* top, const float* bottom, float* out,
                                            int count) {
    // shuffle_ps picks the even (or odd) samples of two vectors within each 128-bit half, so
    // the outputs come out in the order 0 1 4 5 2 3 6 7; the bias alternates in that order
    // too, and one permutation of the sums restores the order.
    const __m256 bias = _mm256_setr_ps(1, 2, 1, 2, 1, 2, 1, 2);
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m256 t0 = _mm256_loadu_ps(top + 2 * k);
        const __m256 t1 = _mm256_loadu_ps(top + 2 * k + 8);
        const __m256 b0 = _mm256_loadu_ps(bottom + 2 * k);
        const __m256 b1 = _mm256_loadu_ps(bottom + 2 * k + 8);
        __m256 sum;
        boxFilter<__m256>(_mm256_shuffle_ps(t0, t1, 0x88), _mm256_shuffle_ps(t0, t1, 0xDD),
                          _mm256_shuffle_ps(b0, b1, 0x88), _mm256_shuffle_ps(b0, b1, 0xDD), bias,
                          sum);
        _mm256_storeu_ps(out + k,
                         _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(sum), 0xD8)));
    }
    downsamplePortable(top, bottom, out, k, count);
}

[[gnu::target("avx2,avx512f,avx512vl")]] void convertAvx512(const std::int32_t* pixels, int count,
                                                            float* y, float* cb, float* cr) {
    const __m512i low = _mm512_set1_epi32(0xFF);
    const __m256 offset = _mm256_set1_ps(128.0f);
    int x = 0;
    for (; x + 16 <= count; x += 16) {
        const __m512i p = _mm512_loadu_si512(pixels + x);
        const __m512i r = _mm512_and_si512(_mm512_srli_epi32(p, 16), low);
        const __m512i g = _mm512_and_si512(_mm512_srli_epi32(p, 8), low);
        const __m512i b = _mm512_and_si512(p, low);
        __m256 yh[2], cbh[2], crh[2];
        for (int h = 0; h < 2; ++h) {
            const __m512d red = _mm512_cvtepi32_pd(h == 0 ? _mm512_castsi512_si256(r)
                                                          : _mm512_extracti64x4_epi64(r, 1));
            const __m512d green = _mm512_cvtepi32_pd(h == 0 ? _mm512_castsi512_si256(g)
                                                            : _mm512_extracti64x4_epi64(g, 1));
            const __m512d blue = _mm512_cvtepi32_pd(h == 0 ? _mm512_castsi512_si256(b)
                                                           : _mm512_extracti64x4_epi64(b, 1));
            __m512d yd, cbd, crd;
            toYCbCr<__m512d>(red, green, blue, yd, cbd, crd);
            yh[h] = _mm512_cvtpd_ps(yd);
            cbh[h] = _mm512_cvtpd_ps(cbd);
            crh[h] = _mm512_cvtpd_ps(crd);
        }
        _mm256_storeu_ps(y + x, yh[0]);
        _mm256_storeu_ps(y + x + 8, yh[1]);
        _mm256_storeu_ps(cb + x, _mm256_add_ps(cbh[0], offset));
        _mm256_storeu_ps(cb + x + 8, _mm256_add_ps(cbh[1], offset));
        _mm256_storeu_ps(cr + x, _mm256_add_ps(crh[0], offset));
        _mm256_storeu_ps(cr + x + 8, _mm256_add_ps(crh[1], offset));
    }
    convertAvx2(pixels + x, count - x, y + x, cb + x, cr + x);
}

[[gnu::target("avx2,avx512f,avx512vl")]] void downsampleAvx512(const float* top,
                                                               const float* bottom, float* out,
                                                               int count) {
    const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i odd = _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
    const __m512 bias = _mm512_setr_ps(1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2);
    int k = 0;
    for (; k + 16 <= count; k += 16) {
        const __m512 t0 = _mm512_loadu_ps(top + 2 * k);
        const __m512 t1 = _mm512_loadu_ps(top + 2 * k + 16);
        const __m512 b0 = _mm512_loadu_ps(bottom + 2 * k);
        const __m512 b1 = _mm512_loadu_ps(bottom + 2 * k + 16);
        __m512 sum;
        boxFilter<__m512>(_mm512_permutex2var_ps(t0, even, t1), _mm512_permutex2var_ps(t0, odd, t1),
                          _mm512_permutex2var_ps(b0, even, b1), _mm512_permutex2var_ps(b0, odd, b1),
                          bias, sum);
        _mm512_storeu_ps(out + k, sum);
    }
    // The rest starts at an even k, where the bias pattern starts too.
    downsampleAvx2(top + 2 * k, bottom + 2 * k, out + k, count - k);
}

#endif

struct SampleKernels {
    // Y, Cb and Cr of `count` pixels (Cb and Cr with their offset of 128).
    void (*convert)(const std::int32_t* pixels, int count, float* y, float* cb, float* cr);
    // Outputs 0 ... count - 1 of one row of the 2 x 2 filter.
    void (*downsample)(const float* top, const float* bottom, float* out, int count);
};

SampleKernels selectKernels() {
#if defined(__x86_64__)
    const CpuFeatures& cpu = CpuFeatures::get();
    if (cpu.avx2 && cpu.avx512vl) return {convertAvx512, downsampleAvx512};
    if (cpu.avx2) return {convertAvx2, downsampleAvx2};
#endif
    return {convertPortable, [](const float* top, const float* bottom, float* out, int count) {
                downsamplePortable(top, bottom, out, 0, count);
            }};
}

const SampleKernels& kernels() {
    static const SampleKernels selected = selectKernels();
    return selected;
}

// The last row or column the blocks of a component read: a block reaching past it repeats it,
// so with an odd side the picture's last line is replaced by the one before it. It never drops
// below the first line, so a picture with a side of 1 repeats its single line.
int lastLine(int side, int samplingFactor) {
    return std::max(1, (side / 2) * samplingFactor) - 1;
}

}  // namespace

void JpegInfo::checkSize(int width, int height) {
    coefficientCount(width, height);
}

int JpegInfo::coefficientCount(int width, int height) {
    const std::int64_t mcus = ((static_cast<std::int64_t>(width) + 15) / 16) *
                              ((static_cast<std::int64_t>(height) + 15) / 16);
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || mcus * 384 > 0x7FFFFFFF) {
        throw InvalidArgumentError("Image too large for a JPEG steganogram: " +
                                   std::to_string(width) + " x " + std::to_string(height));
    }
    return static_cast<int>(mcus * 384);
}

JpegInfo::JpegInfo(const RawImage& image, std::u16string comment, Sampling sampling)
    : imageWidth(image.getWidth()), imageHeight(image.getHeight()), Comment(std::move(comment)) {
    checkSize(imageWidth, imageHeight);
    for (int c = 0; c < NumberOfComponents; ++c) {
        MaxHsampFactor = std::max(MaxHsampFactor, HsampFactor[c]);
        MaxVsampFactor = std::max(MaxVsampFactor, VsampFactor[c]);
    }
    const int w8 = (imageWidth + 7) / 8 * 8;
    const int h8 = (imageHeight + 7) / 8 * 8;
    for (int c = 0; c < NumberOfComponents; ++c) {
        compWidth[c] = (w8 / MaxHsampFactor) * HsampFactor[c];
        compHeight[c] = (h8 / MaxVsampFactor) * VsampFactor[c];
        BlockWidth[c] = (compWidth[c] + 7) / 8;
        BlockHeight[c] = (compHeight[c] + 7) / 8;
    }
    if (sampling == Sampling::planes) {
        getYCCArray(image);
    } else {
        picture = image;
    }
}

void JpegInfo::getYCCArray(const RawImage& image) {
    const int w8 = compWidth[0];
    // Y is kept at full size; Cb and Cr are converted two rows at a time and downsampled at
    // once, which gives the same samples as full-size planes without holding them.
    Plane y(compWidth[0], compHeight[0]);
    Plane cb(compWidth[1], compHeight[1]);
    Plane cr(compWidth[2], compHeight[2]);
    std::vector<float> cbRows(2 * static_cast<std::size_t>(w8));
    std::vector<float> crRows(2 * static_cast<std::size_t>(w8));
    const IntArray& pixels = image.getPixels();
    for (int r = 0; r < cb.height; ++r) {
        for (int dy = 0; dy < 2; ++dy) {
            const int row = 2 * r + dy;
            float* cbRow = cbRows.data() + static_cast<std::size_t>(dy) * w8;
            float* crRow = crRows.data() + static_cast<std::size_t>(dy) * w8;
            if (row >= imageHeight) {
                if (imageHeight == 1 && row == 1) {
                    // A picture one pixel high repeats its row, so that no padding cell
                    // darkens the 2 x 2 chroma average.
                    std::copy(cbRows.begin(), cbRows.begin() + w8, cbRow);
                    std::copy(crRows.begin(), crRows.begin() + w8, crRow);
                    std::copy(&y.at(0, 0), &y.at(0, 0) + w8, &y.at(1, 0));
                } else {
                    std::fill(cbRow, cbRow + w8, 0.0f);  // padding cells are 0.0
                    std::fill(crRow, crRow + w8, 0.0f);
                }
                continue;
            }
            float* yRow = &y.at(row, 0);
            kernels().convert(pixels.data() + static_cast<std::size_t>(row) * imageWidth,
                              imageWidth, yRow, cbRow, crRow);
            std::fill(cbRow + imageWidth, cbRow + w8, 0.0f);
            std::fill(crRow + imageWidth, crRow + w8, 0.0f);
            if (imageWidth == 1) {  // likewise for a picture one pixel wide
                yRow[1] = yRow[0];
                cbRow[1] = cbRow[0];
                crRow[1] = crRow[0];
            }
        }
        kernels().downsample(cbRows.data(), cbRows.data() + w8, &cb.at(r, 0), cb.width);
        kernels().downsample(crRows.data(), crRows.data() + w8, &cr.at(r, 0), cr.width);
    }
    Components[0] = std::move(y);
    Components[1] = std::move(cb);
    Components[2] = std::move(cr);
}

void JpegInfo::getBand(int mcuRow, Band& band) const {
    if (!picture) throw InvalidStateError("the picture's samples have been released");
    const int lumaWidth = 16 * mcuColumns();
    const int chromaWidth = 8 * mcuColumns();
    if (band.lumaStride != lumaWidth) {
        band.lumaStride = lumaWidth;
        band.chromaStride = chromaWidth;
        band.samples.assign(16 * static_cast<std::size_t>(lumaWidth) +
                                16 * static_cast<std::size_t>(chromaWidth),
                            0.0f);
        band.chromaPair.assign(4 * static_cast<std::size_t>(std::max(imageWidth, 2)), 0.0f);
    }
    // What the blocks may read (the edge rule): luminance columns up to lastColumn, chroma rows
    // and columns up to lastChromaRow and lastChromaColumn, and luminance rows up to
    // 2 lastChromaRow + 1 (with a height of at least 2; with 1, row 0): the pixel rows of a
    // chroma row are exactly the luminance rows beside it.
    const int lastColumn = lastLine(imageWidth, HsampFactor[0]);
    const int lastChromaRow = lastLine(imageHeight, VsampFactor[1]);
    const int lastChromaColumn = lastLine(imageWidth, HsampFactor[1]);
    const int converted = lastColumn + 1;
    const int filtered = lastChromaColumn + 1;
    const std::size_t pairStride = band.chromaPair.size() / 4;
    float* cbTop = band.chromaPair.data();
    float* cbBottom = cbTop + pairStride;
    float* crTop = cbBottom + pairStride;
    float* crBottom = crTop + pairStride;
    const IntArray& pixels = picture->getPixels();
    const auto pixelRow = [&](int row) {
        return pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(imageWidth);
    };
    const auto extend = [](float* row, int from, int width) {
        std::fill(row + from, row + width, row[from - 1]);
    };
    for (int b = 0; b < 8; ++b) {
        const int chromaRow = 8 * mcuRow + b;
        float* yTop = band.samples.data() + band.lumaOffset(2 * b);
        float* yBottom = band.samples.data() + band.lumaOffset(2 * b + 1);
        float* cb = band.samples.data() + band.chromaOffset(1, b);
        float* cr = band.samples.data() + band.chromaOffset(2, b);
        if (chromaRow > lastChromaRow && b > 0) {
            // Past the last row: the rows before are already its copies.
            std::copy(yTop - lumaWidth, yTop, yTop);
            std::copy(yTop - lumaWidth, yTop, yBottom);
            std::copy(cb - chromaWidth, cb, cb);
            std::copy(cr - chromaWidth, cr, cr);
            continue;
        }
        // A picture one pixel high takes its only row for both (so does its chroma).
        const int source = std::min(chromaRow, lastChromaRow);
        kernels().convert(pixelRow(2 * source), converted, yTop, cbTop, crTop);
        kernels().convert(pixelRow(std::min(2 * source + 1, imageHeight - 1)), converted, yBottom,
                          cbBottom, crBottom);
        if (imageWidth == 1) {  // likewise one pixel wide
            cbTop[1] = cbTop[0];
            cbBottom[1] = cbBottom[0];
            crTop[1] = crTop[0];
            crBottom[1] = crBottom[0];
        }
        kernels().downsample(cbTop, cbBottom, cb, filtered);
        kernels().downsample(crTop, crBottom, cr, filtered);
        extend(yTop, converted, lumaWidth);
        extend(yBottom, converted, lumaWidth);
        extend(cb, filtered, chromaWidth);
        extend(cr, filtered, chromaWidth);
        if (chromaRow > lastChromaRow) {
            // The first row of a band wholly past the last: both luminance rows are the last.
            std::copy(yBottom, yBottom + lumaWidth, yTop);
        }
    }
}

JpegInfo::Plane JpegInfo::DownSample(const Plane& plane, int component) const {
    Plane out(compWidth[component], compHeight[component]);
    for (int r = 0; r < out.height; ++r)
        kernels().downsample(&plane.at(2 * r, 0), &plane.at(2 * r + 1, 0), &out.at(r, 0),
                             out.width);
    return out;
}

void JpegInfo::releasePlanes() {
    for (Plane& plane : Components)
        plane = Plane(1, 1);
    picture.reset();
}

}  // namespace encengine
