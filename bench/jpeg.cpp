// The steganogram JPEG encoder beside libjpeg-turbo, at 2560 x 1600 (the photograph "Path") and
// 3840 x 2400 (the same photograph decoded at 3/2 scale by libjpeg):
//   Encode: Embed::go without payload (pixels to a JPEG file) beside libjpeg writing the same
//     pixels at the same quality with its float DCT to a file (what `cjpeg -dct float` runs,
//     minus reading the input file);
//   Peak: the peak resident memory (/usr/bin/time's maximum resident set) of a fresh process
//     that holds the picture's pixels and runs one operation: Embed::go with a 2.7 KB payload,
//     the session's whole steganogram export of a 2000-character text, and `steghide embed` of
//     the payload into a JPEG of the same pixels. "extra" is what the operation adds to the
//     process holding the pixels.
// After the table the ratios ours / peer are printed (medians when repetitions are asked for).
//
// Needs the photograph and steghide: run bench/stego-setup first.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "bench/BenchData.h"
#include "bench/RatioReporter.h"
#include "bench/StegoPhoto.h"
#include "encengine/steganography/Embed.h"
#include "encengine/steganography/RawImage.h"
#include "encengine/textengine/Encryptor.h"

namespace {

using encengine::ByteArray;
using encengine::IntArray;
using encengine::RawImage;
using encengine::bench::Photo;
using encengine::bench::photoPath;
using encengine::bench::runProcess;
using encengine::bench::work;

constexpr int kQuality = 80;

struct Size {
    const char* name;
    int scale;  // libjpeg's decoding scale, in eighths
};
constexpr Size kSizes[] = {{"2560x1600", 8}, {"3840x2400", 12}};

struct JpegError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void onJpegError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// Decodes the photograph at scale / 8 of its size, handing each RGB row to `row` (the row's
// index, its samples) after `size` (width, height); the program ends when there is none.
template <typename Size, typename Row>
void decodePhotograph(int scale, Size size, Row row) {
    FILE* file = std::fopen(photoPath().c_str(), "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "no photograph at %s: run bench/stego-setup\n", photoPath().c_str());
        std::exit(1);
    }
    jpeg_decompress_struct cinfo{};
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onJpegError;
    if (setjmp(err.jump)) {
        std::fprintf(stderr, "cannot decode %s\n", photoPath().c_str());
        std::exit(1);
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    cinfo.scale_num = static_cast<unsigned>(scale);
    cinfo.scale_denom = 8;
    jpeg_start_decompress(&cinfo);
    size(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
    std::vector<unsigned char> samples(static_cast<std::size_t>(cinfo.output_width) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = static_cast<int>(cinfo.output_scanline);
        JSAMPROW line = samples.data();
        jpeg_read_scanlines(&cinfo, &line, 1);
        row(y, samples.data());
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
}

Photo decodeRgb(int scale) {
    Photo out;
    decodePhotograph(
        scale,
        [&out](int width, int height) {
            out.width = width;
            out.height = height;
            out.rgb.resize(static_cast<std::size_t>(width) * height * 3);
        },
        [&out](int y, const unsigned char* samples) {
            std::copy(samples, samples + 3 * out.width,
                      out.rgb.begin() + static_cast<std::ptrdiff_t>(y) * out.width * 3);
        });
    return out;
}

// The pixels alone, without the RGB samples beside them (for the memory measurements).
RawImage decodePixels(int scale) {
    int width = 0;
    IntArray pixels;
    decodePhotograph(
        scale,
        [&](int w, int h) {
            width = w;
            pixels.resize(static_cast<std::size_t>(w) * h);
        },
        [&](int y, const unsigned char* rgb) {
            for (int x = 0; x < width; ++x) {
                pixels[static_cast<std::size_t>(y) * width + x] =
                    rgb[3 * x] << 16 | rgb[3 * x + 1] << 8 | rgb[3 * x + 2];
            }
        });
    const int height = static_cast<int>(pixels.size() / static_cast<std::size_t>(width));
    return RawImage(std::move(pixels), width, height);
}

RawImage toRawImage(const Photo& p) {
    IntArray pixels(static_cast<std::size_t>(p.width) * p.height);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = p.rgb[3 * i] << 16 | p.rgb[3 * i + 1] << 8 | p.rgb[3 * i + 2];
    return RawImage(std::move(pixels), p.width, p.height);
}

// Both forms of each size, made once.
const Photo& photo(int size) {
    static Photo photos[2];
    if (photos[size].rgb.empty()) photos[size] = decodeRgb(kSizes[size].scale);
    return photos[size];
}

const RawImage& image(int size) {
    static std::optional<RawImage> images[2];
    if (!images[size]) images[size].emplace(toRawImage(photo(size)));
    return *images[size];
}

const ByteArray& key() {
    static const ByteArray k = encengine::bench::randomBytes(64, 11);
    return k;
}

// 2.7 KB, the size of the envelope of a long text.
const ByteArray& payload() {
    static const ByteArray data = [] {
        ByteArray out = encengine::bench::randomBytes(2700, 12);
        std::ofstream(work("payload.bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(out.data()),
                   static_cast<std::streamsize>(out.size()));
        return out;
    }();
    return data;
}

// 2000 characters of prose for the session's export.
const std::u16string& text() {
    static const std::u16string t = [] {
        std::u16string out;
        while (out.size() < 2000)
            out += u"the picture hides a text in its coefficients, and nobody sees. ";
        out.resize(2000);
        return out;
    }();
    return t;
}

void writeWithLibjpeg(const Photo& p, const std::string& path, int quality,
                      bool fullChroma = false) {
    FILE* file = std::fopen(path.c_str(), "wb");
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
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.dct_method = JDCT_FLOAT;
    if (fullChroma) {
        cinfo.comp_info[0].h_samp_factor = 1;
        cinfo.comp_info[0].v_samp_factor = 1;
    }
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

// The JPEG of each size that steghide embeds into: libjpeg's, at quality 80 with full-size
// chroma (4:4:4), as the photograph itself is stored.
const std::string& cover(int size) {
    static std::string paths[2];
    if (paths[size].empty()) {
        paths[size] = work(std::string("cover-") + kSizes[size].name + ".jpg");
        writeWithLibjpeg(photo(size), paths[size], kQuality, true);
    }
    return paths[size];
}

std::vector<std::string> steghideEmbedCommand(const std::string& coverPath) {
    return {"steghide", "embed", "-cf", coverPath, "-ef", work("payload.bin"), "-sf",
            work("steghide.jpg"), "-p", "bench password", "-f", "-q"};
}

// Peak resident memory of a command in MiB, as /usr/bin/time reports it.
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

// Runs one operation in this fresh process, which holds only the picture's pixels (as the
// application does when it exports), for peakMiB.
int runForPeak(const std::string& operation, int size) {
    const RawImage picture = decodePixels(kSizes[size].scale);
    payload();
    if (operation == "embed") {
        encengine::Embed::go(key(), payload(), picture, work("peak.jpg"), kQuality);
    } else if (operation == "export") {
        encengine::Encryptor session(u"correct horse battery staple", 0, 2, true);
        session.exportTextToSteganogram(text(), picture, work("peak.jpg"), kQuality);
    }
    return 0;
}

void reportPeak(benchmark::State& state, const std::string& operation, int size) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string which = std::to_string(size);
    const double peak = peakMiB({self, "--peak-of=" + operation, which});
    const double idle = peakMiB({self, "--peak-of=none", which});
    state.counters["peak_MiB"] = peak;
    state.counters["extra_MiB"] = peak - idle;
}

// Our writes go into a new file each time, as libjpeg's and steghide's do: a file that is
// replaced is first flushed to the disk, which neither peer does.
void encodeOurs(benchmark::State& state, int size) {
    const RawImage& picture = image(size);
    for (auto _ : state) {
        std::filesystem::remove(work("ours.jpg"));
        encengine::Embed::go(key(), nullptr, picture, work("ours.jpg"), kQuality);
    }
}

void encodeLibjpeg(benchmark::State& state, int size) {
    const Photo& p = photo(size);
    for (auto _ : state)
        writeWithLibjpeg(p, work("libjpeg.jpg"), kQuality);
}

void embedOurs(benchmark::State& state, int size) {
    const RawImage& picture = image(size);
    for (auto _ : state) {
        std::filesystem::remove(work("embedded.jpg"));
        encengine::Embed::go(key(), payload(), picture, work("embedded.jpg"), kQuality);
    }
    reportPeak(state, "embed", size);
}

void exportOurs(benchmark::State& state, int size) {
    encengine::Encryptor session(u"correct horse battery staple", 0, 2, true);
    const RawImage& picture = image(size);
    for (auto _ : state) {
        std::filesystem::remove(work("exported.jpg"));
        session.exportTextToSteganogram(text(), picture, work("exported.jpg"), kQuality);
    }
    reportPeak(state, "export", size);
}

void embedSteghide(benchmark::State& state, int size) {
    const std::vector<std::string> command = steghideEmbedCommand(cover(size));
    for (auto _ : state) {
        if (runProcess(command) != 0) state.SkipWithError("steghide embed failed");
    }
    state.counters["peak_MiB"] = peakMiB(command);
}

void registerAll() {
    for (int size = 0; size < 2; ++size) {
        const std::string name = kSizes[size].name;
        const auto add = [&](const std::string& what, void (*run)(benchmark::State&, int)) {
            benchmark::RegisterBenchmark(("BM_" + what + "/" + name).c_str(), run, size)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        };
        add("Encode_Ours", encodeOurs);
        add("Encode_Cjpeg", encodeLibjpeg);
        add("Embed_Ours", embedOurs);
        add("Export_Ours", exportOurs);
        add("Embed_Steghide", embedSteghide);
    }
}

// Paired rounds (see bench/StegoPhoto.h): the encoding beside libjpeg's in this process, and
// the embedding at 3840 x 2400 beside steghide's.
bool comparePaired(int warmups, int rounds) {
    std::vector<encengine::bench::PairedCase> cases;
    for (int size = 0; size < 2; ++size) {
        image(size);
        cases.push_back({std::string("encode ") + kSizes[size].name,
                         [size] {
                             std::filesystem::remove(work("ours.jpg"));
                             encengine::Embed::go(key(), nullptr, image(size), work("ours.jpg"),
                                                  kQuality);
                         },
                         {},
                         [size] { writeWithLibjpeg(photo(size), work("libjpeg.jpg"), kQuality); }});
    }
    payload();
    cases.push_back({"embed 3840x2400",
                     [] {
                         std::filesystem::remove(work("embedded.jpg"));
                         encengine::Embed::go(key(), payload(), image(1), work("embedded.jpg"),
                                              kQuality);
                     },
                     steghideEmbedCommand(cover(1))});
    return encengine::bench::runPaired(cases, warmups, rounds);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]).rfind("--peak-of=", 0) == 0) {
        const int result = runForPeak(std::string(argv[1]).substr(10), std::stoi(argv[2]));
        encengine::bench::removeWorkDirectory();
        return result;
    }
    registerAll();
    encengine::bench::RatioReporter reporter(
        {"_Ours"}, {"_Cjpeg", "_Steghide"}, encengine::bench::RatioReporter::Clock::real,
        "ratio ours/peer (wall time; below 1: ours is faster)");
    return encengine::bench::pairedMain(argc, argv, comparePaired, &reporter);
}
