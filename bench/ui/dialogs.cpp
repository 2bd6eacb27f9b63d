// One frame of a dialog's fade at 390 x 844 over the main screen, on the real widgets
// (offscreen): the stepping clock moves the animation on by a 60 Hz frame and the window is
// painted. Beside it, the same window painted with the dialog at rest, so the ratio is what
// the fade adds to a frame.
#include "bench/RatioReporter.h"
#include "bench/ui/UiBench.h"
#include "tests/ui/support/MainWindow.h"
#include "ui/dialogs/ImageAlertDialog.h"
#include "ui/dialogs/OvercardButton.h"
#include "ui/platform/Clock.h"
#include "ui/platform/Localization.h"
#include "ui/platform/NamedImages.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/screens/main/FirstViewController.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using ui::test::mainWindow;
using ui::test::screenOf;
using namespace ui;

namespace {

// One 60 Hz frame: 1000 / 60 ≈ 16.67 ms.
constexpr double frameMs = 1000.0 / 60.0;

platform::SteppingClock& steppingClock()
{
    // Made and installed on first use and never deleted, so one stepping clock drives every
    // animation for the rest of the process.
    static platform::SteppingClock* steps = [] {
        auto* c = new platform::SteppingClock;
        c->install();
        return c;
    }();
    return *steps;
}

void showMainScreen()
{
    // Both benchmarks share one main screen; the flag keeps a second call from building another.
    static bool shown = false;
    if (shown) {
        return;
    }
    shown = true;
    auto* screen = new screens::FirstViewController;
    screenOf(screen).screenState().firstAppearanceDone();
    platform::Screen::main()->applicationWindow()->setRootViewController(screen);
    platform::Screen::main()->show();
    mainWindow(screen).decryptedTextView()->setPlainText(
        QStringLiteral("Meet at the north gate at 7; bring the blue folder."));
    // Settling lets anything the screen started finish before a dialog is presented.
    steppingClock().settle();
}

// A message dialog that fades in (transition style 3).
void presentDialog()
{
    auto* dialog = new dialogs::ImageAlertDialog(
        QStringLiteral("Replace File"), QStringLiteral("A file named <b>notes.txt</b> already exists. Replace it?"),
        platform::namedImage(QStringLiteral("Question-Large.png")), 0, 3, false);
    dialog->addButtons({new dialogs::CancelButton(QStringLiteral("Cancel"), 40, true, 0, {}),
                        new dialogs::DefaultButton(QStringLiteral("Replace"), 40, true, 1, {})});
    platform::Presenter::shared().topController()->present(dialog, true);
}

void dismissDialog()
{
    platform::Presenter::shared().topController()->dismiss(false);
    // Settling after the dismiss leaves no animation running, so the next present starts a fresh
    // fade.
    steppingClock().settle();
}

void FadeFrame_ours(benchmark::State& state)
{
    showMainScreen();
    presentDialog();
    std::int64_t frames = 0;
    for (auto _ : state) {
        // Once the fade has run out, a new dialog is presented with timing paused, so every timed
        // frame falls inside a fade and the setup is not counted.
        if (!platform::SteppingClock::anyAnimationRunning()) {
            state.PauseTiming();
            dismissDialog();
            presentDialog();
            state.ResumeTiming();
        }
        steppingClock().advance(frameMs, frameMs);
        // The grab is the painted frame being measured.
        benchmark::DoNotOptimize(platform::Screen::main()->grab());
        ++frames;
    }
    // Leaves the screen without a dialog for the next benchmark.
    dismissDialog();
    // Reports how many frames were stepped, beside the timings.
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(FadeFrame_ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void FadeFrame_still(benchmark::State& state)
{
    showMainScreen();
    presentDialog();
    // Settling before the loop ends the fade, so each timed frame paints the dialog at rest.
    steppingClock().settle();
    for (auto _ : state) {
        steppingClock().advance(frameMs, frameMs);
        benchmark::DoNotOptimize(platform::Screen::main()->grab());
    }
    dismissDialog();
}
BENCHMARK(FadeFrame_still)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // The application and its offscreen screen must exist before any widget or clock is made.
    const auto app = ui::bench::makeOffscreenApplication(argc, argv);
    // Installs the stepping clock before any benchmark runs.
    steppingClock();
    // Pairs names ending _ours with those ending _still, on real time.
    encengine::bench::RatioReporter reporter({"_ours"}, {"_still"}, encengine::bench::RatioReporter::Clock::real,
                                             "ratio fading frame / frame at rest");
    return encengine::bench::runWithRatios(argc, argv, reporter);
}
