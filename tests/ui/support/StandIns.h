#pragma once
// Stand-ins the screen tests share: empty screens in place of the ones the main screen opens, and
// the text of the toast on screen.

#include "ui/platform/ViewController.h"
#include "ui/screens/main/ChildScreens.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

namespace ui::test {

// An empty screen in place of a real one: it keeps the real one's name, what the main screen
// handed over for it, records each appearance, and takes the call the main screen makes on the
// privacy cover.
class PlaceholderScreen : public ui::platform::ViewController {
    Q_OBJECT
public:
    explicit PlaceholderScreen(QString name = {}, QStringList handed = {})
        : name(std::move(name)), handed(std::move(handed))
    {
    }
    Q_INVOKABLE void showContinueButtonDelayed() {}
    void viewDidAppear(bool) override { presented << name; }

    // The names of the placeholders that appeared, in order (tests clear it).
    static inline QStringList presented;
    QString name;
    // The message, the page or the key hash the main screen gave the screen's maker.
    QStringList handed;
};

// The main screen's screens with a PlaceholderScreen for each of these names and the real ones
// for the rest. The names: "PasswordView", "LoadFileView", "HtmlView", "SettingsView",
// "LockScreenView", "HideScreenView".
ui::screens::ChildScreens placeholderScreens(std::initializer_list<const char*> names);

// The text of the toast on screen; empty when there is none.
QString activeToastText();
// Whether the toast at the head of the queue has reached the window. The queue hands a toast to
// the window from a thread of its own, so its time on screen starts only then: a test that
// measures that time waits for this first, in real time.
bool activeToastDisplayed();

}  // namespace ui::test
