// What the steganogram benchmarks share: the photograph they run on (decoded once by libjpeg),
// its pixels as a RawImage, a per-process work directory, and running a command as a process.
// The photograph comes from bench/stego-setup; ENCENGINE_STEGO_PHOTO names another JPEG.
#pragma once

#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include "encengine/steganography/RawImage.h"

namespace encengine::bench {

inline std::string photoPath() {
    const char* env = std::getenv("ENCENGINE_STEGO_PHOTO");
    return env != nullptr ? env : "/usr/share/wallpapers/Path/contents/images/2560x1600.jpg";
}

// A file in this process's work directory (removeWorkDirectory deletes it all).
inline std::string work(const std::string& name) {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() /
                 ("encengine-bench-stego-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return (dir / name).string();
}

inline void removeWorkDirectory() {
    std::filesystem::remove_all(std::filesystem::path(work("x")).parent_path());
}

struct Photo {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

namespace detail {

struct JpegError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

inline void onJpegError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

}  // namespace detail

// The photograph as RGB samples; the program ends with a message when there is none.
inline const Photo& photo() {
    static const Photo p = [] {
        Photo out;
        FILE* file = std::fopen(photoPath().c_str(), "rb");
        if (file == nullptr) {
            std::fprintf(stderr, "no photograph at %s: run bench/stego-setup\n",
                         photoPath().c_str());
            std::exit(1);
        }
        jpeg_decompress_struct cinfo{};
        detail::JpegError err{};
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = detail::onJpegError;
        if (setjmp(err.jump)) {
            std::fprintf(stderr, "cannot decode %s\n", photoPath().c_str());
            std::exit(1);
        }
        jpeg_create_decompress(&cinfo);
        jpeg_stdio_src(&cinfo, file);
        jpeg_read_header(&cinfo, TRUE);
        cinfo.out_color_space = JCS_RGB;
        jpeg_start_decompress(&cinfo);
        out.width = static_cast<int>(cinfo.output_width);
        out.height = static_cast<int>(cinfo.output_height);
        out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row =
                out.rgb.data() + static_cast<std::size_t>(cinfo.output_scanline) * out.width * 3;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        std::fclose(file);
        return out;
    }();
    return p;
}

// The photograph's pixels packed 0xRRGGBB.
inline const RawImage& image() {
    static const RawImage raw = [] {
        const Photo& p = photo();
        IntArray pixels(static_cast<std::size_t>(p.width) * p.height);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = p.rgb[3 * i] << 16 | p.rgb[3 * i + 1] << 8 | p.rgb[3 * i + 2];
        }
        return RawImage(std::move(pixels), p.width, p.height);
    }();
    return raw;
}

// A finished child process: exit status, wall time, processor time and first touches of pages.
struct ChildRun {
    int status = -1;
    double wallMs = 0;
    double cpuMs = 0;  // user and system time of the child
    double systemMs = 0;
    long faults = 0;  // minor page faults: each a fresh page mapped
};

// Runs a command (on the cores this process may use: the child inherits them) and measures it.
inline ChildRun runProcessTimed(const std::vector<std::string>& argv) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ChildRun run;
    rusage usage{};
    ::wait4(pid, &run.status, 0, &usage);
    run.wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    run.systemMs = ms(usage.ru_stime);
    run.cpuMs = ms(usage.ru_utime) + run.systemMs;
    run.faults = usage.ru_minflt;
    return run;
}

// Runs a command and returns its exit status.
inline int runProcess(const std::vector<std::string>& argv) {
    return runProcessTimed(argv).status;
}

// --- comparisons that reproduce ----------------------------------------------------------------
//
// A peer run as a process starts with a fresh address space, so it maps every page it uses
// anew, and on a virtual machine a page's first touch costs from a few to tens of
// microseconds, depending on the host. Our code runs in a process that keeps its memory from
// one call to the next. Timing the two in separate blocks of repetitions lets such machine
// states fall on one side only; the paired rounds below run both on the same cores, alternate
// them round by round and take medians, and report what a fresh page cost meanwhile.

// The cores this process (and every child it starts) runs on, as a list like "4-7".
inline std::string coreSet() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return "?";
    std::string out;
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (!CPU_ISSET(c, &set)) continue;
        int last = c;
        while (last + 1 < CPU_SETSIZE && CPU_ISSET(last + 1, &set))
            ++last;
        if (!out.empty()) out += ',';
        out += std::to_string(c);
        if (last > c) out += '-' + std::to_string(last);
        c = last;
    }
    return out;
}

// Pins this process and its future children to the cores of a list like "4-7" or "2,3";
// false when the list is malformed or the system refuses it.
inline bool pinToCores(const std::string& list) {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::size_t at = 0;
    while (at < list.size()) {
        std::size_t used = 0;
        int first = 0;
        try {
            first = std::stoi(list.substr(at), &used);
        } catch (...) {
            return false;
        }
        at += used;
        int last = first;
        if (at < list.size() && list[at] == '-') {
            try {
                last = std::stoi(list.substr(at + 1), &used);
            } catch (...) {
                return false;
            }
            at += 1 + used;
        }
        if (first < 0 || last < first || last >= CPU_SETSIZE) return false;
        for (int c = first; c <= last; ++c)
            CPU_SET(c, &set);
        if (at < list.size()) {
            if (list[at] != ',') return false;
            ++at;
        }
    }
    return CPU_COUNT(&set) > 0 && ::sched_setaffinity(0, sizeof set, &set) == 0;
}

inline std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    double one = -1, five = -1, fifteen = -1;
    in >> one >> five >> fifteen;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
    return text;
}

// Microseconds per fresh 4 KiB page: 16 MiB mapped, each page touched once, unmapped.
inline double freshPageMicroseconds() {
    constexpr std::size_t kBytes = std::size_t{16} << 20;
    void* p = ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return -1;
    ::madvise(p, kBytes, MADV_NOHUGEPAGE);
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < kBytes; i += 4096)
        static_cast<volatile char*>(p)[i] = 1;
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    ::munmap(p, kBytes);
    return us / (kBytes / 4096);
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline long minorFaultsOfSelf() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// One comparison of our operation with a peer's: a command run as a process, or, when
// `peerCall` is set, a call in this process (a library such as libjpeg).
struct PairedCase {
    std::string name;
    std::function<void()> ours;
    std::vector<std::string> peer;
    std::function<void()> peerCall = {};
};

// Runs the peer of a case once; a call is measured like a child, without faults or CPU split.
inline ChildRun runPeer(const PairedCase& c) {
    if (!c.peerCall) return runProcessTimed(c.peer);
    ChildRun run;
    const long faults = minorFaultsOfSelf();
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    c.peerCall();
    run.wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    run.systemMs = ms(after.ru_stime) - ms(before.ru_stime);
    run.cpuMs = ms(after.ru_utime) - ms(before.ru_utime) + run.systemMs;
    run.faults = minorFaultsOfSelf() - faults;
    run.status = 0;
    return run;
}

// Runs each case `warmups` times both ways untimed, then `rounds` rounds of one run each way,
// ours first in even rounds and the peer first in odd ones, with the fresh-page probe between,
// and prints the medians. Returns false when the peer failed.
inline bool runPaired(const std::vector<PairedCase>& cases, int warmups, int rounds) {
    std::printf(
        "\nPaired rounds: cores %s, load average %s before; %d warm-up runs each way, "
        "then %d rounds (order alternating); medians\n",
        coreSet().c_str(), loadAverage().c_str(), warmups, rounds);
    std::printf("%-12s %10s %10s %8s %14s %12s %12s %14s\n", "case", "ours ms", "peer ms", "ratio",
                "peer CPU (sys)", "peer faults", "ours faults", "fresh page us");
    bool ok = true;
    for (const PairedCase& c : cases) {
        for (int w = 0; w < warmups; ++w) {
            c.ours();
            ok = runPeer(c).status == 0 && ok;
        }
        std::vector<double> oursMs, peerMs, ratios, peerCpu, peerSys, peerFaults, oursFaults, probe;
        for (int r = 0; r < rounds; ++r) {
            double mine = 0;
            ChildRun theirs;
            const auto runOurs = [&] {
                const long faults = minorFaultsOfSelf();
                const auto start = std::chrono::steady_clock::now();
                c.ours();
                mine = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                 start)
                           .count();
                oursFaults.push_back(static_cast<double>(minorFaultsOfSelf() - faults));
            };
            if (r % 2 == 0) runOurs();
            theirs = runPeer(c);
            if (r % 2 != 0) runOurs();
            ok = theirs.status == 0 && ok;
            probe.push_back(freshPageMicroseconds());
            oursMs.push_back(mine);
            peerMs.push_back(theirs.wallMs);
            ratios.push_back(mine / theirs.wallMs);
            peerCpu.push_back(theirs.cpuMs);
            peerSys.push_back(theirs.systemMs);
            peerFaults.push_back(static_cast<double>(theirs.faults));
        }
        char cpu[32];
        std::snprintf(cpu, sizeof cpu, "%.1f (%.1f)", median(peerCpu), median(peerSys));
        std::printf("%-12s %10.1f %10.1f %8.2f %14s %12.0f %12.0f %14.2f\n", c.name.c_str(),
                    median(oursMs), median(peerMs), median(ratios), cpu, median(peerFaults),
                    median(oursFaults), median(probe));
        std::printf("%-12s spread: ours %.1f-%.1f ms, peer %.1f-%.1f ms, ratio %.2f-%.2f\n", "",
                    *std::min_element(oursMs.begin(), oursMs.end()),
                    *std::max_element(oursMs.begin(), oursMs.end()),
                    *std::min_element(peerMs.begin(), peerMs.end()),
                    *std::max_element(peerMs.begin(), peerMs.end()),
                    *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()));
    }
    std::printf("load average after: %s\n\n", loadAverage().c_str());
    std::fflush(stdout);
    return ok;
}

// The main of a program with paired rounds and then benchmarks of the library. Options of its
// own, taken out before the benchmark library sees the rest:
//   --cores=LIST   pin this process, and so its peers' processes, to these cores (else as
//                  started, e.g. by taskset);
//   --rounds=N     paired rounds (default 11);  --warmups=N  untimed runs before (default 2);
//   --paired-only  no benchmarks after them;    --no-paired  the benchmarks alone.
// `reporter`, when given, reports the benchmarks.
inline int pairedMain(int argc, char** argv, const std::function<bool(int, int)>& paired,
                      benchmark::BenchmarkReporter* reporter = nullptr) {
    int rounds = 11;
    int warmups = 2;
    bool runPairs = true;
    bool runBenchmarks = true;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&arg](const std::string& option) {
            return arg.rfind(option, 0) == 0 ? arg.substr(option.size()) : std::string();
        };
        if (!value("--cores=").empty()) {
            if (!pinToCores(value("--cores="))) {
                std::fprintf(stderr, "cannot pin to cores %s\n", value("--cores=").c_str());
                return 1;
            }
        } else if (!value("--rounds=").empty()) {
            rounds = std::max(1, std::atoi(value("--rounds=").c_str()));
        } else if (!value("--warmups=").empty()) {
            warmups = std::max(0, std::atoi(value("--warmups=").c_str()));
        } else if (arg == "--paired-only") {
            runBenchmarks = false;
        } else if (arg == "--no-paired") {
            runPairs = false;
        } else {
            rest.push_back(argv[i]);
        }
    }
    const bool ok = !runPairs || paired(warmups, rounds);
    int result = ok ? 0 : 1;
    if (runBenchmarks && ok) {
        int count = static_cast<int>(rest.size());
        benchmark::Initialize(&count, rest.data());
        if (benchmark::ReportUnrecognizedArguments(count, rest.data())) {
            result = 1;
        } else {
            if (reporter != nullptr) {
                benchmark::RunSpecifiedBenchmarks(reporter);
            } else {
                benchmark::RunSpecifiedBenchmarks();
            }
        }
        benchmark::Shutdown();
    }
    removeWorkDirectory();
    return result;
}

}  // namespace encengine::bench
