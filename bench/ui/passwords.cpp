// What a long password costs, on the real password screen (offscreen) and in the engine, to
// choose the longest password a field takes (QmSecureTextField::maxLength):
//   Paste:    a password of the given length (UTF-16 units) pasted into the screen's empty
//             password field, until the window has been painted again (the cover, the strength
//             meter and the line edit's own layout included);
//   Key:      one key typed at the end of a field holding that many, then taken back;
//   LineEdit: the same key in a bare QLineEdit echoing bullets, without a bound: Qt's own cost,
//             which the field cannot go below, at lengths past the bound;
//   Session:  the session object made from the password, as Set and Unlock make it on the
//             window's thread (its code-point form, the hashes and the key vault);
//   Encrypt:  a short text encrypted with that session, as the worker does it (Argon2id over the
//             password's hash).
// The password mixes ASCII with letters outside it, whose code-point form is up to five digits
// each. README.md and bench/README.md give the figures.
#include "bench/ui/UiBench.h"
#include "ui/platform/Clock.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/screens/password/PasswordViewController.h"
#include "ui/screens/password/QmSecureTextField.h"

#include "encengine/textengine/Encryptor.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>

#include <limits>

using namespace ui;

namespace {

QString password(qsizetype length)
{
    static const QString words = QStringLiteral("Zw\u00f6lf Boxk\u00e4mpfer jagen \u5b57 quer \u00fcber den Deich ");
    QString text;
    text.reserve(length);
    while (text.size() < length) {
        text += words;
    }
    text.truncate(length);
    return text;
}

platform::SteppingClock& steppingClock()
{
    static platform::SteppingClock* clock = [] {
        auto* stepping = new platform::SteppingClock;
        stepping->install();
        return stepping;
    }();
    return *clock;
}

class NoDelegate : public screens::PasswordViewControllerDelegate {
public:
    void sendPassword(QObject*, const QString&) override {}
    void sendRemovePassword(QObject*, bool) override {}
};

// The password screen on top, and its password field's line edit.
QLineEdit* passwordField()
{
    static QLineEdit* field = [] {
        static NoDelegate delegate;
        auto* screen = new screens::PasswordViewController(&delegate, {QStringLiteral("N")});
        platform::Screen::main()->applicationWindow()->rootViewController()->present(screen, false);
        steppingClock().settle();
        return screen->view()
            ->findChild<QWidget*>(QStringLiteral("passwordATextField"))
            ->findChild<QLineEdit*>(QStringLiteral("textField"));
    }();
    return field;
}

void paintNow()
{
    platform::Screen::main()->repaint();
}

void sendKey(QWidget* widget, bool add)
{
    QKeyEvent press(QEvent::KeyPress, add ? Qt::Key_X : Qt::Key_Backspace, Qt::NoModifier,
                    add ? QStringLiteral("x") : QString());
    QApplication::sendEvent(widget, &press);
}

void Paste(benchmark::State& state)
{
    QLineEdit* field = passwordField();
    QGuiApplication::clipboard()->setText(password(state.range(0)));
    field->setFocus(Qt::OtherFocusReason);
    for (auto _ : state) {
        state.PauseTiming();
        static_cast<platform::TextField*>(field)->setText(QString());
        QCoreApplication::processEvents();
        paintNow();
        state.ResumeTiming();
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(field, &paste);
        QCoreApplication::processEvents();
        paintNow();
    }
    if (field->text().size() != state.range(0)) {
        state.SkipWithError("the field did not take the whole password");
    }
}

void Key(benchmark::State& state)
{
    QLineEdit* field = passwordField();
    static_cast<platform::TextField*>(field)->setText(password(state.range(0) - 1));
    field->setFocus(Qt::OtherFocusReason);
    field->end(false);
    bool add = true;
    for (auto _ : state) {
        sendKey(field, add);
        add = !add;
        QCoreApplication::processEvents();
        paintNow();
    }
}

void LineEdit(benchmark::State& state)
{
    QLineEdit field(platform::Screen::main());
    field.setEchoMode(QLineEdit::Password);
    field.setMaxLength(std::numeric_limits<int>::max());
    field.setGeometry(20, 49, 275, 34);
    field.show();
    field.setText(password(state.range(0) - 1));
    field.setFocus(Qt::OtherFocusReason);
    field.end(false);
    bool add = true;
    for (auto _ : state) {
        sendKey(&field, add);
        add = !add;
        QCoreApplication::processEvents();
        paintNow();
    }
}

void Session(benchmark::State& state)
{
    const std::u16string secret = password(state.range(0)).toStdU16String();
    for (auto _ : state) {
        encengine::Encryptor session(secret, 0, 2, true);
        benchmark::DoNotOptimize(session.getCurrentKeyHash());
    }
}

void Encrypt(benchmark::State& state)
{
    encengine::Encryptor session(password(state.range(0)).toStdU16String(), 0, 2, true);
    for (auto _ : state) {
        benchmark::DoNotOptimize(session.encryptString(u"Meet me at the north gate at seven.", 0, 0, true));
    }
}

void onScreen(benchmark::internal::Benchmark* b)
{
    for (const qint64 n : {12500, 25000, 50000, 100000}) {
        b->Arg(n);
    }
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
}

void pastTheBound(benchmark::internal::Benchmark* b)
{
    for (const qint64 n : {100000, 250000, 500000, 1000000}) {
        b->Arg(n);
    }
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
}

BENCHMARK(Paste)->Apply(onScreen);
BENCHMARK(Key)->Apply(onScreen);
BENCHMARK(LineEdit)->Apply(pastTheBound);
BENCHMARK(Session)->Apply(pastTheBound);
BENCHMARK(Encrypt)->Arg(32)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    const auto app = ui::bench::makeOffscreenApplication(argc, argv);
    steppingClock();
    ui::platform::Screen* screen = ui::platform::Screen::main();
    screen->applicationWindow()->setRootViewController(new ui::platform::ViewController);
    screen->show();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
