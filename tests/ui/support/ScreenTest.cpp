/*
 * Puts a screen into the shared window as its root, reads the presenter's top controller, closes
 * what lies above a screen, and reads an image alert dialog's texts; MainScreenTest's setup and
 * teardown are built from these.
 */
#include "tests/ui/support/ScreenTest.h"

#include "ui/dialogs/ImageAlertDialog.h"
#include "ui/dialogs/Toasts.h"
#include "ui/platform/Localization.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"

namespace ui::test {

void clearRoot()
{
    platform::Screen::main()->applicationWindow()->setRootViewController(nullptr);
}

void restoreWindow()
{
    platform::Localization::setLanguage(QStringLiteral("en"));
    platform::Screen::main()->resize(390, 844);
}

void showRoot(UiTest& fixture, platform::ViewController* root)
{
    platform::Screen::main()->applicationWindow()->setRootViewController(root);
    fixture.settle();
}

platform::ViewController* topScreen()
{
    return platform::Presenter::shared().topController();
}

void dismissAbove(UiTest& fixture, const platform::ViewController* screen)
{
    // A settle follows each dismissal so the presenter's top changes before the next check; if
    // screen is not in the stack, the loop closes everything until topScreen is null.
    while (topScreen() != nullptr && topScreen() != screen) {
        topScreen()->dismiss(false);
        fixture.settle();
    }
}

dialogs::ImageAlertDialog* topDialog()
{
    return qobject_cast<dialogs::ImageAlertDialog*>(topScreen());
}

QString dialogTitle(const dialogs::ImageAlertDialog* dialog)
{
    return dialog != nullptr ? dialog->dialogViewController()->dialogView()->titleLabel()->text() : QString();
}

QString dialogMessage(const dialogs::ImageAlertDialog* dialog)
{
    return dialog != nullptr
               ? dialog->dialogViewController()->dialogView()->messageLabel()->document()->toPlainText()
               : QString();
}

void MainScreenTest::openScreen()
{
    screen = new screens::FirstViewController(standIns);
    showRoot(fixture, screen);
    // Closes what the screen presented on its first appearance, leaving it on top.
    dismissAbove(fixture, screen);
}

void MainScreenTest::tearDownScreen()
{
    // Pending toasts are dropped before the fixture resets the presenter, and the root is deleted
    // last, after that teardown.
    dialogs::ToastCenter::defaultCenter().cancelAll();
    fixture.tearDownTest();
    deleteRoot(screen);
}

}  // namespace ui::test
