#pragma once
// The application window's modal presentations: a stack of presented controllers above the root
// controller, one transition at a time, guard screens on top, input only for the top.

#include "ui/platform/ViewController.h"

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;

namespace ui::platform {

class Presenter : public QObject {
    Q_OBJECT
public:
    static Presenter& shared();

    void present(ViewController* source, ViewController* controller, bool animated, std::function<void()> completion);
    void dismiss(ViewController* controller, bool animated, std::function<void()> completion);

    // The presented controllers from bottom to top.
    QList<ViewController*> presentedControllers() const;
    // The controller on top: the last presented one, else the window's root controller.
    ViewController* topController() const;
    // The controller beneath which nothing is reached by keys and clicks.
    bool isPresented(const ViewController* controller) const;
    ViewController* presentingOf(const ViewController* controller) const;
    ViewController* presentedBy(const ViewController* controller) const;
    bool isBeingPresented(const ViewController* controller) const;
    bool isBeingDismissed(const ViewController* controller) const;
    TransitionContext* transitionOf(const ViewController* controller) const;
    PresentationController* presentationControllerOf(const ViewController* controller) const;

    // A transition is running.
    bool isBusy() const { return running != nullptr; }
    // Completes the running transition at once (its animations jump to their end).
    void finishRunningTransition();

    // A surface laid over a screen's view without being presented (an action sheet): while it
    // is up it owns the keyboard and the mouse as a presented screen does. The focus goes into
    // it, Tab and Shift+Tab go round its stops, the keys it does not take go to keys (Escape: its
    // cancel), no key and no click reaches the view it lies over (its parent), and when it ends
    // the focus goes back to where it was. Clicks outside that view are not its to take. A
    // screen presented later lies above it; the surface owns the input again once that screen
    // has gone. Ends by itself when the surface is destroyed.
    void beginCovering(QWidget* surface, std::function<bool(QKeyEvent*)> keys);
    void endCovering(QWidget* surface);
    // The surface that owns the input now: the top presentation's container, a covering surface
    // over it, or the root's view.
    QWidget* inputOwner() const { return topContainer(); }

    // Drops every presentation at once, without animation or callbacks (between tests).
    void reset();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Presenter();
    // Return or Enter on a focused button presses it; true when it did.
    static bool activatesFocusedButton(QKeyEvent* event, QWidget* focused);
    // The key offered to the surface that owns the input (a covering surface's handler, else the
    // top controller's handleKey); true when taken.
    bool offerKey(QKeyEvent* event);
    // Tab or Shift+Tab moves the focus to the next or previous stop inside top; true when taken.
    static bool movesFocusWithin(QKeyEvent* event, QWidget* top);
    // An arrow key on a focused button does the same; true when taken.
    static bool movesFocusByArrow(QKeyEvent* event, QWidget* focused, QWidget* top);
    // The focus to the next (or previous) stop inside top, round to the first (or last).
    static void stepFocus(QWidget* top, bool forward);

    struct Entry {
        QPointer<ViewController> controller;
        QPointer<ViewController> presenting;
        QPointer<QWidget> container;
        QPointer<PresentationController> presentation;
        bool owned = false;
        bool guardScreen = false;
        bool fullScreen = false;
        bool settled = false;  // its presentation transition has completed
        QPointer<QWidget> lastFocus;  // the focus inside when a screen was presented over it
    };
    struct Cover {
        QPointer<QWidget> surface;
        QPointer<QWidget> covered;          // the view it lies over (its parent)
        const QObject* identity = nullptr;  // the surface's address, to know it while it dies
        std::function<bool(QKeyEvent*)> keys;
        QPointer<QWidget> returnFocus;  // the focus when the surface came
        QPointer<QWidget> lastFocus;    // the focus inside when a screen was presented over it
    };
    struct Request {
        bool presenting;
        QPointer<ViewController> source;
        QPointer<ViewController> controller;
        bool animated;
        std::function<void()> completion;
    };

    // The widget that had the focus in top (a container, or the root's view) when a screen was
    // last presented over it; rememberFocus notes it for the top screen now.
    QWidget* rememberedFocus(QWidget* top) const;
    void rememberFocus();

    void enqueue(Request request);
    void pump();
    void runPresent(Request request);
    void runDismiss(Request request);
    void transitionEnded();
    Entry* find(const ViewController* controller);
    const Entry* find(const ViewController* controller) const;
    void relink();
    void updateVisibility();
    void restack();
    QWidget* topContainer() const;
    // The covering surface that owns the input (none when a presented screen or the root does).
    const Cover* topCover() const;
    Cover* topCover();
    // The top container or covering surface confines the input (something covers the root).
    bool confinesInput() const;
    void coverDestroyed(QObject* surface);
    void focusTop();
    void layoutContainers();
    Window* window() const;
    void controllerDestroyed(QObject* controller);

    std::vector<Entry> stack;
    std::vector<Cover> covers;
    QPointer<QWidget> rootLastFocus;
    std::deque<Request> queue;
    QPointer<TransitionContext> running;
    std::vector<QPointer<BlockAnimation>> runningRuns;
    QPointer<ViewController> runningController;
    bool runningIsPresent = false;
    bool pumping = false;
};

}  // namespace ui::platform
