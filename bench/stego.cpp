// Steganograms of a 2560 x 1600 photograph with a 2 KB payload: Embed::go (pixels to JPEG with
// F5) beside libjpeg writing the same pixels with its float DCT (what `cjpeg -dct float` runs)
// and beside `steghide embed` of the same payload into the photograph; Extract::go beside
// `steghide extract`. Times are wall-clock (steghide runs as a process). After the table the
// ratios ours / peer are printed, and the peak memory of each operation. Then the parts of the
// extraction alone (the scan's decoding, the key stream with the permutation it draws), and
// crafted steganograms that announce a 6688 x 6688 frame in 262 KB of all-zero blocks (whole,
// broken at the first scan byte, cut after 60 % of its blocks), with the time and memory it
// takes to refuse them.
//
// Needs the photograph and steghide: run bench/stego-setup first (it installs Debian's
// plasma-workspace-wallpapers and steghide). ENCENGINE_STEGO_PHOTO names another JPEG.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <jpeglib.h>

#include "bench/RatioReporter.h"
#include "bench/StegoPhoto.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/steganography/Embed.h"
#include "encengine/steganography/Extract.h"
#include "encengine/steganography/JpegInfo.h"
#include "encengine/steganography/KeyedPermutation.h"
#include "encengine/steganography/RawImage.h"
#include "tests/steganography/CraftedJpeg.h"

namespace {

using encengine::ByteArray;
using encengine::bench::image;
using encengine::bench::photo;
using encengine::bench::Photo;
using encengine::bench::photoPath;
using encengine::bench::runProcess;
using encengine::bench::work;

constexpr int kQuality = 80;

const ByteArray& key() {
    static const ByteArray k = [] {
        ByteArray out(64);
        for (int i = 0; i < 64; ++i)
            out[i] = static_cast<std::int8_t>(i * 37 + 11);
        return out;
    }();
    return k;
}

const ByteArray& payload() {
    static const ByteArray data = [] {
        ByteArray out(2048);
        std::uint32_t x = 2463534242u;
        for (auto& b : out) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            b = static_cast<std::int8_t>(x);
        }
        std::ofstream(work("payload.bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(out.data()),
                   static_cast<std::streamsize>(out.size()));
        return out;
    }();
    return data;
}

// Into a new file each time, as the peers write theirs: a file that is replaced is first
// flushed to the disk, which neither libjpeg's writer nor steghide does.
void embedOurs() {
    std::filesystem::remove(work("ours.jpg"));
    encengine::Embed::go(key(), payload(), image(), work("ours.jpg"), kQuality);
}

void writeWithLibjpeg() {
    const Photo& p = photo();
    FILE* file = std::fopen(work("libjpeg.jpg").c_str(), "wb");
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(p.width);
    cinfo.image_height = static_cast<JDIMENSION>(p.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);  // 4:2:0, Annex K Huffman tables, like cjpeg
    jpeg_set_quality(&cinfo, kQuality, TRUE);
    cinfo.dct_method = JDCT_FLOAT;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(p.rgb.data()) +
                       static_cast<std::size_t>(cinfo.next_scanline) * p.width * 3;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(file);
}

// Peak resident memory of a command in MiB, as /usr/bin/time reports it. (The kernel's own
// figure for a child of this process would include this process's memory at the fork.)
double peakMiB(const std::vector<std::string>& argv) {
    std::vector<std::string> timed{"/usr/bin/time", "-f", "%M", "-o", work("rss")};
    timed.insert(timed.end(), argv.begin(), argv.end());
    if (runProcess(timed) != 0) {
        std::fprintf(stderr, "measuring the memory of %s failed\n", argv[0].c_str());
        return -1;
    }
    double kib = -1;
    std::ifstream(work("rss")) >> kib;
    return kib / 1024.0;
}

std::vector<std::string> steghideEmbedCommand() {
    return {"steghide", "embed",
            "-cf",      photoPath(),
            "-ef",      work("payload.bin"),
            "-sf",      work("steghide.jpg"),
            "-p",       "bench password",
            "-f",       "-q"};
}

std::vector<std::string> steghideExtractCommand() {
    return {
        "steghide",           "extract", "-sf", work("steghide.jpg"), "-p", "bench password", "-xf",
        work("steghide.out"), "-f",      "-q"};
}

// Peak memory of one of our operations, run alone in a fresh process (this program again):
// the whole process, and what the operation adds to loading the photograph.
void reportPeak(benchmark::State& state, const std::string& operation) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const double peak = peakMiB({self, "--peak-of=" + operation, work("ours.jpg")});
    const double idle = peakMiB({self, "--peak-of=none", work("ours.jpg")});
    state.counters["peak_MiB"] = peak;
    state.counters["extra_MiB"] = peak - idle;
}

void BM_Embed_Ours(benchmark::State& state) {
    image();
    payload();
    for (auto _ : state)
        embedOurs();
    reportPeak(state, "embed");
}
BENCHMARK(BM_Embed_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Embed_Cjpeg(benchmark::State& state) {
    photo();
    for (auto _ : state)
        writeWithLibjpeg();
    reportPeak(state, "libjpeg");
}
BENCHMARK(BM_Embed_Cjpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Embed_Steghide(benchmark::State& state) {
    payload();
    for (auto _ : state) {
        if (runProcess(steghideEmbedCommand()) != 0) state.SkipWithError("steghide embed failed");
    }
    state.counters["peak_MiB"] = peakMiB(steghideEmbedCommand());
}
BENCHMARK(BM_Embed_Steghide)->Unit(benchmark::kMillisecond)->UseRealTime();

void extractOurs(const std::string& path) {
    if (encengine::Extract::go(key(), path) != payload()) {
        std::fprintf(stderr, "extraction gave other bytes\n");
        std::exit(1);
    }
}

void BM_Extract_Ours(benchmark::State& state) {
    embedOurs();
    for (auto _ : state)
        extractOurs(work("ours.jpg"));
    reportPeak(state, "extract");
}
BENCHMARK(BM_Extract_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Extract_Steghide(benchmark::State& state) {
    payload();
    runProcess(steghideEmbedCommand());
    for (auto _ : state) {
        if (runProcess(steghideExtractCommand()) != 0)
            state.SkipWithError("steghide extract failed");
    }
    state.counters["peak_MiB"] = peakMiB(steghideExtractCommand());
}
BENCHMARK(BM_Extract_Steghide)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Part_DecodeScan(benchmark::State& state) {
    embedOurs();
    const ByteArray file = encengine::Extract::readCarrier(work("ours.jpg"));
    for (auto _ : state)
        benchmark::DoNotOptimize(encengine::Extract::decode(file).getSize());
}
BENCHMARK(BM_Part_DecodeScan)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Part_KeyStreamAndPermutation(benchmark::State& state) {
    const int coefficients =
        encengine::JpegInfo::coefficientCount(image().getWidth(), image().getHeight());
    for (auto _ : state) {
        encengine::KeyedPermutation keyed(key(), coefficients);
        keyed.finish();
    }
}
BENCHMARK(BM_Part_KeyStreamAndPermutation)->Unit(benchmark::kMillisecond)->UseRealTime();

// The crafted steganograms: 1048344 all-zero blocks of two bits each.
std::string craftedFile(const std::string& kind) {
    encengine::test::CraftedJpeg frame{6688, 6688, 0, -1};
    if (kind == "cut") frame = {6688, 6688, frame.blocks(), frame.blocks() * 6 / 10};
    ByteArray bytes = frame.bytes();
    if (kind == "broken") bytes[frame.headerLength()] = static_cast<std::int8_t>(0xFF);
    const std::string path = work("crafted-" + kind + ".jpg");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

void refuseCrafted(const std::string& path) {
    try {
        encengine::Extract::go(key(), path);
        std::fprintf(stderr, "a crafted steganogram was read\n");
        std::exit(1);
    } catch (const encengine::Exception&) {
    }
}

void crafted(benchmark::State& state, const std::string& kind) {
    const std::string path = craftedFile(kind);
    for (auto _ : state)
        refuseCrafted(path);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    state.counters["peak_MiB"] = peakMiB({self, "--peak-of=crafted-" + kind, path});
    state.counters["extra_MiB"] =
        state.counters["peak_MiB"] - peakMiB({self, "--peak-of=none", path});
}

void BM_Crafted_AllZero(benchmark::State& state) {
    crafted(state, "zero");
}
BENCHMARK(BM_Crafted_AllZero)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Crafted_BrokenAtFirstScanByte(benchmark::State& state) {
    crafted(state, "broken");
}
BENCHMARK(BM_Crafted_BrokenAtFirstScanByte)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Crafted_CutAfter60Percent(benchmark::State& state) {
    crafted(state, "cut");
}
BENCHMARK(BM_Crafted_CutAfter60Percent)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]).rfind("--peak-of=", 0) == 0) {
        // One operation in this fresh process, for peakOf; argv[2] is the parent's steganogram.
        const std::string operation = std::string(argv[1]).substr(10);
        image();
        payload();
        if (operation == "embed") embedOurs();
        if (operation == "libjpeg") writeWithLibjpeg();
        if (operation == "extract") extractOurs(argv[2]);
        if (operation.rfind("crafted-", 0) == 0) refuseCrafted(argv[2]);
        encengine::bench::removeWorkDirectory();
        return 0;
    }
    encengine::bench::RatioReporter reporter(
        {"_Ours"}, {"_Cjpeg", "_Steghide"}, encengine::bench::RatioReporter::Clock::real,
        "ratio ours/peer (wall time; below 1: ours is faster)");
    const int result = encengine::bench::runWithRatios(argc, argv, reporter);
    encengine::bench::removeWorkDirectory();
    return result;
}
