// The text codecs on 1 MiB of random bytes, encode and decode, each beside a peer where one has
// the same codec: Botan's base-64, base-32 and hex, and GMP's own radix conversion for the
// decimal codec (which runs on GMP).
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <string>

#include "bench/BenchData.h"
#include "encengine/foundation/Strings.h"
#include "encengine/textengine/Base32EAM.h"
#include "encengine/textengine/Base64.h"
#include "encengine/textengine/Hex.h"
#include "encengine/textengine/ZinBase10.h"
#include "encengine/textengine/ZinBase64.h"

#ifdef ENCENGINE_HAVE_BOTAN
#include <botan/base32.h>
#include <botan/base64.h>
#include <botan/hex.h>
#endif

using namespace encengine;

namespace {

// The raw size every codec benchmark counts per iteration: 1 << 20 = 1,048,576 bytes.
constexpr std::size_t kSize = 1 << 20;

// Built once on first use and shared by every benchmark, so all codecs see the same bytes.
const ByteArray& input() {
    static const ByteArray data = bench::randomBytes(kSize, 1);
    return data;
}

// body returns the encoded or decoded value, and DoNotOptimize keeps it from being elided. Bytes
// processed counts raw bytes, even for decoders whose input text is longer, so encode and decode
// rates compare per byte of data.
template <typename Body>
void run(benchmark::State& state, Body body) {
    for (auto _ : state)
        benchmark::DoNotOptimize(body());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSize);
}

}  // namespace

static void BM_ZinBase64_Encode(benchmark::State& s) {
    run(s, [] { return ZinBase64::encode(input()); });
}
static void BM_ZinBase64_Decode(benchmark::State& s) {
    // The text is encoded once, outside the loop, so only decoding is timed.
    const ByteArray text = ZinBase64::encode(input());
    run(s, [&] { return ZinBase64::decode(text); });
}
static void BM_Base32EAM_Encode(benchmark::State& s) {
    run(s, [] { return Base32EAM::encode(input()); });
}
static void BM_Base32EAM_Decode(benchmark::State& s) {
    // This codec's text form is a UTF-16 string, so the decoder takes that type.
    const std::u16string text = Base32EAM::encode(input());
    run(s, [&] { return Base32EAM::decode(text); });
}
static void BM_Base64Legacy_Encode(benchmark::State& s) {
    // This codec is used through an instance. One const instance serves every iteration.
    const Base64 codec;
    run(s, [&] { return codec.encode(input()); });
}
static void BM_Base64Legacy_Decode(benchmark::State& s) {
    const Base64 codec;
    const ByteArray text = codec.encode(input());
    run(s, [&] { return codec.decode(text); });
}
static void BM_Hex_Encode(benchmark::State& s) {
    run(s, [] { return Hex::encode(input()); });
}
static void BM_Hex_Decode(benchmark::State& s) {
    // The decoder's input is produced by toHexString, not by Hex::encode.
    const std::u16string text = Hex::toHexString(input());
    run(s, [&] { return Hex::decode(text); });
}
// The decimal codec also at a quarter of the size, to show how its time grows with the length.
static void BM_ZinBase10_Encode(benchmark::State& s) {
    // A prefix of the shared input, range(0) bytes long: 262,144 for the quarter size and
    // 1,048,576 for the whole.
    const ByteArray data(input().begin(), input().begin() + s.range(0));
    for (auto _ : s)
        benchmark::DoNotOptimize(ZinBase10::encode(data));
    // Counting range(0) bytes keeps the two sizes comparable per byte. If the rate at the full
    // size is lower than at the quarter, time grows faster than the length.
    s.SetBytesProcessed(static_cast<std::int64_t>(s.iterations()) * s.range(0));
}
static void BM_ZinBase10_Decode(benchmark::State& s) {
    // The text decoded is the encoding of the same prefix that the encode benchmark uses.
    const std::u16string text =
        ZinBase10::encode(ByteArray(input().begin(), input().begin() + s.range(0)));
    for (auto _ : s)
        benchmark::DoNotOptimize(ZinBase10::decode(text));
    s.SetBytesProcessed(static_cast<std::int64_t>(s.iterations()) * s.range(0));
}
BENCHMARK(BM_ZinBase64_Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZinBase64_Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base32EAM_Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base32EAM_Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64Legacy_Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64Legacy_Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hex_Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hex_Decode)->Unit(benchmark::kMillisecond);
// kSize / 4 = 262,144 and kSize = 1,048,576.
BENCHMARK(BM_ZinBase10_Encode)->Arg(kSize / 4)->Arg(kSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZinBase10_Decode)->Arg(kSize / 4)->Arg(kSize)->Unit(benchmark::kMillisecond);

// GMP alone: import and decimal text, and back, without our framing.
static void BM_Peer_GMP_ToDecimal(benchmark::State& s) {
    // mpz_import reads kSize one-byte words, most significant first. Any leading zero bytes
    // therefore leave no digits.
    run(s, [] {
        mpz_t n;
        mpz_init(n);
        mpz_import(n, kSize, 1, 1, 1, 0, input().data());
        // GMP documents that mpz_get_str needs mpz_sizeinbase(n, 10) + 2 bytes. That is room for a
        // sign and the terminator, since sizeinbase may overstate the count by one.
        std::string digits(mpz_sizeinbase(n, 10) + 2, '\0');
        mpz_get_str(digits.data(), 10, n);
        mpz_clear(n);
        return digits;
    });
}
static void BM_Peer_GMP_FromDecimal(benchmark::State& s) {
    // The digits are taken from ZinBase10's own encoding, so both GMP benchmarks handle a number
    // of the same size. Each UTF-16 unit is narrowed to a char for mpz_set_str.
    const std::u16string text = ZinBase10::encode(input());
    const std::string digits(text.begin(), text.end());
    run(s, [&] {
        mpz_t n;
        mpz_init(n);
        mpz_set_str(n, digits.c_str(), 10);
        // One byte more than kSize leaves room for the exported number. count receives how many
        // bytes mpz_export wrote.
        std::vector<std::uint8_t> out(kSize + 1);
        std::size_t count = 0;
        mpz_export(out.data(), &count, 1, 1, 1, 0, n);
        mpz_clear(n);
        return out;
    });
}
BENCHMARK(BM_Peer_GMP_ToDecimal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_GMP_FromDecimal)->Unit(benchmark::kMillisecond);

#ifdef ENCENGINE_HAVE_BOTAN
namespace {
const std::vector<std::uint8_t>& rawInput() {
    static const std::vector<std::uint8_t> data(input().begin(), input().end());
    return data;
}
}  // namespace
static void BM_Peer_Botan_Base64_Encode(benchmark::State& s) {
    // The pointer-and-length overload encodes the whole kSize bytes without another copy.
    run(s, [] { return Botan::base64_encode(rawInput().data(), kSize); });
}
static void BM_Peer_Botan_Base64_Decode(benchmark::State& s) {
    const std::string text = Botan::base64_encode(rawInput().data(), kSize);
    run(s, [&] { return Botan::base64_decode(text); });
}
static void BM_Peer_Botan_Base32_Encode(benchmark::State& s) {
    run(s, [] { return Botan::base32_encode(rawInput().data(), kSize); });
}
static void BM_Peer_Botan_Base32_Decode(benchmark::State& s) {
    const std::string text = Botan::base32_encode(rawInput().data(), kSize);
    run(s, [&] { return Botan::base32_decode(text); });
}
static void BM_Peer_Botan_Hex_Encode(benchmark::State& s) {
    // false asks for lowercase hex digits.
    run(s, [] { return Botan::hex_encode(rawInput().data(), kSize, false); });
}
static void BM_Peer_Botan_Hex_Decode(benchmark::State& s) {
    // The text is encoded once outside the loop, so only hex_decode is timed.
    const std::string text = Botan::hex_encode(rawInput().data(), kSize, false);
    run(s, [&] { return Botan::hex_decode(text); });
}
BENCHMARK(BM_Peer_Botan_Base64_Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_Botan_Base64_Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_Botan_Base32_Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_Botan_Base32_Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_Botan_Hex_Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_Botan_Hex_Decode)->Unit(benchmark::kMillisecond);
#endif

// Runs every benchmark registered above with the library's default reporter.
BENCHMARK_MAIN();
