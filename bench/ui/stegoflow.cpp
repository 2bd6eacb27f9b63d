// The main screen's steganogram flows on a 4032 x 3024 photograph, at a 1000-pixel longer side and
// at full size, beside the same work done bare in the same run:
//   make: the name dialog's Continue to the report (job on the screen's pool, results back on the
//         GUI thread, album save) vs resizeImage + getRGBFromImage + the session's export;
//   read: decrypSteganogram to the text on screen vs the session's import alone.
// First paired rounds of both roads at 1000 px (flow and bare alternately, medians), then the
// benchmarks.
// The "stall_ms" counter is the longest gap seen between ticks of a 1 ms GUI timer during the
// flow (how long the window could not answer); "peakRSS_MiB" the process's peak resident set so
// far. The photograph: ENCENGINE_RESIZE_PHOTO, else Debian's Path wallpaper, filled to 4:3.

#include "bench/RatioReporter.h"
#include "bench/ui/UiBench.h"
#include "tests/ui/support/MainWindow.h"
#include "ui/platform/IdleInhibitor.h"
#include "ui/platform/IdleTimer.h"
#include "ui/platform/Localization.h"
#include "ui/platform/Paths.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/screens/main/FirstViewController.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using ui::test::mainWindow;
using ui::test::screenOf;
using ui::screens::FirstViewController;
using ui::screens::SteganogramPipeline;

namespace {

// The 4:3 size every photograph is brought to; 1000-pixel runs scale it down from this width.
constexpr int photoWidth = 4032;
constexpr int photoHeight = 3024;
// JPEG quality handed to both the flow's carrier and the bare export, so both roads write the same
// kind of file.
constexpr int quality = 90;

// Both overrides do nothing; main installs it in the shared IdleTimer, so whatever the timer asks
// of its inhibitor during the runs has no effect.
class QuietInhibitor : public ui::platform::IdleInhibitor {
public:
    void inhibit(const QString&) override {}
    void uninhibit() override {}
};

// Set once in main before any run and deleted at its end; runFlow, closeReport and every benchmark
// use it and expect it non-null.
FirstViewController* screen = nullptr;

const QString& plainText()
{
    // The text hidden by every make and expected back from every read.
    static const QString text = QStringLiteral(
        "The meeting moves to Thursday, 10:30, in the small room on the third floor. Bring the signed "
        "copies of the contract and the keys to the archive; the code of the side door is unchanged.");
    return text;
}

const QImage& photo()
{
    // Built once, on first use. An unreadable or missing file falls back to a plain 640 x 480
    // image, so the runs still have a picture.
    static const QImage image = [] {
        const char* env = std::getenv("ENCENGINE_RESIZE_PHOTO");
        const QString path = QString::fromLocal8Bit(env != nullptr ? env
                                                                   : "/usr/share/wallpapers/Path/contents/images/2560x1600.jpg");
        QImage source(path);
        if (source.isNull()) {
            source = QImage(640, 480, QImage::Format_RGB32);
            source.fill(QColor(80, 120, 160));
        }
        // KeepAspectRatioByExpanding covers the whole 4032 x 3024 and the copy then cuts out the
        // centre. For example, a 2560 x 1600 source scales by 1.89 to about 4838 x 3024, and the
        // crop starts near x = 403.
        const QImage filled =
            source.scaled(photoWidth, photoHeight, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        return filled
            .copy((filled.width() - photoWidth) / 2, (filled.height() - photoHeight) / 2, photoWidth, photoHeight)
            .convertToFormat(QImage::Format_RGB32);
    }();
    return image;
}

double scaleFor(int side)
{
    // A side of 0 means full size (factor 1). A side of 1000 gives 1000 / 4032 ≈ 0.248, which
    // brings the 4032-pixel width down to 1000.
    return side == 0 ? 1.0 : double(side) / photoWidth;
}

double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MiB.
    return double(usage.ru_maxrss) / 1024.0;
}

// Runs start on the GUI thread and waits for the screen's report, measuring the longest stall.
double runFlow(const std::function<void()>& start)
{
    // The loop quits when the screen reports steganogramFinished; until then the GUI thread serves
    // events, the timer's ticks among them.
    QEventLoop loop;
    QObject::connect(screen, &FirstViewController::steganogramFinished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    // A tick can only fire when the GUI thread gets back to its events. The largest gap between
    // ticks is therefore the longest time the window was busy. Ticks at 1, 2 and 40 ms, for
    // example, give 38 ms.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    tick.start(1);
    start();
    const qint64 beforeLoop = clock.nsecsElapsed();
    // start runs synchronously on the GUI thread, so its own duration counts as a stall.
    longest = std::max(longest, beforeLoop - last);  // the start itself
    last = beforeLoop;
    loop.exec();
    // The gap from the last tick to the end of the loop is counted too. The result is returned in
    // milliseconds.
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return double(longest) / 1e6;
}

void closeReport()
{
    ui::platform::Presenter& presenter = ui::platform::Presenter::shared();
    // Dismisses whatever is presented over the screen, one controller at a time. Events are
    // processed after each dismissal so the next topController is current.
    while (presenter.topController() != screen) {
        presenter.topController()->dismiss(false);
        QCoreApplication::processEvents();
    }
    // Removes the album the make flow saves into, so each make starts without earlier results.
    QDir(QDir(ui::platform::Paths::pictures()).filePath(QStringLiteral("Album Q.V.R."))).removeRecursively();
}

void BM_make_flow(benchmark::State& state, int side)
{
    double stall = 0;
    for (auto _ : state) {
        // The text in the decrypted area is what the flow hides; it is set again on every
        // iteration.
        mainWindow(screen).decryptedTextView()->setText(plainText());
        screenOf(screen).steganogramFlow().setCarrierImage(photo(), scaleFor(side), quality);
        stall = std::max(stall, runFlow([] {
            screenOf(screen).steganogramFlow().steganogramFileNameEntered(QStringLiteral("bench"));
        }));
        // Dismissing the report and deleting the album are kept out of the timing.
        state.PauseTiming();
        closeReport();
        state.ResumeTiming();
    }
    // The largest stall over all iterations, not the last one.
    state.counters["stall_ms"] = stall;
    state.counters["peakRSS_MiB"] = peakMiB();
}

void BM_make_bare(benchmark::State& state, int side)
{
    // The same file is overwritten on every iteration.
    const QString path = QDir(ui::platform::Paths::documents()).filePath(QStringLiteral("bare.JPG"));
    for (auto _ : state) {
        QImage resized = SteganogramPipeline::resizeImage(photo(), scaleFor(side));
        // The width and height are taken before the image is emptied two lines below.
        const int w = resized.width();
        const int h = resized.height();
        encengine::IntArray pixels = SteganogramPipeline::getRGBFromImage(resized);
        // Frees the resized image before the export, so it and the pixel array are not both held
        // during it.
        resized = QImage();
        const encengine::RawImage raw(std::move(pixels), w, h);
        screenOf(screen).textSession().encryptor()->exportTextToSteganogram(plainText().toStdU16String(), raw,
                                                                         path.toStdU16String(), quality);
    }
    state.counters["peakRSS_MiB"] = peakMiB();
}

// A steganogram of the given side to read back.
QString steganogram(int side)
{
    // One file per side: "read-1000.jpg", and "read-4032.jpg" for full size. It is made only when
    // missing, so a file already present is reused as it is.
    const QString path =
        QDir(ui::platform::Paths::documents()).filePath(QStringLiteral("read-%1.jpg").arg(side == 0 ? photoWidth : side));
    if (!QFileInfo::exists(path)) {
        const QImage resized = SteganogramPipeline::resizeImage(photo(), scaleFor(side));
        const encengine::RawImage raw(SteganogramPipeline::getRGBFromImage(resized), resized.width(), resized.height());
        screenOf(screen).textSession().encryptor()->exportTextToSteganogram(plainText().toStdU16String(), raw,
                                                                         path.toStdU16String(), quality);
    }
    return path;
}

void BM_read_flow(benchmark::State& state, int side)
{
    const QString path = steganogram(side);
    double stall = 0;
    for (auto _ : state) {
        stall = std::max(stall, runFlow([&] {
            screenOf(screen).steganogramFlow().decrypSteganogram(path, false, std::nullopt);
        }));
        // Checks that the read put the hidden text back on screen; a mismatch marks the benchmark
        // with an error.
        if (screenOf(screen).plainText() != plainText()) {
            state.SkipWithError("the text did not come back");
        }
        state.PauseTiming();
        closeReport();
        state.ResumeTiming();
    }
    state.counters["stall_ms"] = stall;
    state.counters["peakRSS_MiB"] = peakMiB();
}

void BM_read_bare(benchmark::State& state, int side)
{
    const QString path = steganogram(side);
    for (auto _ : state) {
        // The import needs the dimensions, which QImageReader gets from the file's header.
        const QSize size = QImageReader(path).size();
        benchmark::DoNotOptimize(screenOf(screen).textSession().encryptor()->importTextFromSteganogram(
            path.toStdU16String(), size.width(), size.height()));
    }
    state.counters["peakRSS_MiB"] = peakMiB();
}

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    // Odd count: the middle value. Even count: the mean of the two middle values, e.g. {3, 1, 2,
    // 5} sorts to 1, 2, 3, 5 and gives 2.5.
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Paired rounds at a 1000-pixel side: in each round the flow and the bare work once each, the
// flow first in even rounds and the bare work first in odd ones, so that whatever the machine
// does meanwhile falls on both; medians of each and of the per-round ratios. Blocks of
// repetitions one after the other (the benchmarks below) let a change of the machine's state
// between the blocks go into the ratio.
void comparePaired(int rounds)
{
    const QString readPath = steganogram(1000);
    const QString makePath = QDir(ui::platform::Paths::documents()).filePath(QStringLiteral("bare.JPG"));
    // Wall time of one call, in milliseconds.
    const auto timed = [](const std::function<void()>& run) {
        QElapsedTimer clock;
        clock.start();
        run();
        return double(clock.nsecsElapsed()) / 1e6;
    };
    // Each flow step includes closing its report, so it leaves the screen as it found it.
    const auto readFlow = [&] {
        runFlow([&] { screenOf(screen).steganogramFlow().decrypSteganogram(readPath, false, std::nullopt); });
        closeReport();
    };
    const auto readBare = [&] {
        const QSize size = QImageReader(readPath).size();
        benchmark::DoNotOptimize(
            screenOf(screen).textSession().encryptor()->importTextFromSteganogram(readPath.toStdU16String(), size.width(),
                                                                         size.height()));
    };
    const auto makeFlow = [&] {
        mainWindow(screen).decryptedTextView()->setText(plainText());
        screenOf(screen).steganogramFlow().setCarrierImage(photo(), scaleFor(1000), quality);
        runFlow([] { screenOf(screen).steganogramFlow().steganogramFileNameEntered(QStringLiteral("bench")); });
        closeReport();
    };
    // The bare make matches BM_make_bare at a 1000-pixel side.
    const auto makeBare = [&] {
        QImage resized = SteganogramPipeline::resizeImage(photo(), scaleFor(1000));
        const int w = resized.width();
        const int h = resized.height();
        encengine::IntArray pixels = SteganogramPipeline::getRGBFromImage(resized);
        resized = QImage();
        const encengine::RawImage raw(std::move(pixels), w, h);
        screenOf(screen).textSession().encryptor()->exportTextToSteganogram(plainText().toStdU16String(), raw,
                                                                   makePath.toStdU16String(), quality);
    };
    std::printf("\nPaired rounds at 1000 px: %d rounds (order alternating), medians\n", rounds);
    std::printf("%-6s %10s %10s %8s %14s\n", "road", "flow ms", "bare ms", "ratio", "ratio spread");
    // Read first, then make; each entry pairs the flow with its bare counterpart.
    const std::pair<const char*, std::pair<std::function<void()>, std::function<void()>>> roads[] = {
        {"read", {readFlow, readBare}}, {"make", {makeFlow, makeBare}}};
    for (const auto& [name, ways] : roads) {
        std::vector<double> flow, bare, ratio;
        for (int r = 0; r < rounds; ++r) {
            double f = 0;
            double b = 0;
            // Even rounds run the flow first, odd rounds run the bare work first.
            if (r % 2 == 0) {
                f = timed(ways.first);
                b = timed(ways.second);
            } else {
                b = timed(ways.second);
                f = timed(ways.first);
            }
            flow.push_back(f);
            bare.push_back(b);
            // Per-round ratio. Above 1 the flow took longer than the bare work in that round.
            ratio.push_back(f / b);
        }
        // The lowest and highest ratio of the rounds, printed as, for example, "0.95-1.20".
        char spread[32];
        std::snprintf(spread, sizeof spread, "%.2f-%.2f", *std::min_element(ratio.begin(), ratio.end()),
                      *std::max_element(ratio.begin(), ratio.end()));
        std::printf("%-6s %10.1f %10.1f %8.2f %14s\n", name, medianOf(flow), medianOf(bare), medianOf(ratio), spread);
    }
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    const auto app = ui::bench::makeOffscreenApplication(argc, argv);
    QuietInhibitor inhibitor;
    // Installed before the screen exists, so no flow reaches the idle timer without it.
    ui::platform::IdleTimer::shared().install(&inhibitor);
    ui::platform::Screen::main()->show();
    // The screen is shown as the window's root, and events are processed so it is laid out before
    // the first flow.
    screen = new FirstViewController;
    screenOf(screen).screenState().firstAppearanceDone();
    ui::platform::Screen::main()->applicationWindow()->setRootViewController(screen);
    QCoreApplication::processEvents();
    // The screen gets its password before any make or read is started.
    screen->sendPassword(nullptr, QStringLiteral("correct horse battery staple"));
    // Loads and scales the photograph here, so that work falls in no timed round.
    photo();
    // One make and one read first: the first dialogs of a process build fonts and styles.
    {
        mainWindow(screen).decryptedTextView()->setText(plainText());
        screenOf(screen).steganogramFlow().setCarrierImage(photo(), scaleFor(1000), quality);
        runFlow([] { screenOf(screen).steganogramFlow().steganogramFileNameEntered(QStringLiteral("warm-up")); });
        closeReport();
        // This first read also writes read-1000.jpg, which the paired rounds and the benchmarks
        // reuse.
        runFlow([] { screenOf(screen).steganogramFlow().decrypSteganogram(steganogram(1000), false, std::nullopt); });
        closeReport();
    }

    // --rounds=N: the paired rounds (default 11); --paired-only: nothing after them.
    int rounds = 11;
    // Flags this program takes are removed; the others are moved down in argv, so the benchmark
    // library sees only its own.
    bool benchmarks = true;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--rounds=", 0) == 0) {
            // 9 is the length of "--rounds="; a value that does not parse gives 0, which max
            // raises to 1.
            rounds = std::max(1, std::atoi(arg.c_str() + 9));
        } else if (arg == "--paired-only") {
            benchmarks = false;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    comparePaired(rounds);
    if (!benchmarks) {
        // The window stops holding the screen before it is deleted.
        ui::platform::Screen::main()->applicationWindow()->setRootViewController(nullptr);
        delete screen;
        return 0;
    }
    // Registers eight benchmarks, make and read × "side1000" and "full" × flow and bare, with
    // names such as "read/full/bare". Iterations are fixed: 5 at 1000 px, 3 at full size.
    for (const int side : {1000, 0}) {
        const std::string size = side == 0 ? "full" : "side1000";
        for (const char* way : {"flow", "bare"}) {
            const bool flow = std::string(way) == "flow";
            benchmark::RegisterBenchmark(("make/" + size + "/" + way).c_str(),
                                         flow ? BM_make_flow : BM_make_bare, side)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(side == 0 ? 3 : 5);
            benchmark::RegisterBenchmark(("read/" + size + "/" + way).c_str(),
                                         flow ? BM_read_flow : BM_read_bare, side)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(side == 0 ? 3 : 5);
        }
    }
    // "flow" and "bare" match the last part of the names registered above; the times compared are
    // wall-clock.
    encengine::bench::RatioReporter reporter({"flow"}, {"bare"}, encengine::bench::RatioReporter::Clock::real,
                                             "flow / bare (wall clock):");
    const int rc = encengine::bench::runWithRatios(argc, argv, reporter);
    // The same teardown as the early return above.
    ui::platform::Screen::main()->applicationWindow()->setRootViewController(nullptr);
    delete screen;
    // The peak over the whole process, warm-up and paired rounds included.
    std::printf("peak resident set of the run: %.1f MiB\n", peakMiB());
    return rc;
}
