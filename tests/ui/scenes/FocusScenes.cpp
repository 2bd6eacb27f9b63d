// Where the keyboard is, as a person sees it: the main screen untouched (no ring), a button and
// a text area reached with Tab, then the steganography menu reached from the keyboard (the ⋯
// button, Steganography, the note's Continue) with the focus on Make. "focus-untouched",
// "focus-main-button", "focus-text-area", "focus-note", "focus-sheet-make".

#include "tests/ui/scenes/Scene.h"
#include "tests/ui/support/MainWindow.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/UserDefaults.h"
#include "ui/screens/application/AppDelegate.h"
#include "ui/screens/main/FirstViewController.h"

#include <QApplication>
#include <QTest>

using ui::test::mainWindow;
using ui::test::screenOf;
using namespace ui::platform;
using ui::screens::FirstViewController;

namespace {

void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget();
    if (target != nullptr) {
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
}

// Tab until target has the focus, as a person reaches it: the ring shows once the keyboard is in
// use.
void tabTo(QWidget* target)
{
    for (int i = 0; i < 40 && target != nullptr && QApplication::focusWidget() != target; ++i) {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused != nullptr ? focused : Screen::main(), Qt::Key_Tab);
    }
}

}  // namespace

VEILTEXT_SCENE("focus")
{
    FirstViewController* screen = ui::screens::AppDelegate::shared().firsViewController;
    if (screen == nullptr) {
        return;
    }
    screen->sendPassword(nullptr, QStringLiteral("correct horse battery staple"));
    mainWindow(screen).decryptedTextView()->setText(QStringLiteral("Meet me at the old mill at noon."));
    screenOf(screen).checkStateChange();
    UserDefaults::standard().setInteger(QStringLiteral("stegCount"), 0);
    ctx.settle();

    // Untouched: the focus the screen gave shows no ring.
    ctx.shot(QStringLiteral("untouched"));
    tabTo(mainWindow(screen).encryptButton());
    ctx.advance(100);
    ctx.shot(QStringLiteral("main-button"));
    tabTo(mainWindow(screen).decryptedTextView());
    ctx.advance(100);
    ctx.shot(QStringLiteral("text-area"));
    press(Qt::Key_Tab);
    ctx.advance(100);

    tabTo(mainWindow(screen).moreButton());
    press(Qt::Key_Return);
    ctx.settle();
    QAbstractButton* item = mainWindow(screen).bottomTabBar()->buttonForTag(2);
    for (int i = 0; i < 20 && item != nullptr && QApplication::focusWidget() != item; ++i) {
        press(Qt::Key_Tab);
    }
    press(Qt::Key_Return);
    ctx.settle();
    ctx.shot(QStringLiteral("note"));
    press(Qt::Key_Return);
    ctx.settle();
    press(Qt::Key_Tab);
    ctx.advance(100);
    ctx.shot(QStringLiteral("sheet-make"));
    press(Qt::Key_Escape);
    ctx.settle();
    screen->sendRemovePassword(nullptr, true);
}
