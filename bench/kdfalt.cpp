// The engine's own memory-hard key derivations beside the libraries, in the same run:
//   Argon2id at the engine's cost (t = 3, m = 30720 KiB, p = 4, 256-byte tag) against
//   libargon2 (argon2id_hash_raw, 4 threads), and both scrypt implementations at N = 16384,
//   r = 8, p = 1 (64-byte key) against libscrypt.
// Wall-clock time, since Argon2 fills its lanes on several threads. After the runs the ratio
// ours/peer of each pair is printed (medians when repetitions are asked for).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "bench/BenchData.h"
#include "encengine/kdfalt/Argon2.h"
#include "encengine/kdfalt/FillBlock.h"
#include "encengine/kdfalt/SCrypt.h"
#include "encengine/kdfalt/SCryptX.h"

// The C libraries last: <argon2.h> defines macros named like the Argon2 constants above.
#include <argon2.h>
#include <libscrypt.h>

namespace {

using encengine::ByteArray;

constexpr int argon2T = 3;
constexpr int argon2M = 30720;
constexpr int argon2P = 4;
constexpr int argon2TagLength = 256;
constexpr int scryptN = 16384;
constexpr int scryptR = 8;
constexpr int scryptP = 1;
constexpr int scryptKeyLength = 64;

const ByteArray& password() {
    static const ByteArray bytes = {'c', 'o', 'r', 'r', 'e', 'c', 't',
                                    ' ', 'h', 'o', 'r', 's', 'e'};
    return bytes;
}

const ByteArray& salt() {
    static const ByteArray bytes(16, 0x5a);
    return bytes;
}

const std::uint8_t* raw(const ByteArray& bytes) {
    return reinterpret_cast<const std::uint8_t*>(bytes.data());
}

void argon2idOurs(benchmark::State& state, int lanes) {
    for (auto _ : state) {
        encengine::argon2::Argon2 argon2;
        argon2.setType(encengine::argon2::Argon2Type::Argon2id)
            .setIterations(argon2T)
            .setMemoryInKiB(argon2M)
            .setParallelism(lanes)
            .setOutputLength(argon2TagLength);
        // hash wipes its inputs, so each run gets fresh copies.
        const ByteArray tag = argon2.hashBytes(std::make_shared<ByteArray>(password()),
                                               std::make_shared<ByteArray>(salt()));
        benchmark::DoNotOptimize(tag.data());
    }
}

void argon2idPeer(benchmark::State& state, int lanes) {
    ByteArray tag(argon2TagLength);
    for (auto _ : state) {
        const int rc =
            argon2id_hash_raw(argon2T, argon2M, lanes, password().data(), password().size(),
                              salt().data(), salt().size(), tag.data(), tag.size());
        if (rc != ARGON2_OK) state.SkipWithError(argon2_error_message(rc));
        benchmark::DoNotOptimize(tag.data());
    }
}

void BM_Argon2id_Ours(benchmark::State& state) {
    argon2idOurs(state, argon2P);
}
BENCHMARK(BM_Argon2id_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Argon2id_Peer(benchmark::State& state) {
    argon2idPeer(state, argon2P);
}
BENCHMARK(BM_Argon2id_Peer)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same cost on one lane: one thread, so a machine busy with other work disturbs it less.
void BM_Argon2id1Lane_Ours(benchmark::State& state) {
    argon2idOurs(state, 1);
}
BENCHMARK(BM_Argon2id1Lane_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Argon2id1Lane_Peer(benchmark::State& state) {
    argon2idPeer(state, 1);
}
BENCHMARK(BM_Argon2id1Lane_Peer)->Unit(benchmark::kMillisecond)->UseRealTime();

// The compression G alone, each result the next input, with both blocks in the cache: the code
// path that the processor and ENCENGINE_CPU_FEATURES choose (AVX-512, AVX2 or portable).
void BM_Argon2Compression_Ours(benchmark::State& state) {
    encengine::argon2::Block x, y;
    const ByteArray bytes = encengine::bench::randomBytes(2048, 7);
    std::memcpy(x.v.data(), bytes.data(), 1024);
    std::memcpy(y.v.data(), bytes.data() + 1024, 1024);
    for (auto _ : state) {
        encengine::argon2::FillBlock::fillBlock(x, y, x, true);
        benchmark::DoNotOptimize(x.v.data());
    }
}
BENCHMARK(BM_Argon2Compression_Ours);

void BM_SCrypt_Ours(benchmark::State& state) {
    for (auto _ : state) {
        const ByteArray key = encengine::SCrypt::generate(password(), salt(), scryptN, scryptR,
                                                          scryptP, scryptKeyLength);
        benchmark::DoNotOptimize(key.data());
    }
}
BENCHMARK(BM_SCrypt_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SCryptX_Ours(benchmark::State& state) {
    for (auto _ : state) {
        const ByteArray key = encengine::SCryptX::scryptJ(password(), salt(), scryptN, scryptR,
                                                          scryptP, scryptKeyLength);
        benchmark::DoNotOptimize(key.data());
    }
}
BENCHMARK(BM_SCryptX_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SCrypt_Peer(benchmark::State& state) {
    ByteArray key(scryptKeyLength);
    for (auto _ : state) {
        const int rc = libscrypt_scrypt(raw(password()), password().size(), raw(salt()),
                                        salt().size(), scryptN, scryptR, scryptP,
                                        reinterpret_cast<std::uint8_t*>(key.data()), key.size());
        if (rc != 0) state.SkipWithError("libscrypt_scrypt failed");
        benchmark::DoNotOptimize(key.data());
    }
}
BENCHMARK(BM_SCrypt_Peer)->Unit(benchmark::kMillisecond)->UseRealTime();

// Collects each run's time (the median when repetitions are asked for) and prints ours/peer:
// BM_<algorithm>_Ours and BM_<algorithm>X_Ours against BM_<algorithm>_Peer.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nratio ours/peer (wall-clock time; below 1: ours is faster)\n");
        for (const auto& [ours, peer] :
             {std::pair{"BM_Argon2id_Ours", "BM_Argon2id_Peer"},
              std::pair{"BM_Argon2id1Lane_Ours", "BM_Argon2id1Lane_Peer"},
              std::pair{"BM_SCrypt_Ours", "BM_SCrypt_Peer"},
              std::pair{"BM_SCryptX_Ours", "BM_SCrypt_Peer"}}) {
            const auto o = times.find(ours);
            const auto p = times.find(peer);
            if (o != times.end() && p != times.end())
                std::printf("  %-20s %.2f\n", ours, o->second / p->second);
        }
    }

private:
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
