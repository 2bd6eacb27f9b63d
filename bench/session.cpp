// The session object's text operations beside their floor, measured in the same run:
//   encryptString of a 100-byte text against two argon2id_hash_raw calls with the same costs
//   (an encryption derives its keys twice: once to encrypt, once for the check that decrypts
//   the result), back to back and with a pause between messages (the salt drawn ahead is then
//   ready; the floor is timed after the same pause too, so that an idle processor's cost shows
//   apart from the salt's), and decryptString against one call;
//   a session object built and dropped at once, as the lock screen does;
//   throughput of encryptString and decryptString at 1 MiB and 10 MiB for the codes 0, 2, 7
//   and 9 with and without compression;
//   the peak resident memory of encrypting and decrypting 10 MiB, each in a child process;
//   the longest wait of the accessors a window calls (the key hash, the password check) while a
//   worker encrypts texts back to back.
// After the runs the ratios ours/floor are printed (medians when repetitions are asked for).
#include <argon2.h>
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "encengine/foundation/Argon2Params.h"
#include "encengine/textengine/Encryptor.h"

using namespace encengine;

namespace {

// Prose-like text: words of a small vocabulary with accented letters, so that LZMA has
// something to find without the text being trivial.
std::u16string proseText(std::size_t units, unsigned seed) {
    static const std::u16string words[] = {
        u"the ",  u"envelope ",      u"salt ",    u"caf\u00e9 ",  u"nonce ",
        u"keys ", u"\u00e9t\u00e9 ", u"text ",    u"of ",         u"Argon2id ",
        u"tag, ", u"and ",           u"cipher. ", u"na\u00efve ", u"42 "};
    std::mt19937 rng(seed);
    std::u16string out;
    out.reserve(units + 16);
    while (out.size() < units)
        out += words[rng() % 15];
    out.resize(units);
    out.back() = u'.';
    return out;
}

const std::u16string kPassword = u"correct horse battery staple";

Encryptor& session() {
    static Encryptor instance(kPassword, 0, 2, true);
    return instance;
}

// The floor: libargon2 alone with the text engine's costs over a 256-byte key.
void argon2Floor(benchmark::State& state) {
    const Argon2Params p = Argon2Params::getParameters(2, 3, std::nullopt);
    const int calls = static_cast<int>(state.range(0));
    std::uint8_t password[256] = {1}, salt[16] = {2}, out[256];
    for (auto _ : state) {
        for (int i = 0; i < calls; ++i) {
            argon2id_hash_raw(static_cast<std::uint32_t>(p.getT()),
                              static_cast<std::uint32_t>(p.getM()),
                              static_cast<std::uint32_t>(p.getH()), password, sizeof password, salt,
                              sizeof salt, out, sizeof out);
        }
        benchmark::DoNotOptimize(out);
    }
}

// The floor with the same untimed 200 ms pause before each pair of calls as
// encryptSmallAfterPause: what an idle processor costs, apart from the salt.
void argon2FloorAfterPause(benchmark::State& state) {
    const Argon2Params p = Argon2Params::getParameters(2, 3, std::nullopt);
    std::uint8_t password[256] = {1}, salt[16] = {2}, out[256];
    for (auto _ : state) {
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        state.ResumeTiming();
        for (int i = 0; i < 2; ++i) {
            argon2id_hash_raw(static_cast<std::uint32_t>(p.getT()),
                              static_cast<std::uint32_t>(p.getM()),
                              static_cast<std::uint32_t>(p.getH()), password, sizeof password, salt,
                              sizeof salt, out, sizeof out);
        }
        benchmark::DoNotOptimize(out);
    }
}

void encryptSmall(benchmark::State& state) {
    Encryptor& e = session();
    e.changeCurrentAlgorithm(0);
    const std::u16string text = proseText(100, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(e.encryptString(text, 0, 0, true));
}

// The same with a pause between messages, as a person types: the salt drawn ahead is ready when
// the encryption starts (the pause is not timed).
void encryptSmallAfterPause(benchmark::State& state) {
    Encryptor& e = session();
    e.changeCurrentAlgorithm(0);
    const std::u16string text = proseText(100, 1);
    for (auto _ : state) {
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        state.ResumeTiming();
        benchmark::DoNotOptimize(e.encryptString(text, 0, 0, true));
    }
}

// The lock screen's check of a typed password: a session object built, asked for its key hash
// and dropped at once.
void buildAndDrop(benchmark::State& state) {
    for (auto _ : state) {
        Encryptor check(kPassword, 0, 2, true);
        benchmark::DoNotOptimize(check.getCurrentKeyHash());
    }
}

void decryptSmall(benchmark::State& state) {
    Encryptor& e = session();
    e.changeCurrentAlgorithm(0);
    const std::u16string printed = e.encryptString(proseText(100, 1), 0, 0, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(e.decryptString(printed));
}

// range(0): size in MiB, range(1): code, range(2): compress.
void encryptLarge(benchmark::State& state) {
    Encryptor& e = session();
    e.changeCurrentAlgorithm(static_cast<std::int32_t>(state.range(1)));
    const std::u16string text = proseText(static_cast<std::size_t>(state.range(0)) << 20, 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(e.encryptString(text, 0, 0, state.range(2) != 0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0) << 20);
}

void decryptLarge(benchmark::State& state) {
    Encryptor& e = session();
    e.changeCurrentAlgorithm(static_cast<std::int32_t>(state.range(1)));
    const std::u16string text = proseText(static_cast<std::size_t>(state.range(0)) << 20, 2);
    const std::u16string printed = e.encryptString(text, 0, 0, state.range(2) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(e.decryptString(printed));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0) << 20);
}

// The highest resident set of a child that builds a 10 MiB text and encrypts it (and, for
// decryption, decrypts it again), less the resident set it had before the operation.
long peakKiB(bool decrypt, bool compress) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        auto highWater = [] {
            std::ifstream status("/proc/self/status");
            std::string line;
            while (std::getline(status, line)) {
                if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
            }
            return -1L;
        };
        Encryptor e(u"correct horse battery staple", 0, 2, true);
        const std::u16string text = proseText(10u << 20, 3);
        std::u16string printed;
        if (decrypt) printed = e.encryptString(text, 0, 0, compress);
        // Forget the peak so far: only the measured operation counts.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = highWater();
        if (decrypt) {
            benchmark::DoNotOptimize(e.decryptString(printed));
        } else {
            benchmark::DoNotOptimize(e.encryptString(text, 0, 0, compress));
        }
        const long result = highWater() - before;
        (void)!write(pipeFds[1], &result, sizeof result);
        _exit(0);
    }
    close(pipeFds[1]);
    long result = -1;
    (void)!read(pipeFds[0], &result, sizeof result);
    close(pipeFds[0]);
    waitpid(child, nullptr, 0);
    return result;
}

// The salt source alone: its seed generator samples a counter that a second thread spins, so it
// waits for that thread to be scheduled.
void randomBytes(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Encryptor::getRandomBA(16));
}

// A window's thread asks for the key hash and checks a password every millisecond while a worker
// encrypts three 100-character texts back to back; the counters are the longest single call of
// each accessor over all iterations.
void accessorWait(benchmark::State& state) {
    Encryptor& e = session();
    e.changeCurrentAlgorithm(0);
    const std::u16string text = proseText(100, 1);
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    double hashWait = 0, verifyWait = 0;
    for (auto _ : state) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            for (int i = 0; i < 3; ++i)
                benchmark::DoNotOptimize(e.encryptString(text, 0, 0, true));
            done = true;
        });
        while (!done) {
            const Clock::time_point start = Clock::now();
            benchmark::DoNotOptimize(e.getCurrentKeyHash());
            const Clock::time_point between = Clock::now();
            benchmark::DoNotOptimize(e.verifyCurrentPassword(kPassword));
            const Clock::time_point end = Clock::now();
            hashWait = std::max(hashWait, ms(between - start));
            verifyWait = std::max(verifyWait, ms(end - between));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        worker.join();
    }
    state.counters["keyHash_longest_ms"] = hashWait;
    state.counters["verify_longest_ms"] = verifyWait;
}

void peakMemory(benchmark::State& state) {
    long kib = 0;
    for (auto _ : state)
        kib = peakKiB(state.range(0) != 0, state.range(1) != 0);
    state.counters["peak_MiB"] = static_cast<double>(kib) / 1024.0;
}

}  // namespace

BENCHMARK(argon2Floor)->Name("Floor/argon2id/2calls")->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(encryptSmall)->Name("Session/encryptString/100")->Unit(benchmark::kMillisecond);
BENCHMARK(encryptSmallAfterPause)
    ->Name("Session/encryptString/100/afterPause")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(argon2FloorAfterPause)
    ->Name("Floor/argon2id/2calls/afterPause")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(argon2Floor)->Name("Floor/argon2id/1call")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(decryptSmall)->Name("Session/decryptString/100")->Unit(benchmark::kMillisecond);

BENCHMARK(randomBytes)->Name("Session/getRandomBA/16")->Unit(benchmark::kMillisecond);
BENCHMARK(buildAndDrop)->Name("Session/buildAndDrop")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(accessorWait)
    ->Name("Session/accessorWaitBeside3Encryptions")
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(encryptLarge)
    ->Name("Session/encryptString")
    ->ArgNames({"MiB", "code", "lzma"})
    ->ArgsProduct({{1, 10}, {0, 2, 7, 9}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(decryptLarge)
    ->Name("Session/decryptString")
    ->ArgNames({"MiB", "code", "lzma"})
    ->ArgsProduct({{1, 10}, {0, 2, 7, 9}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(peakMemory)
    ->Name("Session/peakMemory10MiB")
    ->ArgNames({"decrypt", "lzma"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    // Keep the medians (or the only runs) of the small benchmarks for the ratios.
    class Ratios : public benchmark::ConsoleReporter {
    public:
        void ReportRuns(const std::vector<Run>& runs) override {
            ConsoleReporter::ReportRuns(runs);
            for (const Run& run : runs) {
                const bool aggregate = run.run_type == Run::RT_Aggregate;
                if (aggregate && run.aggregate_name != "median") continue;
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        std::map<std::string, double> times;
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto& t = reporter.times;
    auto ratio = [&](const char* ours, const char* floor) {
        if (t.count(ours) && t.count(floor)) {
            std::printf("%-38s %.3f x %s\n", ours, t.at(ours) / t.at(floor), floor);
        }
    };
    ratio("Session/encryptString/100", "Floor/argon2id/2calls");
    ratio("Session/encryptString/100/afterPause", "Floor/argon2id/2calls");
    ratio("Session/encryptString/100/afterPause", "Floor/argon2id/2calls/afterPause");
    ratio("Session/decryptString/100", "Floor/argon2id/1call");
    return 0;
}
