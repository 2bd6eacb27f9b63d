// Steganograms of texts through the session object, on a 2560 x 1600 photograph: the whole
// export (encrypt, derive the F5 key, write the JPEG with F5, read it back and decrypt) and the
// whole import (pixel size from the file, F5 key, extraction, decryption), beside steghide
// embedding and extracting the same text as a file in paired rounds on the same cores (warm-up
// runs, then the two ways alternately, medians; see runPaired in bench/StegoPhoto.h); then each
// step alone, so the time of the whole can be broken down:
//   the envelope (salt, Argon2id, LZMA, EAX) and, inside it, Argon2id alone (libargon2 with the
//   text engine's costs); the F5 key (scrypt); Embed::go without payload (the JPEG encoding
//   alone) and with the envelope (encoding and embedding); the F5 key stream with the
//   permutation it draws (the serial chain of digests both directions wait for); the
//   frame-header read; the decoding of the scan alone; Extract::go; decryption of the envelope.
//
// Needs the photograph and steghide: run bench/stego-setup first.
#include <argon2.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench/StegoPhoto.h"
#include "encengine/foundation/Argon2Params.h"
#include "encengine/foundation/Platform.h"
#include "encengine/foundation/Strings.h"
#include "encengine/steganography/Embed.h"
#include "encengine/steganography/Extract.h"
#include "encengine/steganography/JpegInfo.h"
#include "encengine/steganography/KeyedPermutation.h"
#include "encengine/textengine/Encryptor.h"

namespace {

using namespace encengine;
using bench::image;
using bench::photoPath;
using bench::runProcess;
namespace bench = encengine::bench;
using bench::work;

constexpr int kQuality = 80;
// The session's password, and steghide's passphrase.
constexpr const char* kPassword = "correct horse battery staple";

Encryptor& session() {
    static Encryptor instance(u"correct horse battery staple", 0, 2, true);
    return instance;
}

// 2000 UTF-16 units of prose-like text with accented letters.
const std::u16string& text() {
    static const std::u16string t = [] {
        static const std::u16string words[] = {
            u"the ",  u"picture ",       u"hides ", u"caf\u00e9 ",  u"a ",
            u"text ", u"\u00e9t\u00e9 ", u"in ",    u"its ",        u"coefficients, ",
            u"and ",  u"nobody ",        u"sees. ", u"na\u00efve ", u"42 "};
        std::mt19937 rng(7);
        std::u16string out;
        while (out.size() < 2000)
            out += words[rng() % 15];
        out.resize(2000);
        out.back() = u'.';
        const ByteArray utf8 = Strings::toUTF8ByteArray(out);
        std::ofstream(work("text.txt"), std::ios::binary)
            .write(reinterpret_cast<const char*>(utf8.data()),
                   static_cast<std::streamsize>(utf8.size()));
        return out;
    }();
    return t;
}

// A steganogram of the text, written once by the export.
const std::string& steganogram() {
    static const std::string path = [] {
        const std::string p = work("exported.jpg");
        session().exportTextToSteganogram(text(), image(), p, kQuality);
        return p;
    }();
    return path;
}

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "%s gave another text\n", what);
        std::exit(1);
    }
}

// Into a new file each time, as the application exports (a file that is replaced is first
// flushed to the disk, which costs milliseconds more).
void exportOnce() {
    std::filesystem::remove(work("export.jpg"));
    session().exportTextToSteganogram(text(), image(), work("export.jpg"), kQuality);
}

void importOnce() {
    check(session().importTextFromSteganogram(steganogram(), -1, -1) == text(), "the import");
}

std::vector<std::string> steghideEmbedCommand() {
    return {"steghide",           "embed", "-cf",     photoPath(), "-ef", work("text.txt"), "-sf",
            work("steghide.jpg"), "-p",    kPassword, "-f",        "-q"};
}

std::vector<std::string> steghideExtractCommand() {
    return {"steghide",           "extract", "-sf", work("steghide.jpg"), "-p", kPassword, "-xf",
            work("steghide.txt"), "-f",      "-q"};
}

// The whole export and import beside steghide, in paired rounds (see bench/StegoPhoto.h).
bool comparePaired(int warmups, int rounds) {
    image();
    text();
    steganogram();
    if (runProcess(steghideEmbedCommand()) != 0) {
        std::fprintf(stderr, "steghide embed failed: run bench/stego-setup\n");
        return false;
    }
    return bench::runPaired({{"export", exportOnce, steghideEmbedCommand()},
                             {"import", importOnce, steghideExtractCommand()}},
                            warmups, rounds);
}

void BM_ImportGivenSize(benchmark::State& state) {
    const std::string& path = steganogram();
    for (auto _ : state) {
        check(session().importTextFromSteganogram(path, image().getWidth(), image().getHeight()) ==
                  text(),
              "the import");
    }
}
BENCHMARK(BM_ImportGivenSize)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- the steps ---------------------------------------------------------------------------------

void BM_Step_Envelope(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(session().encryptStringToBytesVer3(text(), true));
}
BENCHMARK(BM_Step_Envelope)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Step_Argon2id(benchmark::State& state) {
    const Argon2Params p = Argon2Params::getParameters(2, 3, std::nullopt);
    std::uint8_t master[256] = {1}, salt[16] = {2}, out[256];
    for (auto _ : state) {
        argon2id_hash_raw(static_cast<std::uint32_t>(p.getT()),
                          static_cast<std::uint32_t>(p.getM()),
                          static_cast<std::uint32_t>(p.getH()), master, sizeof master, salt,
                          sizeof salt, out, sizeof out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_Step_Argon2id)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Step_F5Key(benchmark::State& state) {
    const ByteArray hash(64, 3);
    const ByteArray salt = Strings::toByteArray(u"25601600");
    for (auto _ : state)
        benchmark::DoNotOptimize(session().deriveParamsScrypt(salt, 64, 8, 2, 2, &hash).key);
}
BENCHMARK(BM_Step_F5Key)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Step_JpegOnly(benchmark::State& state) {
    image();
    for (auto _ : state)
        Embed::go(ByteArray(64, 5), nullptr, image(), work("plain.jpg"), kQuality);
}
BENCHMARK(BM_Step_JpegOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Step_EmbedGo(benchmark::State& state) {
    const ByteArray envelope = session().encryptStringToBytesVer3(text(), true);
    for (auto _ : state)
        Embed::go(ByteArray(64, 5), envelope, image(), work("step.jpg"), kQuality);
    state.counters["envelope_bytes"] = static_cast<double>(envelope.size());
}
BENCHMARK(BM_Step_EmbedGo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Step_KeyStream(benchmark::State& state) {
    const int coefficients = JpegInfo::coefficientCount(image().getWidth(), image().getHeight());
    for (auto _ : state) {
        KeyedPermutation keyed(ByteArray(64, 5), coefficients);
        keyed.finish();
    }
}
BENCHMARK(BM_Step_KeyStream)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Step_DecodeScan(benchmark::State& state) {
    const ByteArray file = Extract::readCarrier(steganogram());
    for (auto _ : state)
        benchmark::DoNotOptimize(Extract::decode(file).getSize());
}
BENCHMARK(BM_Step_DecodeScan)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Step_FrameSize(benchmark::State& state) {
    const std::string& path = steganogram();
    for (auto _ : state)
        benchmark::DoNotOptimize(encengine::platform::ImageSize::ofJpegFile(path));
}
BENCHMARK(BM_Step_FrameSize)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Step_ExtractGo(benchmark::State& state) {
    const ByteArray envelope = session().encryptStringToBytesVer3(text(), true);
    Embed::go(ByteArray(64, 5), envelope, image(), work("step.jpg"), kQuality);
    for (auto _ : state)
        check(Extract::go(ByteArray(64, 5), work("step.jpg")) == envelope, "the extraction");
}
BENCHMARK(BM_Step_ExtractGo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Step_Decrypt(benchmark::State& state) {
    const ByteArray envelope = session().encryptStringToBytesVer3(text(), true);
    for (auto _ : state)
        check(session().decryptStringFromBytesVerX(envelope) == text(), "the decryption");
}
BENCHMARK(BM_Step_Decrypt)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return bench::pairedMain(argc, argv, comparePaired);
}
