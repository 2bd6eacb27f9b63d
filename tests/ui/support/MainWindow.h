#pragma once
// The main screen as a person finds its controls: each widget by its object name (the name of
// the outlet, or of the panel's control), looked up with findChild; the view loads on the first.
// What a test reaches beside the widgets it reaches through the screen's public parts: its state
// (screenState), what it says (screenMessages), its two flows (textFileFlow, steganogramFlow),
// the session and the jobs. Header-only, so that the benchmarks use it without the test support
// library.
//
//     mainWindow(screen).decryptedTextView()->setText(...);
//     QTRY_VERIFY(!screenOf(screen).textSession().isRunning());

#include "ui/platform/TextView.h"
#include "ui/screens/main/FirstViewController.h"
#include "ui/screens/shared/ScreenControls.h"
#include "ui/screens/shared/StatusLine.h"

#include <QLatin1String>

namespace ui::test {

class MainWindow {
public:
    explicit MainWindow(screens::FirstViewController& screen) : s(screen) {}

    platform::TextView* decryptedTextView() const { return named<platform::TextView>("decryptedTextView"); }
    platform::TextView* encryptedTextView() const { return named<platform::TextView>("encryptedTextView"); }
    screens::ScreenButton* encryptButton() const { return button("encryptButton"); }
    screens::ScreenButton* decryptButton() const { return button("decryptButton"); }
    screens::ScreenButton* passwordButton() const { return button("passwordButton"); }
    screens::ScreenButton* cleanButton() const { return button("cleanButton"); }
    screens::ScreenButton* moreButton() const { return button("moreButton"); }
    screens::ScreenButton* doneDecButton() const { return button("doneDecButton"); }
    screens::ScreenButton* doneEncButton() const { return button("doneEncButton"); }
    screens::ScreenButton* loadDecButton() const { return button("loadDecButton"); }
    screens::ScreenButton* saveDecButton() const { return button("saveDecButton"); }
    screens::ScreenButton* shareDecButton() const { return button("shareDecButton"); }
    screens::ScreenButton* pasteDecButton() const { return button("pasteDecButton"); }
    screens::ScreenButton* loadEncButton() const { return button("loadEncButton"); }
    screens::ScreenButton* saveEncButton() const { return button("saveEncButton"); }
    screens::ScreenButton* shareEncButton() const { return button("shareEncButton"); }
    screens::ScreenButton* pasteEncButton() const { return button("pasteEncButton"); }
    screens::StatusLine* bottomStatusBar() const { return named<screens::StatusLine>("bottomStatusBar"); }
    screens::FitLabel* unencCounterLabel() const { return named<screens::FitLabel>("unencCounterLabel"); }
    screens::FitLabel* encCounterLabel() const { return named<screens::FitLabel>("encCounterLabel"); }
    screens::TabBar* bottomTabBar() const { return named<screens::TabBar>("bottomTabBar"); }

    // Any widget of the screen by its object name.
    template <class T>
    T* named(const char* name) const
    {
        return s.view()->findChild<T*>(QLatin1String(name));
    }

private:
    screens::ScreenButton* button(const char* name) const { return named<screens::ScreenButton>(name); }

    screens::FirstViewController& s;
};

inline MainWindow mainWindow(screens::FirstViewController* screen)
{
    return MainWindow(*screen);
}
inline MainWindow mainWindow(screens::FirstViewController& screen)
{
    return MainWindow(screen);
}
// The screen, whether a test holds it by pointer or by reference.
inline screens::FirstViewController& screenOf(screens::FirstViewController* screen)
{
    return *screen;
}
inline screens::FirstViewController& screenOf(screens::FirstViewController& screen)
{
    return screen;
}

}  // namespace ui::test
