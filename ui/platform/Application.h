#pragma once
// The application's life as a phone reports it: active, inactive (resigned: another window has
// the focus, or the window is minimised) and back, with one delegate call per change, and the
// did-become-active notice on the way back. The file dialog and our own dialogs are Qt windows of
// this application, so the application stays active while they have the focus.

#include <QObject>
#include <QPointer>

namespace ui::platform {

class Window;

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool didFinishLaunching() { return true; }
    virtual void willResignActive() {}
    virtual void didBecomeActive() {}
    virtual void didEnterBackground() {}
    virtual void willEnterForeground() {}
    virtual void willTerminate() {}
    // The application window, when the delegate keeps one.
    virtual Window* window() const { return nullptr; }
};

class Application : public QObject {
    Q_OBJECT
public:
    enum class State { Active, Inactive, Background };

    static Application& shared();

    // Not owned.
    void setDelegate(ApplicationDelegate* delegate) { appDelegate = delegate; }
    ApplicationDelegate* delegate() const { return appDelegate; }

    // Starts following the platform's state and tells the delegate that launching finished.
    void launch();

    State state() const { return current; }
    bool isActive() const { return current == State::Active; }

    // Moves to a state as the platform would (tests; also the window's minimise button).
    void changeState(State state);

    // The window is closing, and with it the program: the delegate's willTerminate, then the
    // applicationWillTerminate notice, while the event loop still runs. Once launched, it follows
    // the screen's close (Screen::closing).
    void terminate();

private:
    Application();
    void platformStateChanged();

    ApplicationDelegate* appDelegate = nullptr;
    State current = State::Active;
    bool launched = false;
};

}  // namespace ui::platform
