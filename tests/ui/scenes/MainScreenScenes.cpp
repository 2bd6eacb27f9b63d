// The main screen through a person's first minutes: the first launch, a text encrypted, the
// plain text edited afterwards (the envelope turns red), the question before editing the
// envelope, and the wait dialog.

#include "tests/ui/scenes/Scene.h"
#include "ui/platform/Localization.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/screens/FirstViewController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTextCursor>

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
}  // namespace

VEILTEXT_SCENE("main-flow")
{
    FirstViewController* screen = mainScreen();
    if (screen == nullptr) {
        return;
    }
    // What the first launch shows: the password screen over the empty main screen (the runner
    // clears presentations before each scene, so it is asked for again here).
    screen->goToPasswordView();
    ctx.settle();
    ctx.shot(QStringLiteral("first-launch"));
    dismissAll(ctx, screen);
    screen->sendPassword(nullptr, QStringLiteral("correct horse battery staple"));
    // Typed, as a person does, so the counters and colours follow.
    screen->decryptedTextView->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(screen->decryptedTextView,
                     QStringLiteral("Meet at the north gate at 7; bring the blue folder and the spare key."));
    screen->encryptButton->click();
    // The encryption runs on the screen's worker in real time.
    QElapsedTimer waited;
    waited.start();
    while (screen->isTextOperationRunning() && waited.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ctx.settle();
    ctx.shot(QStringLiteral("after-encrypt"));

    screen->decryptedTextView->setFocus(Qt::MouseFocusReason);
    screen->decryptedTextView->moveCursor(QTextCursor::End);
    QTest::keyClicks(screen->decryptedTextView, QStringLiteral(" Or at 8."));
    ctx.settle();
    ctx.shot(QStringLiteral("red-text"));

    screen->encryptedTextView->setFocus(Qt::MouseFocusReason);
    ctx.settle();
    ctx.shot(QStringLiteral("edit-alert"));
    dismissAll(ctx, screen);

    // As the steganogram jobs show it.
    screen->showWaitDialog(localized(QStringLiteral("common_spec_wait_processing")));
    ctx.advance(400);
    ctx.shot(QStringLiteral("wait-dialog"));
    screen->dismissWaitDialog();
    ctx.settle();
}
