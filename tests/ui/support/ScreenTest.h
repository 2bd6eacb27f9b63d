#pragma once
// What the screen tests share around the window's root screen: putting one there and taking it
// out again after a test function, the window as the program set it up, closing what is presented
// over a screen, and the dialog on top with its title and message. MainScreenTest is the head of
// the tests of the main screen's own roads: the fixture, the main screen over stand-ins, and its
// widgets by name.
//
//     class ScreensNamesTest : public ui::test::MainScreenTest {
//         Q_OBJECT
//     private slots:
//         void init() { fixture.setUpTest(); openScreen(); }
//         void cleanup() { tearDownScreen(); }
//     };

#include "tests/ui/support/MainWindow.h"
#include "tests/ui/support/StandIns.h"
#include "tests/ui/support/UiTest.h"
#include "ui/platform/ViewController.h"
#include "ui/screens/main/ChildScreens.h"
#include "ui/screens/main/FirstViewController.h"

#include <QObject>
#include <QString>
#include <QWidget>

namespace ui::dialogs {
class ImageAlertDialog;
}

namespace ui::test {

// Puts root in the window as its root screen and lets it settle.
void showRoot(UiTest& fixture, platform::ViewController* root);
// The window without a root screen.
void clearRoot();
// Takes root out of the window and deletes it (none: nothing to delete); the pointer is emptied.
template <class T>
void deleteRoot(T*& root)
{
    clearRoot();
    delete root;
    root = nullptr;
}

// The main screen over standIns in root's place (the root before it taken out and deleted), its
// first appearance already made, settled in the window; root holds it then.
template <class Root>
screens::FirstViewController* showMainScreen(UiTest& fixture, Root*& root, const screens::ChildScreens& standIns)
{
    deleteRoot(root);
    auto* main = new screens::FirstViewController(standIns);
    screenOf(main).screenState().firstAppearanceDone();
    root = main;
    showRoot(fixture, main);
    return main;
}

// The window as the program set it up, for the next test function: English texts, 390 x 844.
void restoreWindow();

// The presentation on top: the root screen itself when nothing is presented over it.
platform::ViewController* topScreen();
// Closes what is presented over screen, one presentation at a time, each let settle.
void dismissAbove(UiTest& fixture, const platform::ViewController* screen);

// The image alert dialog on top, if that is one.
dialogs::ImageAlertDialog* topDialog();
// The title and the message an image alert dialog shows; empty for no dialog.
QString dialogTitle(const dialogs::ImageAlertDialog* dialog);
QString dialogMessage(const dialogs::ImageAlertDialog* dialog);

class MainScreenTest : public QObject {
    Q_OBJECT

protected:
    UiTest fixture;
    // The screens the main screen opens, as placeholders (the settings are the real ones).
    const screens::ChildScreens standIns =
        placeholderScreens({"PasswordView", "LockScreenView", "HideScreenView", "LoadFileView", "HtmlView"});
    screens::FirstViewController* screen = nullptr;

    static platform::ViewController* top() { return topScreen(); }
    // A widget of the screen by its object name.
    template <class T = QWidget>
    T* outlet(const char* name) const
    {
        return mainWindow(screen).named<T>(name);
    }
    // The main screen in the window on its first appearance, with the password screen's
    // stand-in that it opens then closed again.
    void openScreen();
    // After a test function: the toasts on their way dropped, the fixture's test torn down, and
    // the screen taken out of the window and deleted.
    void tearDownScreen();
};

}  // namespace ui::test
