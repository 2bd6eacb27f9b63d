// The digests beside Botan 2, measured in the same run: MB/s over 1 MiB messages for SHA-1,
// SHA-256, SHA-512, SHA3-512 and BLAKE2b-512, each message hashed whole (one update, doFinal).
// The ratios ours/Botan are printed after the table. Run with ENCENGINE_CPU_FEATURES=none for
// our portable code (see CpuFeatures.h).
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "bench/RatioReporter.h"
#include "encengine/foundation/Blake2bDigest.h"
#include "encengine/foundation/SHA1Digest.h"
#include "encengine/foundation/SHA256Digest.h"
#include "encengine/foundation/SHA3Digest.h"
#include "encengine/foundation/SHA512Digest.h"

#ifdef ENCENGINE_HAVE_BOTAN
#include <botan/hash.h>
#endif

using namespace encengine;

namespace {

// Every digest benchmark hashes this many bytes per iteration, 1 << 20 = 1,048,576, and reports
// that count.
constexpr std::size_t MESSAGE = 1 << 20;

// Bytes without structure a digest could profit from (a 64-bit linear congruential sequence).
const ByteArray& message() {
    // Built once on first call and shared by our digests and Botan's, so both hash identical
    // bytes.
    static const ByteArray bytes = [] {
        ByteArray d(MESSAGE);
        std::uint64_t x = 7;
        for (auto& b : d) {
            x = x * 6364136223846793005u + 1442695040888963407u;
            // Only the top eight bits of each 64-bit state are kept. The low bits of a generator
            // with a power-of-two modulus repeat with short periods.
            b = static_cast<std::int8_t>(x >> 56);
        }
        return d;
    }();
    return bytes;
}

// One digest object serves all iterations. Its output buffer is sized once from getDigestSize.
void ours(benchmark::State& state, const std::function<std::unique_ptr<Digest>()>& make) {
    auto digest = make();
    ByteArray out(static_cast<std::size_t>(digest->getDigestSize()));
    for (auto _ : state) {
        // The whole message goes in one update at offset 0. MESSAGE fits in an int.
        digest->update(message(), 0, static_cast<int>(MESSAGE));
        digest->doFinal(out, 0);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(MESSAGE));
}

#ifdef ENCENGINE_HAVE_BOTAN
// Botan's final both writes the hash and resets the object, so the next iteration starts a fresh
// message.
void botan(benchmark::State& state, const char* name) {
    auto hash = Botan::HashFunction::create_or_throw(name);
    std::vector<std::uint8_t> out(hash->output_length());
    // The message bytes are reinterpreted as std::uint8_t without a copy.
    const auto* in = reinterpret_cast<const std::uint8_t*>(message().data());
    for (auto _ : state) {
        hash->update(in, MESSAGE);
        hash->final(out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(MESSAGE));
}
#endif

}  // namespace

// The initializer runs during static initialization, before main, so all benchmarks exist before
// the command line is parsed.
const bool registered = [] {
    using Make = std::function<std::unique_ptr<Digest>()>;
    // Each entry holds the name part shared by a pair, Botan's algorithm name and a factory for
    // our digest.
    const std::vector<std::tuple<const char*, const char*, Make>> digests = {
        {"SHA1", "SHA-1", [] { return std::make_unique<SHA1Digest>(); }},
        {"SHA256", "SHA-256", [] { return std::make_unique<SHA256Digest>(); }},
        {"SHA512", "SHA-512", [] { return std::make_unique<SHA512Digest>(); }},
        {"SHA3_512", "SHA-3(512)", [] { return std::make_unique<SHA3Digest>(512); }},
        {"BLAKE2b_512", "BLAKE2b(512)", [] { return std::make_unique<Blake2bDigest>(); }},
    };
    for (const auto& [name, peer, make] : digests) {
        // Names such as BM_SHA256_Ours and BM_SHA256_Botan differ only in the suffixes handed to
        // the reporter in main.
        benchmark::RegisterBenchmark((std::string("BM_") + name + "_Ours").c_str(), ours, make);
#ifdef ENCENGINE_HAVE_BOTAN
        benchmark::RegisterBenchmark((std::string("BM_") + name + "_Botan").c_str(), botan, peer);
#endif
    }
    return true;
}();

int main(int argc, char** argv) {
    // Compares wall-clock times of the _Ours and _Botan benchmarks.
    encengine::bench::RatioReporter reporter({"_Ours"}, {"_Botan"},
                                             encengine::bench::RatioReporter::Clock::real,
                                             "ratio ours/Botan (time; below 1: ours is faster)");
    return encengine::bench::runWithRatios(argc, argv, reporter);
}
