// What a large text costs the session object beyond its key derivation, beside the floor in the
// same run:
//   encryptString and decryptString (AES, no compression) of texts of 16 Mi and 32 Mi UTF-16
//   units, in base-64 and base-32: the difference of the two, over the difference of their UTF-8
//   sizes, is what each MiB costs beyond Argon2id and the salt (fixed costs, and the allocator's
//   state around them, cancel out);
//   the floor: EAX-AES of the same bytes in one buffer, encryption and its check (one
//   encryption and one decryption) for encryptString, one decryption for decryptString;
//   decryptString refusing a 50 MB base-32 text that is no envelope;
//   the peak memory of a 50 MB text (encryption, decryption, refusal), each in a child process,
//   above what the child held before the operation, also as a multiple of the UTF-8 size.
// After the table the per-MiB costs, the floors and their ratios are printed, from the medians
// and, with repetitions, from the minima as well.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Strings.h"
#include "encengine/textengine/CipherProvider.h"
#include "encengine/textengine/Encryptor.h"

using namespace encengine;

namespace {

constexpr std::size_t kSmallUnits = 16u << 20, kLargeUnits = 32u << 20;
constexpr std::size_t kPeakUnits = 50'000'000;

// Prose-like text with accented letters (a few per cent of the units take two UTF-8 bytes).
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

// Characters of the base-32 alphabet that are no envelope.
std::u16string base32Noise(std::size_t units) {
    static const char16_t alphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    std::mt19937 rng(7);
    std::u16string out(units, u'A');
    for (char16_t& c : out)
        c = alphabet[rng() % 32];
    return out;
}

const std::u16string& largeText() {
    static const std::u16string text = proseText(kLargeUnits, 2);
    return text;
}

const std::u16string& smallText() {
    static const std::u16string text = proseText(kSmallUnits, 2);
    return text;
}

double mibOf(const std::u16string& text) {
    return static_cast<double>(Strings::toUTF8ByteArray(text).size()) / (1 << 20);
}

Encryptor& session() {
    static Encryptor instance(u"correct horse battery staple", 0, 2, true);
    return instance;
}

// range(0): large text or not, range(1): encoding.
void encryptText(benchmark::State& state) {
    Encryptor& e = session();
    e.changeCurrentAlgorithm(0);
    const std::u16string& text = state.range(0) != 0 ? largeText() : smallText();
    const auto encoding = static_cast<std::int32_t>(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(e.encryptString(text, encoding, 0, false));
}

void decryptText(benchmark::State& state) {
    Encryptor& e = session();
    e.changeCurrentAlgorithm(0);
    const std::u16string printed =
        e.encryptString(state.range(0) != 0 ? largeText() : smallText(),
                        static_cast<std::int32_t>(state.range(1)), 0, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(e.decryptString(printed));
}

// EAX-AES-256 over the large text's UTF-8 bytes in place, the cipher made afresh per message as
// the engine makes it: range(0) = 1 encrypts and decrypts (the encryption and its check), 0 only
// decrypts.
void eaxFloor(benchmark::State& state) {
    const ByteArray key(32, 5), nonce(16, 6), associated(17, 7);
    ByteArray buffer = Strings::toUTF8ByteArray(largeText());
    const int n = static_cast<int>(buffer.size());
    buffer.resize(buffer.size() + 16);
    auto encrypt = [&] {
        const auto eax = CipherProvider::getEAXCipher(true, nonce, key, 0, &associated);
        const int done = eax->processBytes(buffer, 0, n, buffer, 0);
        eax->doFinal(buffer, done);
    };
    auto decrypt = [&] {
        const auto eax = CipherProvider::getEAXCipher(false, nonce, key, 0, &associated);
        const int done = eax->processBytes(buffer, 0, n + 16, buffer, 0);
        eax->doFinal(buffer, done);
    };
    encrypt();
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto start = Clock::now();
        decrypt();
        const auto decrypted = Clock::now();
        encrypt();
        const auto end = Clock::now();
        const auto spent = state.range(0) != 0 ? end - start : decrypted - start;
        state.SetIterationTime(std::chrono::duration<double>(spent).count());
    }
}

// The time decryptString takes to refuse 50 MB of base-32 characters.
void refusal(benchmark::State& state) {
    Encryptor& e = session();
    const std::u16string text = base32Noise(kPeakUnits);
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(e.decryptString(text));
            state.SkipWithError("an envelope after all");
        } catch (const Exception&) {
        }
    }
}

long highWaterKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// The highest resident set of a child during one operation on a 50 MB text, above the resident
// set it had before: 0 encrypts (base-64), 1 decrypts, 2 refuses base-32 noise.
long peakKiB(int what) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        Encryptor e(u"correct horse battery staple", 0, 2, true);
        const std::u16string text = what == 2 ? base32Noise(kPeakUnits) : proseText(kPeakUnits, 3);
        std::u16string printed;
        if (what == 1) printed = e.encryptString(text, 0, 0, false);
        // Forget the peak so far: only the measured operation counts.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = highWaterKiB();
        try {
            if (what == 0) benchmark::DoNotOptimize(e.encryptString(text, 0, 0, false));
            if (what == 1) benchmark::DoNotOptimize(e.decryptString(printed));
            if (what == 2) benchmark::DoNotOptimize(e.decryptString(text));
        } catch (const Exception&) {
        }
        const long result = highWaterKiB() - before;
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

void peakMemory(benchmark::State& state) {
    const int what = static_cast<int>(state.range(0));
    long kib = 0;
    for (auto _ : state)
        kib = peakKiB(what);
    // The UTF-8 size of the operation's input: the plain text, or the printable text.
    static const double plainMiB = mibOf(proseText(kPeakUnits, 3));
    const double inputMiB = what == 1 ? plainMiB * 4 / 3 : what == 2 ? kPeakUnits / 1048576.0
                                                                     : plainMiB;
    state.counters["peak_MiB"] = static_cast<double>(kib) / 1024.0;
    state.counters["x_utf8"] = static_cast<double>(kib) / 1024.0 / inputMiB;
}

}  // namespace

// With repetitions, the least time of each (besides the usual statistics): on a shared machine
// the waits for a core only ever add, so the per-MiB figures are also given from the minima.
double leastOf(const std::vector<double>& v) {
    return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

BENCHMARK(encryptText)
    ->Name("Text/encryptString")
    ->ArgNames({"large", "enc"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(1)
    ->ComputeStatistics("min", leastOf)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(decryptText)
    ->Name("Text/decryptString")
    ->ArgNames({"large", "enc"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(1)
    ->ComputeStatistics("min", leastOf)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(eaxFloor)
    ->Name("Floor/EAX")
    ->ArgNames({"check"})
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->UseManualTime()
    ->ComputeStatistics("min", leastOf)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(refusal)->Name("Text/refuse50MB/base32")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(peakMemory)
    ->Name("Text/peakMemory50MB")
    ->ArgNames({"op"})
    ->DenseRange(0, 2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    class Medians : public benchmark::ConsoleReporter {
    public:
        void ReportRuns(const std::vector<Run>& runs) override {
            ConsoleReporter::ReportRuns(runs);
            for (const Run& run : runs) {
                const std::string name = run.run_name.function_name + "/" + run.run_name.args;
                if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min") {
                    leastTimes[name] = run.GetAdjustedRealTime();
                    leastCpuTimes[name] = run.GetAdjustedCPUTime();
                }
                if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
                times[name] = run.GetAdjustedRealTime();
                cpuTimes[name] = run.GetAdjustedCPUTime();
            }
        }
        std::map<std::string, double> times, cpuTimes, leastTimes, leastCpuTimes;
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double mib = mibOf(largeText()) - mibOf(smallText());
    auto perMiB = [&](const std::map<std::string, double>& times, const std::string& name,
                      int encoding) {
        const std::string large = name + "/large:1/enc:" + std::to_string(encoding);
        const std::string small = name + "/large:0/enc:" + std::to_string(encoding);
        return times.count(large) && times.count(small)
                   ? (times.at(large) - times.at(small)) / mib
                   : -1.0;
    };
    const double floorMiB = mibOf(largeText());
    auto table = [&](const std::map<std::string, double>& t,
                     const std::map<std::string, double>& cpu, const char* which) {
        if (t.empty()) return;
        const bool haveFloor = t.count("Floor/EAX/check:1") && t.count("Floor/EAX/check:0");
        const double encFloor = haveFloor ? t.at("Floor/EAX/check:1") / floorMiB : -1.0;
        const double decFloor = haveFloor ? t.at("Floor/EAX/check:0") / floorMiB : -1.0;
        std::printf("\nper MiB of UTF-8 text beyond the key derivation, %s (wall clock; the "
                    "calling thread's CPU time in brackets):\n",
                    which);
        for (int encoding : {0, 1}) {
            const char* codec = encoding == 0 ? "base-64" : "base-32";
            for (const char* operation : {"encryptString", "decryptString"}) {
                const std::string name = std::string("Text/") + operation;
                const double wall = perMiB(t, name, encoding);
                const double floor = operation[0] == 'e' ? encFloor : decFloor;
                std::printf(
                    "  %s %s  %6.2f ms/MiB (%6.2f)   EAX floor %5.2f ms/MiB   ratio %.2f\n",
                    operation, codec, wall, perMiB(cpu, name, encoding), floor, wall / floor);
            }
        }
    };
    table(reporter.times, reporter.cpuTimes, "medians (or single runs)");
    table(reporter.leastTimes, reporter.leastCpuTimes, "minima of the repetitions");
    return 0;
}
