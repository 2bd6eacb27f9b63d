// The main screen through a person's first minutes: the first launch, a text encrypted, the
// plain text edited afterwards (the envelope turns red), the question before editing the
// envelope, the wait dialog, and the window closed while a job runs.

#include "tests/ui/scenes/Scene.h"
#include "tests/ui/support/MainWindow.h"
#include "ui/platform/Localization.h"
#include "ui/platform/JobRunner.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/TextView.h"
#include "ui/screens/main/FirstViewController.h"
#include "ui/screens/application/Program.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QTest>
#include <QTextCursor>

#include <memory>

using ui::test::mainWindow;
using ui::test::screenOf;
using namespace ui::platform;
using ui::screens::FirstViewController;

namespace {
FirstViewController* mainScreen()
{
    return qobject_cast<FirstViewController*>(Screen::main()->applicationWindow()->rootViewController());
}

void dismissAll(ui::scenes::SceneContext& ctx, FirstViewController* screen)
{
    while (Presenter::shared().topController() != nullptr && Presenter::shared().topController() != screen) {
        Presenter::shared().topController()->dismiss(false);
        ctx.settle();
    }
}
// A session with a short text, and the job queue held by a job that waits until the gate is
// released: a text job or a close then waits behind it.
std::shared_ptr<QSemaphore> sessionWithAJobHeld(ui::scenes::SceneContext& ctx, FirstViewController* screen)
{
    dismissAll(ctx, screen);
    screen->sendPassword(nullptr, QStringLiteral("correct horse battery staple"));
    mainWindow(screen).decryptedTextView()->setText(QStringLiteral("Meet at the north gate at 7."));
    screenOf(screen).checkStateChange();
    auto gate = std::make_shared<QSemaphore>();
    ui::platform::runThenCallback(
        screenOf(screen).jobs(), [gate] { gate->acquire(); }, screen, [](ui::platform::JobResult<std::monostate>) {});
    return gate;
}

}  // namespace

// The program started afresh as main() starts it, on fresh roots: the window shown, then its first
// appearance, which opens the password screen by itself.
VEILTEXT_SCENE("first-launch")
{
    Window* window = Screen::main()->applicationWindow();
    ViewController* previous = window->rootViewController();
    Screen::main()->hide();
    window->setRootViewController(nullptr);
    delete previous;
    ui::screens::startApplication();
    QApplication::setActiveWindow(Screen::main());
    ctx.settle();
    ctx.shot();
}

VEILTEXT_SCENE("main-flow")
{
    FirstViewController* screen = mainScreen();
    if (screen == nullptr) {
        return;
    }
    // The first launch has its own scene ("first-launch"); this one goes on from a session.
    dismissAll(ctx, screen);
    screen->sendPassword(nullptr, QStringLiteral("correct horse battery staple"));
    // Typed, as a person does, so the counters and colours follow.
    mainWindow(screen).decryptedTextView()->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(mainWindow(screen).decryptedTextView(),
                     QStringLiteral("Meet at the north gate at 7; bring the blue folder and the spare key."));
    mainWindow(screen).encryptButton()->click();
    // The encryption runs on the screen's worker in real time.
    QElapsedTimer waited;
    waited.start();
    while (screenOf(screen).textSession().isRunning() && waited.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ctx.settle();
    ctx.shot(QStringLiteral("after-encrypt"));

    mainWindow(screen).decryptedTextView()->setFocus(Qt::MouseFocusReason);
    mainWindow(screen).decryptedTextView()->moveCursor(QTextCursor::End);
    QTest::keyClicks(mainWindow(screen).decryptedTextView(), QStringLiteral(" Or at 8."));
    ctx.settle();
    ctx.shot(QStringLiteral("red-text"));

    mainWindow(screen).encryptedTextView()->setFocus(Qt::MouseFocusReason);
    ctx.settle();
    ctx.shot(QStringLiteral("edit-alert"));
    dismissAll(ctx, screen);

    // As the steganogram jobs show it.
    screenOf(screen).screenMessages().showWaitDialog(localized(QStringLiteral("common_spec_wait_processing")));
    ctx.advance(400);
    ctx.shot(QStringLiteral("wait-dialog"));
    screenOf(screen).screenMessages().dismissWaitDialog();
    ctx.settle();
}

// A text job that takes a while: the texts read-only, Clean, the key button, Load, Paste and the
// tool bar disabled, the spinner at the status line's end (and the busy cursor, which a grab does
// not show).
VEILTEXT_SCENE("text-job-busy")
{
    FirstViewController* screen = mainScreen();
    if (screen == nullptr) {
        return;
    }
    const auto gate = sessionWithAJobHeld(ctx, screen);
    mainWindow(screen).encryptButton()->setFocus(Qt::TabFocusReason);
    mainWindow(screen).encryptButton()->click();
    ctx.advance(700);
    ctx.shot();
    gate->release();
    screenOf(screen).jobs().waitUntilIdle();
    QElapsedTimer waited;
    waited.start();
    while (screenOf(screen).textSession().isRunning() && waited.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ctx.settle();
}

// The too-large message: the long toast while it shows, and the status line that keeps its
// short form once it has gone, in a session (the status line's time beside it).
// "main-too-large-toast.png", "main-too-large-status.png".
VEILTEXT_SCENE("main-too-large")
{
    FirstViewController* screen = mainScreen();
    if (screen == nullptr) {
        return;
    }
    dismissAll(ctx, screen);
    screen->sendPassword(nullptr, QStringLiteral("correct horse battery staple"));
    ctx.settle();
    screenOf(screen).screenMessages().reportFailure(ui::screens::Failure::TextTooLarge);
    // The queued toast starts on a thread of its own: a moment of real time.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 300) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ctx.advance(800);
    ctx.shot(QStringLiteral("toast"));
    ctx.settle();
    ctx.shot(QStringLiteral("status"));
}

// The window closed while a job runs: it stays, and says with the wait dialog that it waits for
// the job; once the job has ended it closes (and is shown again for the scenes after this one).
VEILTEXT_SCENE("closing-under-a-job")
{
    FirstViewController* screen = mainScreen();
    if (screen == nullptr) {
        return;
    }
    const auto gate = sessionWithAJobHeld(ctx, screen);
    const bool quits = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    Screen::main()->close();
    ctx.advance(400);
    ctx.shot();
    gate->release();
    screenOf(screen).jobs().waitUntilIdle();
    QElapsedTimer waited;
    waited.start();
    while (Screen::main()->isVisible() && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    Screen::main()->show();
    QApplication::setActiveWindow(Screen::main());
    QApplication::setQuitOnLastWindowClosed(quits);
    ctx.settle();
}
