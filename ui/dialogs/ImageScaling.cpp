#include "ui/dialogs/ImageScaling.h"

#include <QColorSpace>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ui::dialogs {

namespace {

// Coefficients are fixed-point with this many fraction bits, so that a pair of them and a pair of
// samples make one 16 x 16 -> 32-bit multiply-add. Each quantised kernel sums to exactly 1.0, so a
// flat picture stays flat to the last bit.
constexpr int fractionBits = 14;
constexpr std::int32_t one = 1 << fractionBits;
constexpr std::int32_t half = 1 << (fractionBits - 1);

double lanczos3(double x)
{
    constexpr double pi = 3.14159265358979323846;
    if (x == 0.0) {
        return 1.0;
    }
    if (x <= -3.0 || x >= 3.0) {
        return 0.0;
    }
    const double a = pi * x;
    const double b = a / 3.0;
    return (std::sin(a) / a) * (std::sin(b) / b);
}

// The taps of one axis: for output sample i, `count[i]` coefficients from `coefficients[i *
// stride]` weighting the input samples from `first[i]` on. The stride is even and the row padded
// with zeros, so coefficients can be read in pairs.
struct Kernel {
    int stride = 0;
    std::vector<int> first;
    std::vector<int> count;
    std::vector<std::int16_t> coefficients;
};

Kernel makeKernel(int inSize, int outSize)
{
    // Pixel centres sit at half-integer positions; output pixel i covers the input from i x step to
    // (i + 1) x step. Shrinking widens the kernel by the step, so that it still low-passes.
    const double step = static_cast<double>(inSize) / outSize;
    const double stretch = std::max(step, 1.0);
    const double support = 3.0 * stretch;
    Kernel k;
    k.stride = static_cast<int>(std::ceil(support)) * 2 + 1;
    k.stride += k.stride & 1;
    k.first.resize(static_cast<std::size_t>(outSize));
    k.count.resize(static_cast<std::size_t>(outSize));
    k.coefficients.assign(static_cast<std::size_t>(outSize) * static_cast<std::size_t>(k.stride), 0);
    std::vector<double> weights(static_cast<std::size_t>(k.stride));
    for (int i = 0; i < outSize; ++i) {
        const double centre = (i + 0.5) * step;
        const int lo = std::clamp(static_cast<int>(std::floor(centre - support + 0.5)), 0, inSize - 1);
        const int hi = std::min(inSize, static_cast<int>(std::floor(centre + support + 0.5)));
        const int n = std::clamp(hi - lo, 1, std::min(k.stride, inSize - lo));
        double sum = 0;
        for (int t = 0; t < n; ++t) {
            weights[static_cast<std::size_t>(t)] = lanczos3((lo + t + 0.5 - centre) / stretch);
            sum += weights[static_cast<std::size_t>(t)];
        }
        std::int16_t* row = &k.coefficients[static_cast<std::size_t>(i) * static_cast<std::size_t>(k.stride)];
        std::int32_t total = 0;
        int largest = 0;
        for (int t = 0; t < n; ++t) {
            // Normalised taps stay well inside (-2, 2): the clamp only keeps the int16 sound.
            const double w = sum != 0.0 ? weights[static_cast<std::size_t>(t)] / sum : (t == 0 ? 1.0 : 0.0);
            const auto q = static_cast<std::int32_t>(std::lround(std::clamp(w, -1.99, 1.99) * one));
            row[t] = static_cast<std::int16_t>(q);
            total += q;
            if (std::abs(row[t]) > std::abs(row[largest])) {
                largest = t;
            }
        }
        row[largest] = static_cast<std::int16_t>(row[largest] + (one - total));
        k.first[static_cast<std::size_t>(i)] = lo;
        k.count[static_cast<std::size_t>(i)] = n;
    }
    return k;
}

inline std::uint8_t clampToByte(std::int32_t sum)
{
    return static_cast<std::uint8_t>(std::clamp(sum >> fractionBits, 0, 255));
}

// A picture as plain memory: rows of 4-byte pixels.
struct Plane {
    const std::uint8_t* bits;
    std::ptrdiff_t bytesPerLine;
};
struct MutablePlane {
    std::uint8_t* bits;
    std::ptrdiff_t bytesPerLine;
};

// ---- plain loops ----------------------------------------------------------------------------

void horizontalPlain(const Kernel& k, Plane in, MutablePlane out, int outWidth, int y0, int y1)
{
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* src = in.bits + y * in.bytesPerLine;
        std::uint8_t* dst = out.bits + y * out.bytesPerLine;
        for (int i = 0; i < outWidth; ++i) {
            const std::int16_t* c = &k.coefficients[static_cast<std::size_t>(i) * static_cast<std::size_t>(k.stride)];
            const std::uint8_t* p = src + 4 * k.first[static_cast<std::size_t>(i)];
            std::int32_t s0 = half, s1 = half, s2 = half, s3 = half;
            for (int t = 0; t < k.count[static_cast<std::size_t>(i)]; ++t) {
                s0 += p[4 * t + 0] * c[t];
                s1 += p[4 * t + 1] * c[t];
                s2 += p[4 * t + 2] * c[t];
                s3 += p[4 * t + 3] * c[t];
            }
            dst[4 * i + 0] = clampToByte(s0);
            dst[4 * i + 1] = clampToByte(s1);
            dst[4 * i + 2] = clampToByte(s2);
            dst[4 * i + 3] = clampToByte(s3);
        }
    }
}

void verticalPlain(const Kernel& k, Plane in, MutablePlane out, int rowBytes, int y0, int y1)
{
    std::vector<std::int32_t> sums(static_cast<std::size_t>(rowBytes));
    for (int y = y0; y < y1; ++y) {
        std::fill(sums.begin(), sums.end(), half);
        const std::int16_t* c = &k.coefficients[static_cast<std::size_t>(y) * static_cast<std::size_t>(k.stride)];
        const int first = k.first[static_cast<std::size_t>(y)];
        for (int t = 0; t < k.count[static_cast<std::size_t>(y)]; ++t) {
            const std::uint8_t* src = in.bits + (first + t) * in.bytesPerLine;
            const std::int32_t w = c[t];
            std::int32_t* s = sums.data();
            for (int x = 0; x < rowBytes; ++x) {
                s[x] += src[x] * w;
            }
        }
        std::uint8_t* dst = out.bits + y * out.bytesPerLine;
        for (int x = 0; x < rowBytes; ++x) {
            dst[x] = clampToByte(sums[static_cast<std::size_t>(x)]);
        }
    }
}

// ---- SSE2 -----------------------------------------------------------------------------------
// Two taps at a time: the bytes of two pixels (or two rows) interleaved and widened to 16 bits
// meet a pair of coefficients in one multiply-add, giving four 32-bit sums per instruction.

#if defined(__SSE2__)

inline __m128i pairOf(const std::int16_t* c)
{
    std::int32_t both;
    std::memcpy(&both, c, sizeof both);  // c[0] in the low half: it weights the even lanes
    return _mm_set1_epi32(both);
}

inline __m128i load4(const std::uint8_t* p)
{
    std::int32_t v;
    std::memcpy(&v, p, sizeof v);
    return _mm_cvtsi32_si128(v);
}

void horizontalSse2(const Kernel& k, Plane in, MutablePlane out, int outWidth, int y0, int y1)
{
    const __m128i zero = _mm_setzero_si128();
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* src = in.bits + y * in.bytesPerLine;
        std::uint8_t* dst = out.bits + y * out.bytesPerLine;
        for (int i = 0; i < outWidth; ++i) {
            const std::int16_t* c = &k.coefficients[static_cast<std::size_t>(i) * static_cast<std::size_t>(k.stride)];
            const std::uint8_t* p = src + 4 * k.first[static_cast<std::size_t>(i)];
            const int n = k.count[static_cast<std::size_t>(i)];
            __m128i sum = _mm_set1_epi32(half);
            int t = 0;
            for (; t + 1 < n; t += 2) {
                const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 4 * t));
                const __m128i mixed = _mm_unpacklo_epi8(two, _mm_srli_si128(two, 4));
                sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpacklo_epi8(mixed, zero), pairOf(c + t)));
            }
            if (t < n) {  // the odd last tap, its partner a zero pixel under a zero coefficient
                const __m128i mixed = _mm_unpacklo_epi8(load4(p + 4 * t), zero);
                sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpacklo_epi8(mixed, zero), pairOf(c + t)));
            }
            sum = _mm_srai_epi32(sum, fractionBits);
            const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(sum, sum), zero);
            const std::int32_t v = _mm_cvtsi128_si32(bytes);
            std::memcpy(dst + 4 * i, &v, sizeof v);
        }
    }
}

void verticalSse2(const Kernel& k, Plane in, MutablePlane out, int rowBytes, int y0, int y1)
{
    const __m128i zero = _mm_setzero_si128();
    const int vectorBytes = rowBytes & ~15;
    for (int y = y0; y < y1; ++y) {
        const std::int16_t* c = &k.coefficients[static_cast<std::size_t>(y) * static_cast<std::size_t>(k.stride)];
        const int first = k.first[static_cast<std::size_t>(y)];
        const int n = k.count[static_cast<std::size_t>(y)];
        const std::uint8_t* rows = in.bits + first * in.bytesPerLine;
        std::uint8_t* dst = out.bits + y * out.bytesPerLine;
        for (int x = 0; x < vectorBytes; x += 16) {
            __m128i s0 = _mm_set1_epi32(half), s1 = s0, s2 = s0, s3 = s0;
            int t = 0;
            for (; t < n; t += 2) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows + t * in.bytesPerLine + x));
                const __m128i b = t + 1 < n ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                                  rows + (t + 1) * in.bytesPerLine + x))
                                            : zero;
                const __m128i w = pairOf(c + t);
                const __m128i lo = _mm_unpacklo_epi8(a, b);
                const __m128i hi = _mm_unpackhi_epi8(a, b);
                s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), w));
                s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), w));
                s2 = _mm_add_epi32(s2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), w));
                s3 = _mm_add_epi32(s3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), w));
            }
            s0 = _mm_srai_epi32(s0, fractionBits);
            s1 = _mm_srai_epi32(s1, fractionBits);
            s2 = _mm_srai_epi32(s2, fractionBits);
            s3 = _mm_srai_epi32(s3, fractionBits);
            const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(s0, s1), _mm_packs_epi32(s2, s3));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), bytes);
        }
        for (int x = vectorBytes; x < rowBytes; ++x) {
            std::int32_t s = half;
            for (int t = 0; t < n; ++t) {
                s += rows[t * in.bytesPerLine + x] * c[t];
            }
            dst[x] = clampToByte(s);
        }
    }
}

#endif

// ---- threads --------------------------------------------------------------------------------

// Runs body(begin, end) over [0, n) in `threads` contiguous parts, the last on this thread.
template <typename Body>
void inParts(int n, int threads, const Body& body)
{
    threads = std::clamp(threads, 1, std::max(1, n));
    std::vector<std::thread> helpers;
    int begin = 0;
    for (int part = 0; part < threads - 1; ++part) {
        const int end = static_cast<int>(static_cast<long long>(n) * (part + 1) / threads);
        try {
            helpers.emplace_back([&body, begin, end] { body(begin, end); });
        } catch (const std::system_error&) {
            body(begin, end);  // no thread to be had: this one does the part
        }
        begin = end;
    }
    body(begin, n);
    for (std::thread& helper : helpers) {
        helper.join();
    }
}

int chooseThreads(double multiplyAdds)
{
    // Below a few million multiply-adds a thread costs more than it saves.
    constexpr double perThread = 4e6;
    const int machine = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const double wanted = std::floor(multiplyAdds / perThread);
    return static_cast<int>(std::clamp(wanted, 1.0, static_cast<double>(std::min(machine, 8))));
}

// What the machine can hold at all; an allocation beyond it cannot succeed usefully.
double physicalMemoryBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        return 1ull << 40;
    }
    return static_cast<double>(pages) * static_cast<double>(pageSize);
}

// llround(size x factor) when that is a side a QImage can have, else 0.
int targetSide(int size, double factor)
{
    const double scaled = static_cast<double>(size) * factor;
    if (!(scaled >= 0.5) || scaled >= static_cast<double>(std::numeric_limits<int>::max()) - 0.5) {
        return 0;  // NaN, empty, or beyond int
    }
    return static_cast<int>(std::llround(scaled));
}

}  // namespace

namespace detail {

std::optional<QImage> resampleLanczos3(const QImage& image, double factor, const ResampleSettings& settings)
{
    if (image.isNull() || !(factor > 0.0) || !std::isfinite(factor)) {
        return std::nullopt;
    }
    const int inW = image.width();
    const int inH = image.height();
    const int outW = targetSide(inW, factor);
    const int outH = targetSide(inH, factor);
    if (outW == 0 || outH == 0) {
        return std::nullopt;
    }
    const bool across = outW != inW;  // an unchanged axis is the identity: Lanczos-3 is 1 at 0, 0 at +-1, +-2
    const bool down = outH != inH;
    // RGB32 is ARGB32 with every alpha 255: both are read as they are.
    const bool direct = image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32;

    const double pixelBytes = 4.0;
    double bytes = pixelBytes * outW * outH;
    if (across && down) {
        bytes += pixelBytes * outW * inH;
    }
    if (!direct) {
        bytes += pixelBytes * inW * inH;
    }
    if (bytes > physicalMemoryBytes()) {
        return std::nullopt;
    }

    QImage result(outW, outH, QImage::Format_ARGB32);
    if (result.isNull()) {
        return std::nullopt;  // QImage refuses the size, or the memory is not there
    }
    const QImage source = direct ? image : image.convertToFormat(QImage::Format_ARGB32);
    if (source.isNull()) {
        return std::nullopt;
    }
    result.setColorSpace(image.colorSpace());

    std::unique_ptr<std::uint8_t[]> between;
    MutablePlane middle{nullptr, 0};
    if (across && down) {
        const std::size_t size = static_cast<std::size_t>(outW) * 4u * static_cast<std::size_t>(inH);
        between.reset(new (std::nothrow) std::uint8_t[size]);
        if (!between) {
            return std::nullopt;
        }
        middle = {between.get(), static_cast<std::ptrdiff_t>(outW) * 4};
    }

    const Plane in{source.constBits(), static_cast<std::ptrdiff_t>(source.bytesPerLine())};
    const MutablePlane out{result.bits(), static_cast<std::ptrdiff_t>(result.bytesPerLine())};
    const Kernel horizontal = across ? makeKernel(inW, outW) : Kernel{};
    const Kernel vertical = down ? makeKernel(inH, outH) : Kernel{};

    auto horizontalPass = &horizontalPlain;
    auto verticalPass = &verticalPlain;
#if defined(__SSE2__)
    if (settings.vectorised) {
        horizontalPass = &horizontalSse2;
        verticalPass = &verticalSse2;
    }
#endif
    const double work = (across ? static_cast<double>(outW) * inH * horizontal.stride : 0.0) +
                        (down ? static_cast<double>(outW) * outH * vertical.stride : 0.0);
    const int threads = settings.threads > 0 ? settings.threads : chooseThreads(4.0 * work);

    if (across) {
        // Horizontal first, as far as the rows the vertical pass reads (all of them).
        const MutablePlane target = down ? middle : out;
        inParts(inH, threads, [&](int y0, int y1) { horizontalPass(horizontal, in, target, outW, y0, y1); });
    }
    if (down) {
        const Plane from = across ? Plane{middle.bits, middle.bytesPerLine} : in;
        inParts(outH, threads, [&](int y0, int y1) { verticalPass(vertical, from, out, outW * 4, y0, y1); });
    }
    if (!across && !down) {
        for (int y = 0; y < outH; ++y) {
            std::memcpy(out.bits + y * out.bytesPerLine, in.bits + y * in.bytesPerLine,
                        static_cast<std::size_t>(outW) * 4u);
        }
    }
    return result;
}

}  // namespace detail

std::optional<QImage> extResizeVIWithScalingFactor(const QImage& image, double factor)
{
    return detail::resampleLanczos3(image, factor, {});
}

}  // namespace ui::dialogs
