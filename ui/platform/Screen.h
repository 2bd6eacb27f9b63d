#pragma once
// The phone's screen on the desktop: the one top-level widget. Its "windows" are level-ordered
// layers that fill it: the application window at level 0, the toast window on top. A resize of
// the screen resizes its windows; it is no rotation, so it posts no orientation notice.

#include "ui/platform/Column.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace ui::platform {

class ViewController;
class Screen;

class Window : public QWidget {
    Q_OBJECT
public:
    // Window levels: the application's, and the toast window's (the greatest finite value).
    static constexpr double normalLevel = 0.0;

    Window(Screen* screen, double level);
    ~Window() override;

    double level() const { return windowLevel; }
    void setLevel(double level);

    virtual ViewController* rootViewController() const;
    virtual void setRootViewController(ViewController* controller);

    // An opaque window hides what lies below it; the toast window is clear.
    bool isOpaque() const { return opaque; }
    void setOpaque(bool value) { opaque = value; }

    bool userInteractionEnabled() const;
    void setUserInteractionEnabled(bool enabled);

    bool isKeyWindow() const;
    void makeKeyWindow();
    void makeKeyAndVisible();
    virtual void becomeKeyWindow() {}

    // Adds a view on top of the window's content.
    virtual void addSubview(QWidget* view);

    Screen* screen() const { return owner; }

    // The window that holds widget, or none.
    static Window* of(const QWidget* widget);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<Screen> owner;
    double windowLevel;
    bool opaque = true;
    QPointer<ViewController> root;
};

class Screen : public QWidget {
    Q_OBJECT
public:
    // The one screen of the process, made on first use.
    static Screen* main();
    // The screen, when it has been made.
    static Screen* existing();

    Window* applicationWindow() const { return appWindow; }
    // The windows from back to front.
    QList<Window*> windows() const;
    Window* keyWindow() const;

    QRect bounds() const { return rect(); }
    double scale() const;
    // The interface stays in portrait: this application's screens allow portrait only on a phone,
    // and the desktop has no rotation. Raw values as on a phone (1 portrait).
    int interfaceOrientation() const { return 1; }

    // A close asked for while jobs are unfinished waits for their results (the window stays,
    // with its texts, and closeWaitsForJobs says so), then goes ahead. A close that goes ahead
    // ends the program: Application::terminate runs first, while the window is still there.
    bool isCloseHeld() const { return closeHeld; }

signals:
    // A close was asked for and waits for the unfinished jobs (once per close).
    void closeWaitsForJobs();
    // The close goes ahead and the program ends with the window: what holds a secret wipes it
    // now, while the event loop still runs.
    void closing();
    // The top-level window was minimised or restored.
    void windowStateChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

public:
    ~Screen() override;

private:
    Screen();
    friend class Window;
    void addWindow(Window* window);
    void removeWindow(Window* window);
    void restack();
    void setKeyWindow(Window* window);

    QList<QPointer<Window>> layers;
    QPointer<Window> key;
    Window* appWindow = nullptr;
    bool closeHeld = false;
};

}  // namespace ui::platform
