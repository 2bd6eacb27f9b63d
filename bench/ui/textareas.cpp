// How large a text the main screen's text areas take before they stop answering at once: the
// real FirstViewController offscreen at 390 x 844, its plain text area holding a text of the
// given length (UTF-16 units) in one of three shapes,
//   lines:   lines of 99 characters of prose, as letters and notes are written;
//   prose:   one paragraph of prose, the same sentence again and again;
//   base64:  one paragraph without a blank, as an envelope or a pasted blob is;
// and four things a person does to it, each timed until the window has been painted again:
//   Show:    the text put into the area (a load's or a paste's result landing);
//   Key:     one key typed at its end (the text view's change and the state check included);
//   Resize:  the window made 10 pixels wider or narrower, so every line wraps afresh;
//   Replace: the text replaced by another, as a Decrypt, a Paste or a Load over a draft does
//            (one step of the area's history);
//   Undo:    Ctrl+Z after such a replacement, the text before coming back;
//   Clear:   the text and its history wiped, as Clean does (one paragraph only).
// The bounds the screen sets (FirstViewController::maxTextLength for a whole text,
// maxParagraphLength for one paragraph) lie below the first length at which one of them passes
// 100 ms; README.md and bench/README.md give the figures.
#include "bench/ui/UiBench.h"
#include "tests/ui/support/MainWindow.h"
#include "ui/platform/Screen.h"
#include "ui/platform/TextView.h"
#include "ui/screens/main/FirstViewController.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextCursor>

#include <benchmark/benchmark.h>

using ui::test::mainWindow;
using ui::test::screenOf;
using namespace ui;

namespace {

screens::FirstViewController& mainScreen()
{
    static screens::FirstViewController* screen = [] {
        auto* s = new screens::FirstViewController;
        screenOf(s).screenState().firstAppearanceDone();
        platform::Screen::main()->applicationWindow()->setRootViewController(s);
        platform::Screen::main()->show();
        QCoreApplication::processEvents();
        return s;
    }();
    return *screen;
}

enum class Shape { lines, prose, base64 };

QString sample(qsizetype length, Shape shape)
{
    static const QString prose = QStringLiteral(
        "Meet at the north gate at seven; bring the blue folder, the spare key and the list we made.");
    static const QString base64 =
        QStringLiteral("QmFzZTY0IGVudmVsb3BlIHN0YW5kLWluIGZvciBhIHBhc3RlZCBlbmNyeXB0ZWQgdGV4dCwgb25lIGxpbmUu");
    QString text;
    text.reserve(length);
    while (text.size() < length) {
        switch (shape) {
        case Shape::lines:
            text += prose.left(98) + QLatin1Char('\n');
            break;
        case Shape::prose:
            text += prose + QLatin1Char(' ');
            break;
        case Shape::base64:
            text += base64;
            break;
        }
    }
    text.truncate(length);
    return text;
}

void paintNow()
{
    platform::Screen::main()->repaint();
}

void prepare(screens::FirstViewController& screen, qsizetype length, Shape shape)
{
    mainWindow(screen).decryptedTextView()->setText(sample(length, shape));
    mainWindow(screen).encryptedTextView()->setText(QString());
    screenOf(screen).checkStateChange();
    QCoreApplication::processEvents();
    paintNow();
}

void Show(benchmark::State& state, Shape shape)
{
    ui::screens::FirstViewController& screen = screenOf(mainScreen());
    platform::TextView* area = mainWindow(screen).decryptedTextView();
    const QString text = sample(state.range(0), shape);
    for (auto _ : state) {
        state.PauseTiming();
        area->setText(QString());
        QCoreApplication::processEvents();
        paintNow();
        state.ResumeTiming();
        area->setText(text);
        screen.checkStateChange();
        QCoreApplication::processEvents();
        paintNow();
    }
}

// The text replaced by another of the same length and shape, as a Decrypt, a Paste or a Load
// over a draft does it (one step of the history): until the window has been painted again.
void Replace(benchmark::State& state, Shape shape)
{
    ui::screens::FirstViewController& screen = screenOf(mainScreen());
    platform::TextView* area = mainWindow(screen).decryptedTextView();
    const QString first = sample(state.range(0), shape);
    const QString second = QStringLiteral("~") + first.left(first.size() - 1);
    for (auto _ : state) {
        state.PauseTiming();
        area->wipeText();
        area->setText(first);
        QCoreApplication::processEvents();
        paintNow();
        state.ResumeTiming();
        area->setText(second);
        screen.checkStateChange();
        QCoreApplication::processEvents();
        paintNow();
    }
}

// Ctrl+Z after such a replacement: the text before comes back, until the window has been
// painted again. "prose_over_base64": an envelope-like text replaced prose, and the prose comes
// back (the area wraps at words again); "base64_over_prose" the other way round (the area must
// wrap anywhere before the envelope is laid out).
void Undo(benchmark::State& state, Shape before, Shape after)
{
    const QString first = sample(state.range(0), before);
    const QString second = sample(state.range(0), after);
    platform::TextView* area = mainWindow(mainScreen()).decryptedTextView();
    for (auto _ : state) {
        state.PauseTiming();
        area->wipeText();
        area->setText(first);
        area->setText(second);
        area->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        paintNow();
        state.ResumeTiming();
        QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
        QApplication::sendEvent(area, &undo);
        QCoreApplication::processEvents();
        paintNow();
        state.PauseTiming();
        if (area->document()->characterCount() - 1 != first.size()) {
            state.SkipWithError("the undo did not bring the text back");
        }
        area->clearFocus();
        state.ResumeTiming();
    }
}

// The text replaced by an empty one, as Clean does it: until the window has been painted again.
void Clear(benchmark::State& state, Shape shape)
{
    ui::screens::FirstViewController& screen = screenOf(mainScreen());
    platform::TextView* area = mainWindow(screen).decryptedTextView();
    const QString text = sample(state.range(0), shape);
    for (auto _ : state) {
        state.PauseTiming();
        area->setText(text);
        QCoreApplication::processEvents();
        paintNow();
        state.ResumeTiming();
        area->wipeText();
        screen.checkStateChange();
        QCoreApplication::processEvents();
        paintNow();
    }
}

void Key(benchmark::State& state, Shape shape)
{
    auto& screen = mainScreen();
    prepare(screen, state.range(0), shape);
    platform::TextView* area = mainWindow(screen).decryptedTextView();
    area->setFocus(Qt::OtherFocusReason);
    area->moveCursor(QTextCursor::End);
    bool add = true;
    for (auto _ : state) {
        // A key typed, then taken back, so that the text keeps its length.
        QKeyEvent press(QEvent::KeyPress, add ? Qt::Key_X : Qt::Key_Backspace, Qt::NoModifier,
                        add ? QStringLiteral("x") : QString());
        QApplication::sendEvent(area, &press);
        add = !add;
        QCoreApplication::processEvents();
        paintNow();
    }
    if (mainWindow(screen).unencCounterLabel()->text().toLongLong() < state.range(0)) {
        state.SkipWithError("the state check did not run");
    }
    area->clearFocus();
}

void Resize(benchmark::State& state, Shape shape)
{
    auto& screen = mainScreen();
    prepare(screen, state.range(0), shape);
    bool wider = true;
    for (auto _ : state) {
        platform::Screen::main()->resize(wider ? 400 : 390, 844);
        wider = !wider;
        QCoreApplication::processEvents();
        paintNow();
    }
    platform::Screen::main()->resize(390, 844);
}

// Many lines: up to 16 Mi characters. One paragraph: up to 1 Mi.
void manyLines(benchmark::internal::Benchmark* b)
{
    for (const qint64 n : {1LL << 20, 2LL << 20, 4LL << 20, 8LL << 20, 16LL << 20}) {
        b->Arg(n);
    }
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
}

void oneParagraph(benchmark::internal::Benchmark* b)
{
    for (const qint64 n : {1LL << 16, 1LL << 17, 1LL << 18, 1LL << 19, 1LL << 20}) {
        b->Arg(n);
    }
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
}

BENCHMARK_CAPTURE(Show, lines, Shape::lines)->Apply(manyLines);
BENCHMARK_CAPTURE(Key, lines, Shape::lines)->Apply(manyLines);
BENCHMARK_CAPTURE(Resize, lines, Shape::lines)->Apply(manyLines);
BENCHMARK_CAPTURE(Show, prose, Shape::prose)->Apply(oneParagraph);
BENCHMARK_CAPTURE(Key, prose, Shape::prose)->Apply(oneParagraph);
BENCHMARK_CAPTURE(Resize, prose, Shape::prose)->Apply(oneParagraph);
BENCHMARK_CAPTURE(Show, base64, Shape::base64)->Apply(oneParagraph);
BENCHMARK_CAPTURE(Key, base64, Shape::base64)->Apply(oneParagraph);
BENCHMARK_CAPTURE(Resize, base64, Shape::base64)->Apply(oneParagraph);
BENCHMARK_CAPTURE(Replace, lines, Shape::lines)->Apply(manyLines);
BENCHMARK_CAPTURE(Replace, prose, Shape::prose)->Apply(oneParagraph);
BENCHMARK_CAPTURE(Replace, base64, Shape::base64)->Apply(oneParagraph);
BENCHMARK_CAPTURE(Undo, lines, Shape::lines, Shape::lines)->Apply(manyLines);
BENCHMARK_CAPTURE(Undo, prose_over_base64, Shape::prose, Shape::base64)->Apply(oneParagraph);
BENCHMARK_CAPTURE(Undo, base64_over_prose, Shape::base64, Shape::prose)->Apply(oneParagraph);
BENCHMARK_CAPTURE(Clear, prose, Shape::prose)->Apply(oneParagraph);
BENCHMARK_CAPTURE(Clear, base64, Shape::base64)->Apply(oneParagraph);

}  // namespace

int main(int argc, char** argv)
{
    const auto app = ui::bench::makeOffscreenApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
