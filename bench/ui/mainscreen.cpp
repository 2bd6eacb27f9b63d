// The main screen's text operations on the real widgets (offscreen), beside the session's bare
// calls, measured in the same run:
//   a click on Encrypt until the envelope is on screen, against Encryptor::encryptString of the
//   same text with the same settings;
//   a click on Decrypt until the plain text is on screen, against Encryptor::decryptString;
//   one keystroke in a 1 MiB plain text (the text view's change and the state check that colours
//   the envelope and counts both texts), against the state check alone and against a bare
//   conversion of both texts to UTF-8.
// After the runs the ratios ours/peer are printed (medians when repetitions are asked for).
#include "bench/RatioReporter.h"
#include "bench/ui/UiBench.h"
#include "tests/ui/support/MainWindow.h"
#include "ui/platform/Localization.h"
#include "ui/platform/Screen.h"
#include "ui/screens/main/FirstViewController.h"
#include "ui/screens/application/Program.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTextCursor>

#include <benchmark/benchmark.h>

#include <string>

using ui::test::mainWindow;
using ui::test::screenOf;
using namespace ui;

namespace {

const QString& plainSample()
{
    // About a hundred bytes: a note as people write them.
    static const QString text = QStringLiteral(
        "Meet at the north gate at 7; bring the blue folder and the spare key. Call if the train is late.");
    return text;
}

screens::FirstViewController& mainScreen()
{
    static screens::FirstViewController* screen = [] {
        auto* s = new screens::FirstViewController;
        screenOf(s).screenState().firstAppearanceDone();
        platform::Screen::main()->applicationWindow()->setRootViewController(s);
        platform::Screen::main()->show();
        QCoreApplication::processEvents();
        s->sendPassword(nullptr, QStringLiteral("correct horse battery staple"));
        return s;
    }();
    return *screen;
}

void setText(platform::TextView* view, const QString& text)
{
    view->setPlainText(text);
    QCoreApplication::processEvents();
}

// Clicks the button and runs the event loop until the result is on screen.
void clickAndWait(screens::FirstViewController& screen, QAbstractButton* button)
{
    QEventLoop loop;
    const auto connection =
        QObject::connect(&screen, &screens::FirstViewController::textOperationFinished, &loop, &QEventLoop::quit);
    button->click();
    if (screenOf(screen).textSession().isRunning()) {
        loop.exec();
    }
    QObject::disconnect(connection);
}

void EncryptClick_ours(benchmark::State& state)
{
    auto& screen = mainScreen();
    QAbstractButton* encrypt = mainWindow(screen).encryptButton();
    for (auto _ : state) {
        state.PauseTiming();
        setText(mainWindow(screen).decryptedTextView(), plainSample());
        setText(mainWindow(screen).encryptedTextView(), QString());
        state.ResumeTiming();
        clickAndWait(screen, encrypt);
    }
    if (screenOf(screen).encryptedText().isEmpty()) {
        state.SkipWithError("no envelope on screen");
    }
}
BENCHMARK(EncryptClick_ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void EncryptClick_bare(benchmark::State& state)
{
    ui::screens::FirstViewController& screen = screenOf(mainScreen());
    const std::u16string text = plainSample().toStdU16String();
    for (auto _ : state) {
        benchmark::DoNotOptimize(screen.textSession().encryptor()->encryptString(text, screen.settings().finalEncoding,
                                                                                 screen.settings().spacing,
                                                                                 screen.settings().compresses()));
    }
}
BENCHMARK(EncryptClick_bare)->Unit(benchmark::kMillisecond)->UseRealTime();

void DecryptClick_ours(benchmark::State& state)
{
    auto& screen = mainScreen();
    ui::screens::FirstViewController& parts = screenOf(screen);
    const ui::test::MainWindow window = mainWindow(parts);
    const QString envelope = QString::fromStdU16String(parts.textSession().encryptor()->encryptString(
        plainSample().toStdU16String(), parts.settings().finalEncoding, parts.settings().spacing, false));
    QAbstractButton* decrypt = window.decryptButton();
    for (auto _ : state) {
        state.PauseTiming();
        setText(window.decryptedTextView(), QString());
        setText(window.encryptedTextView(), envelope);
        state.ResumeTiming();
        clickAndWait(screen, decrypt);
    }
    if (screenOf(screen).plainText() != plainSample()) {
        state.SkipWithError("the text did not come back");
    }
}
BENCHMARK(DecryptClick_ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void DecryptClick_bare(benchmark::State& state)
{
    ui::screens::FirstViewController& screen = screenOf(mainScreen());
    const std::u16string envelope = screen.textSession().encryptor()->encryptString(
        plainSample().toStdU16String(), screen.settings().finalEncoding, screen.settings().spacing, false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(screen.textSession().encryptor()->decryptString(envelope));
    }
}
BENCHMARK(DecryptClick_bare)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 1 MiB plain text (UTF-16 units) with an envelope beside it.
void prepareLargeText(screens::FirstViewController& screen)
{
    QString big;
    big.reserve(1 << 20);
    while (big.size() < (1 << 20)) {
        big += plainSample() + QLatin1Char('\n');
    }
    big.truncate(1 << 20);
    setText(mainWindow(screen).decryptedTextView(), big);
    setText(mainWindow(screen).encryptedTextView(), QStringLiteral("QmFzZTY0IGVudmVsb3BlIHN0YW5kLWlu!"));
    screenOf(screen).checkStateChange();
}

void Keystroke1MiB_ours(benchmark::State& state)
{
    auto& screen = mainScreen();
    prepareLargeText(screen);
    QTextCursor cursor(mainWindow(screen).decryptedTextView()->document());
    cursor.movePosition(QTextCursor::End);
    bool add = true;
    for (auto _ : state) {
        // A key typed, then taken back, so the text stays the same size.
        if (add) {
            cursor.insertText(QStringLiteral("x"));
        } else {
            cursor.deletePreviousChar();
        }
        add = !add;
        QCoreApplication::processEvents();
    }
}
BENCHMARK(Keystroke1MiB_ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void Keystroke1MiB_check(benchmark::State& state)
{
    auto& screen = mainScreen();
    prepareLargeText(screen);
    for (auto _ : state) {
        screenOf(screen).checkStateChange();
    }
}
BENCHMARK(Keystroke1MiB_check)->Unit(benchmark::kMillisecond)->UseRealTime();

void Keystroke1MiB_utf8(benchmark::State& state)
{
    auto& screen = mainScreen();
    prepareLargeText(screen);
    for (auto _ : state) {
        benchmark::DoNotOptimize(screenOf(screen).plainText().toUtf8());
        benchmark::DoNotOptimize(screenOf(screen).encryptedText().toUtf8());
    }
}
BENCHMARK(Keystroke1MiB_utf8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    const auto app = ui::bench::makeOffscreenApplication(argc, argv);
    encengine::bench::RatioReporter reporter({"_ours"}, {"_bare", "_check", "_utf8"},
                                             encengine::bench::RatioReporter::Clock::real,
                                             "ratio screen / bare call (1.00: no cost of its own)");
    return encengine::bench::runWithRatios(argc, argv, reporter);
}
