// Shared by the benchmark programs: reproducible input bytes, and a console reporter that, after
// the table, prints for each of our benchmarks the ratio of its time to the peer's: the run named
// with "_Botan" in place of one of our suffixes ("_Ours" by default). Medians are used when
// repetitions are asked for.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "encengine/foundation/Types.h"

// n pseudo-random bytes, the same for the same seed on every run.
inline encengine::ByteArray randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    encengine::ByteArray d(n);
    for (auto& b : d) b = static_cast<std::int8_t>(rng());
    return d;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<std::string> ourSuffixes = {"_Ours"},
                           std::string peerSuffix = "_Botan")
        : ourSuffixes(std::move(ourSuffixes)), peerSuffix(std::move(peerSuffix)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            if (aggregate && run.aggregate_name != "median") continue;
            times[run.run_name.str()] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nratio ours/%s (time; below 1: ours is faster)\n", peerSuffix.c_str() + 1);
        for (const auto& [name, t] : times) {
            for (const std::string& ours : ourSuffixes) {
                const auto at = name.find(ours);
                if (at == std::string::npos) continue;
                std::string peer = name;
                peer.replace(at, ours.size(), peerSuffix);
                const auto it = times.find(peer);
                if (it != times.end()) std::printf("  %-40s %.2f\n", name.c_str(), t / it->second);
            }
        }
    }

private:
    std::vector<std::string> ourSuffixes;
    std::string peerSuffix;
    std::map<std::string, double> times;
};

// The main of a benchmark program that reports ratios.
#define RATIO_BENCHMARK_MAIN(...)                                         \
    int main(int argc, char** argv) {                                     \
        benchmark::Initialize(&argc, argv);                               \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
        RatioReporter reporter{__VA_ARGS__};                              \
        benchmark::RunSpecifiedBenchmarks(&reporter);                     \
        benchmark::Shutdown();                                            \
        return 0;                                                         \
    }
