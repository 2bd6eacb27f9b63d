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

// Shrinking widens the kernel by the step (input pixels per output pixel), so that it still
// low-passes: Lanczos-3 reaches 3 steps to each side.
double supportOf(int inSize, int outSize)
{
    return 3.0 * std::max(static_cast<double>(inSize) / outSize, 1.0);
}

// Coefficients kept per output sample: all the taps a window can hold, rounded up to even.
long long strideOf(int inSize, int outSize)
{
    const long long taps = static_cast<long long>(std::ceil(supportOf(inSize, outSize))) * 2 + 1;
    return taps + (taps & 1);
}

// What a kernel's tables take.
double kernelBytes(int inSize, int outSize)
{
    return static_cast<double>(outSize) *
           (static_cast<double>(strideOf(inSize, outSize)) * sizeof(std::int16_t) + 2.0 * sizeof(int));
}

Kernel makeKernel(int inSize, int outSize)
{
    // Pixel centres sit at half-integer positions; output pixel i covers the input from i x step to
    // (i + 1) x step.
    const double step = static_cast<double>(inSize) / outSize;
    const double stretch = std::max(step, 1.0);
    const double support = supportOf(inSize, outSize);
    Kernel k;
    k.stride = static_cast<int>(strideOf(inSize, outSize));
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

// ---- plain loops ----------------------------------------------------------------------------
// One output row each: the horizontal pass reads one input row, the vertical pass the rows its
// taps name (rows[t] for tap t).

void horizontalPlain(const Kernel& k, const std::uint8_t* src, std::uint8_t* dst, int outWidth)
{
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

void verticalPlain(const Kernel& k, int y, const std::uint8_t* const* rows, std::uint8_t* dst, int rowBytes)
{
    const std::int16_t* c = &k.coefficients[static_cast<std::size_t>(y) * static_cast<std::size_t>(k.stride)];
    const int n = k.count[static_cast<std::size_t>(y)];
    for (int x = 0; x < rowBytes; ++x) {
        std::int32_t s = half;
        for (int t = 0; t < n; ++t) {
            s += rows[t][x] * c[t];
        }
        dst[x] = clampToByte(s);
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

void horizontalSse2(const Kernel& k, const std::uint8_t* src, std::uint8_t* dst, int outWidth)
{
    const __m128i zero = _mm_setzero_si128();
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

void verticalSse2(const Kernel& k, int y, const std::uint8_t* const* rows, std::uint8_t* dst, int rowBytes)
{
    const __m128i zero = _mm_setzero_si128();
    const std::int16_t* c = &k.coefficients[static_cast<std::size_t>(y) * static_cast<std::size_t>(k.stride)];
    const int n = k.count[static_cast<std::size_t>(y)];
    const int vectorBytes = rowBytes & ~15;
    for (int x = 0; x < vectorBytes; x += 16) {
        __m128i s0 = _mm_set1_epi32(half), s1 = s0, s2 = s0, s3 = s0;
        for (int t = 0; t < n; t += 2) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + x));
            const __m128i b =
                t + 1 < n ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t + 1] + x)) : zero;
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
            s += rows[t][x] * c[t];
        }
        dst[x] = clampToByte(s);
    }
}

#endif

// ---- threads --------------------------------------------------------------------------------

// Runs body(part, begin, end) over [0, n) in `threads` contiguous parts, the last on this thread.
template <typename Body>
void inParts(int n, int threads, const Body& body)
{
    threads = std::clamp(threads, 1, std::max(1, n));
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<std::size_t>(threads));  // no allocation once threads run
    int begin = 0;
    for (int part = 0; part < threads - 1; ++part) {
        const int end = static_cast<int>(static_cast<long long>(n) * (part + 1) / threads);
        try {
            helpers.emplace_back([&body, part, begin, end] { body(part, begin, end); });
        } catch (const std::system_error&) {
            body(part, begin, end);  // no thread to be had: this one does the part
        }
        begin = end;
    }
    body(threads - 1, begin, n);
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

    const double acrossTaps = across ? static_cast<double>(strideOf(inW, outW)) : 0.0;
    const double downTaps = down ? static_cast<double>(strideOf(inH, outH)) : 0.0;
    const double work = static_cast<double>(outW) * (inH * acrossTaps + outH * downTaps);
    const int threads = std::clamp(settings.threads > 0 ? settings.threads : chooseThreads(4.0 * work), 1, outH);

    // Each thread keeps the horizontally scaled rows its vertical taps still need in a ring of
    // as many rows as the longest vertical kernel: the whole intermediate picture never exists.
    const double ringRows = across && down ? downTaps : 0.0;
    const double bytes = 4.0 * outW * outH + threads * ringRows * 4.0 * outW + (direct ? 0.0 : 4.0 * inW * inH) +
                         (across ? kernelBytes(inW, outW) : 0.0) + (down ? kernelBytes(inH, outH) : 0.0);
    // Sizes in doubles: no product above can overflow, and every buffer is counted before any
    // is made.
    if (bytes > physicalMemoryBytes()) {
        return std::nullopt;
    }
    // The tables are small beside the pictures; should the memory still run out, there is no
    // image rather than an end of the program.
    Kernel horizontal;
    Kernel vertical;
    std::vector<std::vector<const std::uint8_t*>> rowLists;
    try {
        horizontal = across ? makeKernel(inW, outW) : Kernel{};
        vertical = down ? makeKernel(inH, outH) : Kernel{};
        rowLists.assign(static_cast<std::size_t>(threads),
                        std::vector<const std::uint8_t*>(static_cast<std::size_t>(std::max(1, vertical.stride))));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    const std::size_t ringBytes = static_cast<std::size_t>(ringRows) * static_cast<std::size_t>(outW) * 4u;

    QImage result(outW, outH, QImage::Format_ARGB32);
    if (result.isNull()) {
        return std::nullopt;  // QImage refuses the size, or the memory is not there
    }
    const QImage source = direct ? image : image.convertToFormat(QImage::Format_ARGB32);
    if (source.isNull()) {
        return std::nullopt;
    }
    result.setColorSpace(image.colorSpace());
    std::vector<std::unique_ptr<std::uint8_t[]>> rings(static_cast<std::size_t>(threads));
    for (auto& ring : rings) {
        if (ringBytes > 0) {
            ring.reset(new (std::nothrow) std::uint8_t[ringBytes]);
            if (!ring) {
                return std::nullopt;
            }
        }
    }

    auto horizontalRow = &horizontalPlain;
    auto verticalRow = &verticalPlain;
#if defined(__SSE2__)
    if (settings.vectorised) {
        horizontalRow = &horizontalSse2;
        verticalRow = &verticalSse2;
    }
#endif
    const std::uint8_t* in = source.constBits();
    const auto inLine = static_cast<std::ptrdiff_t>(source.bytesPerLine());
    std::uint8_t* out = result.bits();
    const auto outLine = static_cast<std::ptrdiff_t>(result.bytesPerLine());
    const auto rowBytes = static_cast<std::size_t>(outW) * 4u;

    // Output rows [y0, y1), on the thread that owns ring number `part`.
    const auto band = [&](int part, int y0, int y1) {
        std::vector<const std::uint8_t*>& rows = rowLists[static_cast<std::size_t>(part)];
        if (!down) {
            for (int y = y0; y < y1; ++y) {
                if (across) {
                    horizontalRow(horizontal, in + y * inLine, out + y * outLine, outW);
                } else {
                    std::memcpy(out + y * outLine, in + y * inLine, rowBytes);
                }
            }
            return;
        }
        std::uint8_t* ring = rings[static_cast<std::size_t>(part)].get();
        int next = vertical.first[static_cast<std::size_t>(y0)];  // the next input row to scale across
        for (int y = y0; y < y1; ++y) {
            const int first = vertical.first[static_cast<std::size_t>(y)];
            const int n = vertical.count[static_cast<std::size_t>(y)];
            if (across) {
                // The taps' windows only move down, so a row leaves the ring once no later
                // output row can want it.
                next = std::max(next, first);
                for (; next < first + n; ++next) {
                    horizontalRow(horizontal, in + next * inLine,
                                  ring + static_cast<std::size_t>(next % vertical.stride) * rowBytes, outW);
                }
                for (int t = 0; t < n; ++t) {
                    rows[static_cast<std::size_t>(t)] =
                        ring + static_cast<std::size_t>((first + t) % vertical.stride) * rowBytes;
                }
            } else {
                for (int t = 0; t < n; ++t) {
                    rows[static_cast<std::size_t>(t)] = in + (first + t) * inLine;
                }
            }
            verticalRow(vertical, y, rows.data(), out + y * outLine, outW * 4);
        }
    };
    try {
        inParts(outH, threads, band);
    } catch (const std::bad_alloc&) {
        return std::nullopt;  // only before any part has started
    }
    return result;
}

}  // namespace detail

std::optional<QImage> extResizeVIWithScalingFactor(const QImage& image, double factor)
{
    return detail::resampleLanczos3(image, factor, {});
}

}  // namespace ui::dialogs
