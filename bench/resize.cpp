// The steganogram carrier's Lanczos-3 scaling (extResizeVIWithScalingFactor) on a 4032 x 3024
// photograph, to half size and to a 1000-pixel longer side, beside libvips' vips_resize with its
// lanczos3 kernel and Qt's QImage::scaled (smooth), in the same run: wall-clock time, and the
// processor time of all threads in the "CPU" column. Each also runs once in a fresh process of
// this program to report its peak resident set.
//
// The photograph: ENCENGINE_RESIZE_PHOTO names a picture, else one of the photographs that
// bench/stego-setup installs; it is brought to 4032 x 3024 before measuring. Without any, a
// generated picture of gradients and noise stands in (the filters' cost does not depend on it).

#include "bench/RatioReporter.h"
#include "ui/dialogs/ImageScaling.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int photoWidth = 4032;
constexpr int photoHeight = 3024;

struct Target {
    const char* name;
    double factor;
};
constexpr Target half{"half", 0.5};
constexpr Target side1000{"side1000", 1000.0 / photoWidth};

const char* photoSource = "generated";

QImage loadPhoto()
{
    const char* env = std::getenv("ENCENGINE_RESIZE_PHOTO");
    const char* candidates[] = {env, "/usr/share/wallpapers/Path/contents/images/2560x1600.jpg"};
    for (const char* path : candidates) {
        if (path == nullptr || !QFileInfo::exists(QString::fromLocal8Bit(path))) {
            continue;
        }
        QImage image(QString::fromLocal8Bit(path));
        if (image.isNull()) {
            continue;
        }
        photoSource = path;
        // Filled to 4:3 and cropped about the centre.
        const QImage filled =
            image.scaled(photoWidth, photoHeight, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        return filled
            .copy((filled.width() - photoWidth) / 2, (filled.height() - photoHeight) / 2, photoWidth, photoHeight)
            .convertToFormat(QImage::Format_RGB32);
    }
    QImage image(photoWidth, photoHeight, QImage::Format_RGB32);
    QRandomGenerator random(2024);
    for (int y = 0; y < photoHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < photoWidth; ++x) {
            const int grain = static_cast<int>(random.bounded(32u));
            line[x] = qRgb((x * 255 / photoWidth + grain) & 0xff, (y * 255 / photoHeight + grain) & 0xff,
                           static_cast<int>(128 + 100 * std::sin(x * 0.01 + y * 0.013)));
        }
    }
    return image;
}

const QImage& photo()
{
    static const QImage image = loadPhoto();
    return image;
}

// ---- the three ways --------------------------------------------------------------------------

QImage ours(const QImage& image, double factor, int threads = 0)
{
    return ui::dialogs::detail::resampleLanczos3(image, factor, {true, threads}).value_or(QImage());
}

QImage qtScaled(const QImage& image, double factor)
{
    return image.scaled(static_cast<int>(std::lround(image.width() * factor)),
                        static_cast<int>(std::lround(image.height() * factor)), Qt::IgnoreAspectRatio,
                        Qt::SmoothTransformation);
}

// The same pixels as vips sees them: four 8-bit bands, interleaved, each scaled on its own.
std::size_t vipsResize(const QImage& image, double factor)
{
    VipsImage* in = vips_image_new_from_memory(image.constBits(), static_cast<std::size_t>(image.sizeInBytes()),
                                               image.width(), image.height(), 4, VIPS_FORMAT_UCHAR);
    VipsImage* out = nullptr;
    std::size_t length = 0;
    if (in != nullptr && vips_resize(in, &out, factor, "kernel", VIPS_KERNEL_LANCZOS3, nullptr) == 0) {
        void* pixels = vips_image_write_to_memory(out, &length);  // vips is lazy: this runs it
        g_free(pixels);
        g_object_unref(out);
    }
    if (in != nullptr) {
        g_object_unref(in);
    }
    return length;
}

// ---- timings ---------------------------------------------------------------------------------

void BM_ours(benchmark::State& state, Target target)
{
    const QImage& image = photo();
    for (auto _ : state) {
        QImage result = ours(image, target.factor);
        benchmark::DoNotOptimize(result.constBits());
    }
}

void BM_ours1(benchmark::State& state, Target target)
{
    const QImage& image = photo();
    for (auto _ : state) {
        QImage result = ours(image, target.factor, 1);
        benchmark::DoNotOptimize(result.constBits());
    }
}

void BM_vips(benchmark::State& state, Target target)
{
    const QImage& image = photo();
    for (auto _ : state) {
        benchmark::DoNotOptimize(vipsResize(image, target.factor));
    }
}

void BM_vips1(benchmark::State& state, Target target)
{
    const QImage& image = photo();
    const int before = vips_concurrency_get();
    vips_concurrency_set(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(vipsResize(image, target.factor));
    }
    vips_concurrency_set(before);
}

void BM_qt(benchmark::State& state, Target target)
{
    const QImage& image = photo();
    for (auto _ : state) {
        QImage result = qtScaled(image, target.factor);
        benchmark::DoNotOptimize(result.constBits());
    }
}

// Names: resize/<target>/<way>; the reporter pairs "ours" with "vips" and "qt", and the
// one-thread runs with each other.
void registerAll()
{
    for (const Target& t : {half, side1000}) {
        const std::string base = std::string("resize/") + t.name + "/";
        benchmark::RegisterBenchmark((base + "ours").c_str(), BM_ours, t)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->UseRealTime();
        benchmark::RegisterBenchmark((base + "vips").c_str(), BM_vips, t)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->UseRealTime();
        benchmark::RegisterBenchmark((base + "qt").c_str(), BM_qt, t)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->UseRealTime();
        benchmark::RegisterBenchmark((base + "ours-1thread").c_str(), BM_ours1, t)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->UseRealTime();
        benchmark::RegisterBenchmark((base + "vips-1thread").c_str(), BM_vips1, t)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->UseRealTime();
    }
}

// ---- peak memory -----------------------------------------------------------------------------

long statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, n, field) == 0) {
            return std::atol(line.c_str() + n);
        }
    }
    return -1;
}

// In a process of its own: load the photograph, run one way once, print "<resident before> <peak>"
// in KiB.
int measureOnce(const std::string& way, const std::string& target)
{
    const double factor = target == "half" ? half.factor : side1000.factor;
    const QImage& image = photo();
    // Loading and cropping the photograph peaked higher than what stays: start the peak afresh
    // (Linux's clear_refs, value 5).
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = statusKiB("VmRSS:");
    if (way == "ours") {
        benchmark::DoNotOptimize(ours(image, factor).constBits());
    } else if (way == "vips") {
        benchmark::DoNotOptimize(vipsResize(image, factor));
    } else if (way == "qt") {
        benchmark::DoNotOptimize(qtScaled(image, factor).constBits());
    }
    std::printf("%ld %ld\n", before, statusKiB("VmHWM:"));
    return 0;
}

void reportPeakMemory(const char* self)
{
    std::printf("\nPeak resident set, each way once in a fresh process (the photograph alone: %.1f MiB of "
                "pixels)\n",
                photo().sizeInBytes() / 1048576.0);
    std::printf("  %-10s %-6s %12s %14s\n", "target", "way", "peak MiB", "added MiB");
    for (const char* target : {"half", "side1000"}) {
        for (const char* way : {"ours", "vips", "qt"}) {
            const std::string command = std::string("'") + self + "' --measure-rss " + way + " " + target;
            FILE* child = popen(command.c_str(), "r");
            long before = 0;
            long peak = 0;
            if (child == nullptr || std::fscanf(child, "%ld %ld", &before, &peak) != 2) {
                std::printf("  %-10s %-6s (not measured)\n", target, way);
            } else {
                std::printf("  %-10s %-6s %12.1f %14.1f\n", target, way, peak / 1024.0, (peak - before) / 1024.0);
            }
            if (child != nullptr) {
                pclose(child);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (VIPS_INIT(argv[0]) != 0) {
        std::fprintf(stderr, "libvips does not start\n");
        return 1;
    }
    vips_cache_set_max(0);  // every iteration computes afresh
    if (argc == 4 && std::strcmp(argv[1], "--measure-rss") == 0) {
        return measureOnce(argv[2], argv[3]);
    }
    photo();
    std::printf("Photograph: %s, brought to %d x %d; vips threads: %d\n", photoSource, photoWidth, photoHeight,
                vips_concurrency_get());
    registerAll();
    // The ratios compare processor time of all the process's threads: the work each way does,
    // which holds on a busy machine, where wall-clock time of threaded code does not.
    encengine::bench::RatioReporter reporter({"ours"}, {"vips", "qt"}, encengine::bench::RatioReporter::Clock::cpu,
                                             "ours / peer (median processor time, all threads):");
    const int result = encengine::bench::runWithRatios(argc, argv, reporter);
    reportPeakMemory(std::filesystem::read_symlink("/proc/self/exe").c_str());
    vips_shutdown();
    return result;
}
