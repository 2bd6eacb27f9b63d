// A console reporter that also prints, after the table, the ratio ours / peer for each pair of
// benchmarks whose names differ only in a marker: a name holding one of the `ours` markers is
// paired with the names made by putting each `peer` marker in its place. It takes each run's
// time, or the median when repetitions are asked for.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace encengine::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    enum class Clock { real, cpu };

    RatioReporter(std::vector<std::string> ours, std::vector<std::string> peers, Clock clock,
                  std::string title)
        : ours(std::move(ours)), peers(std::move(peers)), clock(clock), title(std::move(title)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            times[run.run_name.str()] =
                clock == Clock::cpu ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%s\n", title.c_str());
        for (const auto& [name, t] : times) {
            for (const std::string& mine : ours) {
                const auto at = name.find(mine);
                if (at == std::string::npos) continue;
                for (const std::string& theirs : peers) {
                    std::string peer = name;
                    peer.replace(at, mine.size(), theirs);
                    const auto it = times.find(peer);
                    if (it != times.end())
                        std::printf("  %-36s %-10s %.2f\n", name.c_str(), theirs.c_str(),
                                    t / it->second);
                }
            }
        }
    }

private:
    std::vector<std::string> ours, peers;
    Clock clock;
    std::string title;
    std::map<std::string, double> times;
};

// The usual main, with the reporter.
inline int runWithRatios(int argc, char** argv, RatioReporter& reporter) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace encengine::bench
