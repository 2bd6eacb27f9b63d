// The password screen shown in plain and masked and refusing a password too long, and the lock
// screen after a wrong password with its warning.

#include "tests/ui/scenes/Scene.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/UserDefaults.h"
#include "ui/screens/application/AppDelegate.h"
#include "ui/screens/main/FirstViewController.h"
#include "ui/screens/password/LockScreenViewController.h"
#include "ui/screens/password/PasswordViewController.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

using namespace ui::platform;
using namespace ui::screens;

namespace {
// Toasts take their turns on threads of their own: give them real time while the clock moves.
void waitForToast(ui::scenes::SceneContext& ctx, double ms)
{
    // Each turn gives the toast threads 10 ms of real time and moves the scene clock 20 ms. So 600
    // ms of clock takes 30 turns and about 300 ms of real waiting.
    for (double t = 0; t < ms; t += 20) {
        QTest::qWait(10);
        ctx.advance(20);
    }
}

// Returns the topmost controller once settled, or null when it is not a PasswordViewController.
// Every scene below stops at once on null.
PasswordViewController* openPasswordScreen(ui::scenes::SceneContext& ctx)
{
    FirstViewController* main = AppDelegate::shared().firsViewController.data();
    main->goToPasswordView();
    ctx.settle();
    return qobject_cast<PasswordViewController*>(Presenter::shared().topController());
}
}  // namespace

VEILTEXT_SCENE("password")
{
    PasswordViewController* screen = openPasswordScreen(ctx);
    if (screen == nullptr) {
        return;
    }
    QTest::keyClicks(screen->passwordATextField->textField, QStringLiteral("Tr0ub4dor&3"));
    // The first shot comes 300 ms after typing and the next 1100 ms after the second field's
    // typing, so the fields are caught both soon after a key and after a longer wait.
    ctx.advance(300);
    ctx.shot(QStringLiteral("masked-typing"));
    screen->passwordBTextField->becomeFirstResponder();
    QTest::keyClicks(screen->passwordBTextField->textField, QStringLiteral("Tr0ub4"));
    ctx.advance(1100);
    ctx.shot(QStringLiteral("masked"));
    // The show/hide switch is clicked before more is typed, so the " horse" added to the first
    // field is shot with the switch changed.
    QTest::mouseClick(screen->showHideSwitch, Qt::LeftButton);
    QTest::keyClicks(screen->passwordATextField->textField, QStringLiteral(" horse"));
    ctx.advance(1100);
    ctx.shot(QStringLiteral("plain"));
}

VEILTEXT_SCENE("password-session")
{
    FirstViewController* main = AppDelegate::shared().firsViewController.data();
    // A session is started before the screen opens, so the five-character password is shot over
    // it. goBackToView then returns for the "main" shot.
    main->sendPassword(nullptr, QStringLiteral("correct horse battery staple"));
    PasswordViewController* screen = openPasswordScreen(ctx);
    if (screen == nullptr) {
        return;
    }
    QTest::keyClicks(screen->passwordATextField->textField, QStringLiteral("short"));
    ctx.advance(1100);
    ctx.shot();
    screen->goBackToView();
    ctx.settle();
    ctx.shot(QStringLiteral("main"));
    // Removing the password ends the session, so the scenes after this one do not inherit it.
    main->sendRemovePassword(nullptr, true);
}

VEILTEXT_SCENE("lock")
{
    FirstViewController* main = AppDelegate::shared().firsViewController.data();
    main->sendPassword(nullptr, QStringLiteral("correct horse battery staple"));
    // The lock setting is on only for this scene and is set back to false at its end.
    // resolveOnLeave then has to put a LockScreenViewController on top, or the scene stops.
    UserDefaults::standard().setBool(QStringLiteral("lockscreen_key"), true);
    main->resolveOnLeave();
    ctx.settle();
    auto* lock = qobject_cast<LockScreenViewController*>(Presenter::shared().topController());
    if (lock == nullptr) {
        return;
    }
    QTest::keyClicks(lock->passwordATextField->textField, QStringLiteral("a guess"));
    ctx.advance(300);
    ctx.shot(QStringLiteral("typing"));
    // The guess is submitted with the unlock button, and the resulting toast gets 600 ms of clock
    // before the shot.
    QTest::mouseClick(lock->unlockButton, Qt::LeftButton);
    waitForToast(ctx, 600);
    ctx.shot(QStringLiteral("toast"));
    QTest::keyClicks(lock->passwordATextField->textField, QStringLiteral("correct horse battery staple"));
    QTest::keyClick(lock->passwordATextField->textField, Qt::Key_Return);
    ctx.settle();
    UserDefaults::standard().setBool(QStringLiteral("lockscreen_key"), false);
    main->sendRemovePassword(nullptr, true);
}

// A password one character longer than a field takes, pasted: refused whole, with the bound.
VEILTEXT_SCENE("password-too-long")
{
    PasswordViewController* screen = openPasswordScreen(ctx);
    if (screen == nullptr) {
        return;
    }
    QTest::keyClicks(screen->passwordATextField->textField, QStringLiteral("Tr0ub4dor&3"));
    ctx.advance(1100);
    // The clipboard holds maxLength + 1 characters, one past the field's bound, for Ctrl+V. The
    // clipboard is cleared afterwards so the long text cannot reach later scenes.
    QGuiApplication::clipboard()->setText(QString(QmSecureTextField::maxLength + 1, QLatin1Char('p')));
    screen->passwordBTextField->becomeFirstResponder();
    QTest::keyClick(screen->passwordBTextField->textField, Qt::Key_V, Qt::ControlModifier);
    waitForToast(ctx, 600);
    ctx.shot();
    QGuiApplication::clipboard()->clear();
    screen->goBackToView();
    ctx.settle();
}

// Every Tab stop of the password screen (with a session, so Remove is there too), one picture each:
// each shows where the keyboard is.
VEILTEXT_SCENE("password-focus")
{
    FirstViewController* main = AppDelegate::shared().firsViewController.data();
    main->sendPassword(nullptr, QStringLiteral("correct horse battery staple"));
    PasswordViewController* screen = openPasswordScreen(ctx);
    if (screen == nullptr) {
        return;
    }
    QTest::keyClicks(screen->passwordATextField->textField, QStringLiteral("Tr0ub4dor&3"));
    ctx.advance(1100);
    // There are seven stops, named stop0 to stop6. Each shot is taken before Tab moves on, so
    // stop0 shows the focus as the typing left it; 600 ms of clock passes after each Tab.
    for (int stop = 0; stop < 7; ++stop) {
        ctx.shot(QStringLiteral("stop%1").arg(stop));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ctx.advance(600);
    }
    main->sendRemovePassword(nullptr, true);
}
