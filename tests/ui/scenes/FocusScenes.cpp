// Where the keyboard is, as a person sees it: a focused button on the main screen, then the
// steganography menu reached from the keyboard (the ⋯ button, Steganography, the note's
// Continue) with the focus on Make. "focus-main-button", "focus-text-area", "focus-note",
// "focus-sheet-make".

#include "tests/ui/scenes/Scene.h"
#include "tests/ui/support/MainScreenProbe.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/UserDefaults.h"
#include "ui/screens/application/AppDelegate.h"
#include "ui/screens/main/FirstViewController.h"

#include <QApplication>
#include <QTest>

using ui::test::probe;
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

}  // namespace

VEILTEXT_SCENE("focus")
{
    FirstViewController* screen = ui::screens::AppDelegate::shared().firsViewController;
    if (screen == nullptr) {
        return;
    }
    screen->sendPassword(nullptr, QStringLiteral("correct horse battery staple"));
    probe(screen).decryptedTextView()->setText(QStringLiteral("Meet me at the old mill at noon."));
    UserDefaults::standard().setInteger(QStringLiteral("stegCount"), 0);
    ctx.settle();

    probe(screen).encryptButton()->setFocus(Qt::TabFocusReason);
    ctx.advance(100);
    ctx.shot(QStringLiteral("main-button"));
    probe(screen).decryptedTextView()->setFocus(Qt::TabFocusReason);
    ctx.advance(100);
    ctx.shot(QStringLiteral("text-area"));
    press(Qt::Key_Tab);
    ctx.advance(100);

    probe(screen).moreButton()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    ctx.settle();
    QAbstractButton* item = probe(screen).bottomTabBar()->buttonForTag(2);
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
