// The lock screen's unlock on the real widgets (Qt's offscreen platform) beside the bare engine
// work it stands on: building the temporary session object and reading its key hash. An
// iteration clicks the unlock button of a presented lock screen holding the typed password; the
// presentation before and the dismissal after are not timed.

#include "bench/RatioReporter.h"
#include "bench/ui/UiBench.h"
#include "ui/platform/Clock.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/screens/password/LockScreenViewController.h"
#include "ui/screens/shared/Tools.h"

#include "encengine/textengine/Encryptor.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

namespace {

// The session's password: the right-password benchmarks type exactly this string, and the
// wrong-password ones type a different string.
const QString sessionPassword = QStringLiteral("correct horse battery staple");

QString keyHashOf(const QString& password)
{
    return QString::fromStdU16String(encengine::Encryptor(password.toStdU16String(), 6, 2, true).getCurrentKeyHash());
}

ui::platform::SteppingClock* steppingClock()
{
    static ui::platform::SteppingClock* c = [] {
        auto* stepping = new ui::platform::SteppingClock;
        stepping->install();
        return stepping;
    }();
    return c;
}

void unlockOnScreen(benchmark::State& state, const QString& typed)
{
    using namespace ui;
    // The hash is computed once, before the loop, so its cost never enters an iteration.
    const QString hash = keyHashOf(sessionPassword);
    // This is the root view controller that main installed on the application window before any
    // benchmark runs.
    platform::ViewController* root = platform::Screen::main()->applicationWindow()->rootViewController();
    for (auto _ : state) {
        // Timing is paused so that building, presenting and settling the lock screen are not
        // measured.
        state.PauseTiming();
        auto* lock = new screens::LockScreenViewController(hash);
        lock->setGuard(true);
        root->present(lock, false);
        // Advances the stepping clock that main installed, so the work it drives during
        // presentation is done before the timed click starts.
        steppingClock()->settle();
        lock->passwordATextField->setText(typed);
        state.ResumeTiming();
        // Only this click is timed.
        lock->unlockButton->click();
        state.PauseTiming();
        // Whether dismissal has begun is the outcome checked below: it should be true only when
        // the typed text equals the session password.
        const bool left = lock->isBeingDismissed();
        if (!left) {
            // A screen the click left in place is dismissed here, so every iteration presents onto
            // the same bare root.
            lock->dismiss(false);
        }
        steppingClock()->settle();
        platform::Presenter::shared().reset();
        // No event loop runs between iterations, so objects queued by deleteLater are deleted
        // here; without this, every presented screen would stay alive until exit.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Example: typing "a wrong guess" gives a right-hand side of false, so the screen must not
        // have begun leaving.
        if (left != (typed == sessionPassword)) {
            state.SkipWithError("the lock screen judged the password wrongly");
        }
        state.ResumeTiming();
    }
}

void bareConstruction(benchmark::State& state, const QString& typed)
{
    const QString hash = keyHashOf(sessionPassword);
    for (auto _ : state) {
        const std::u16string computed =
            encengine::Encryptor(ui::screens::Tools::trimString(typed).toStdU16String(), 0, 2, true).getCurrentKeyHash();
        benchmark::DoNotOptimize(computed.data());
        // The comparison is kept alive so it cannot be optimised away, which keeps it inside the
        // timed work.
        benchmark::DoNotOptimize(QString::fromStdU16String(computed) == hash);
    }
}

void BM_UnlockRight(benchmark::State& state) { unlockOnScreen(state, sessionPassword); }
void BM_UnlockWrong(benchmark::State& state) { unlockOnScreen(state, QStringLiteral("a wrong guess")); }
void BM_BareRight(benchmark::State& state) { bareConstruction(state, sessionPassword); }
void BM_BareWrong(benchmark::State& state) { bareConstruction(state, QStringLiteral("a wrong guess")); }

}  // namespace

BENCHMARK(BM_UnlockRight)->Name("Unlock/screen/right")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareRight)->Name("Unlock/bare/right")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnlockWrong)->Name("Unlock/screen/wrong")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWrong)->Name("Unlock/bare/wrong")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const auto app = ui::bench::makeOffscreenApplication(argc, argv);
    steppingClock();
    ui::platform::Screen* screen = ui::platform::Screen::main();
    auto* root = new ui::platform::ViewController;
    screen->applicationWindow()->setRootViewController(root);
    screen->show();
    // The reporter is given "/screen/" and "/bare/" as name parts and the real clock, which
    // matches the names registered above.
    encengine::bench::RatioReporter reporter({"/screen/"}, {"/bare/"}, encengine::bench::RatioReporter::Clock::real,
                                             "Unlock on the lock screen / bare Encryptor construction and key hash:");
    return encengine::bench::runWithRatios(argc, argv, reporter);
}
