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

    // Drops every presentation at once, without animation or callbacks (between tests).
    void reset();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Presenter();
    // Return or Enter on a focused button presses it; true when it did.
    static bool activatesFocusedButton(QKeyEvent* event, QWidget* focused);
    // Tab or Shift+Tab moves the focus to the next or previous stop inside top; true when taken.
    static bool movesFocusWithin(QKeyEvent* event, QWidget* top);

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
    void focusTop();
    void layoutContainers();
    Window* window() const;
    void controllerDestroyed(QObject* controller);

    std::vector<Entry> stack;
    QPointer<QWidget> rootLastFocus;
    std::deque<Request> queue;
    QPointer<TransitionContext> running;
    std::vector<QPointer<BlockAnimation>> runningRuns;
    QPointer<ViewController> runningController;
    bool runningIsPresent = false;
    bool pumping = false;
};

}  // namespace ui::platform
