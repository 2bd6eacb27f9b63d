#pragma once
// View controllers and their modal presentation, in the manner of a phone's: a controller owns a
// view (made on first use by loadView, then viewDidLoad), is told when it appears and disappears,
// and presents other controllers modally. Presentations stack inside the application window; the
// Presenter runs one transition at a time (full-screen slides up in 0.3 s, custom ones ask the
// controller's transitioning delegate for a presentation controller and animators), keeps guard
// screens (a lock screen, a privacy cover) above whatever is presented after them, and lets no key
// or click reach what lies beneath the top presentation.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QKeyEvent;
class QLabel;
class QPushButton;

namespace ui::platform {

class BlockAnimation;
class NavigationController;
class PresentationController;
class Presenter;
class TransitionContext;
class ViewController;
class Window;

enum class ModalPresentationStyle {
    FullScreen,      // covers everything; what lies beneath is told that it disappears
    OverFullScreen,  // covers everything, what lies beneath stays visible
    Custom,          // the transitioning delegate decides
};

// An animator of one transition.
class AnimatedTransitioning {
public:
    virtual ~AnimatedTransitioning() = default;
    virtual double transitionDuration(TransitionContext* context) = 0;
    virtual void animateTransition(TransitionContext* context) = 0;
};

// Drives a transition interactively (a pan), instead of letting its animations run.
class InteractiveTransitioning {
public:
    virtual ~InteractiveTransitioning() = default;
    virtual void startInteractiveTransition(TransitionContext* context) = 0;
};

class TransitioningDelegate {
public:
    virtual ~TransitioningDelegate() = default;
    virtual PresentationController* presentationController(ViewController* presented, ViewController* presenting,
                                                           ViewController* source);
    virtual std::shared_ptr<AnimatedTransitioning> animatorForPresented(ViewController* presented,
                                                                        ViewController* presenting,
                                                                        ViewController* source);
    virtual std::shared_ptr<AnimatedTransitioning> animatorForDismissed(ViewController* dismissed);
    virtual InteractiveTransitioning* interactionControllerForDismissal(AnimatedTransitioning* animator);
};

// Animations that run beside a transition's own (a dimming overlay), scrubbed with it when the
// transition is interactive.
class TransitionCoordinator {
public:
    explicit TransitionCoordinator(TransitionContext* context) : context(context) {}
    void animateAlongsideTransition(std::function<void()> animation, std::function<void(bool)> completion = {});
    bool isInteractive() const;
    bool isAnimated() const;

private:
    TransitionContext* context;
};

class TransitionContext : public QObject {
    Q_OBJECT
public:
    enum Key { From, To };

    QWidget* containerView() const { return container; }
    ViewController* viewController(Key key) const;
    QWidget* view(Key key) const;
    bool isAnimated() const { return animated; }
    bool isInteractive() const { return interactive; }
    bool isPresenting() const { return presenting; }
    bool transitionWasCancelled() const { return cancelled; }
    // Animators call this once when their animation is done.
    void completeTransition(bool didComplete);

    // Interactive transitions report their progress here.
    void updateInteractiveTransition(double percent);
    void finishInteractiveTransition();
    void cancelInteractiveTransition();

    TransitionCoordinator* coordinator() { return &transitionCoordinator; }
    AnimatedTransitioning* animator() const { return animatorObject.get(); }

private:
    friend class Presenter;
    friend class TransitionCoordinator;
    friend class PercentDrivenInteractiveTransition;
    TransitionContext();

    QPointer<QWidget> container;
    QPointer<ViewController> fromController;
    QPointer<ViewController> toController;
    bool animated = false;
    bool interactive = false;
    bool presenting = true;
    bool cancelled = false;
    bool completed = false;
    std::shared_ptr<AnimatedTransitioning> animatorObject;
    std::vector<std::pair<std::function<void()>, std::function<void(bool)>>> alongside;
    TransitionCoordinator transitionCoordinator{this};
    std::function<void(bool)> onComplete;
};

// Placement and chrome of one custom presentation (a dimming overlay).
class PresentationController : public QObject {
    Q_OBJECT
public:
    PresentationController(ViewController* presented, ViewController* presenting);

    ViewController* presentedViewController() const { return presented; }
    ViewController* presentingViewController() const { return presenting; }
    QWidget* presentedView() const;
    QWidget* containerView() const { return container; }

    virtual void presentationTransitionWillBegin() {}
    virtual void presentationTransitionDidEnd(bool) {}
    virtual void dismissalTransitionWillBegin() {}
    virtual void dismissalTransitionDidEnd(bool) {}
    virtual void containerViewWillLayoutSubviews() {}
    virtual QRect frameOfPresentedViewInContainerView() const;

private:
    friend class Presenter;
    QPointer<ViewController> presented;
    QPointer<ViewController> presenting;
    QPointer<QWidget> container;
};

// Scrubs a transition's animations by a fraction (paused, at a set time), then finishes or cancels
// them at a speed.
class PercentDrivenInteractiveTransition : public QObject, public InteractiveTransitioning {
    Q_OBJECT
public:
    explicit PercentDrivenInteractiveTransition(QObject* parent = nullptr) : QObject(parent) {}

    void startInteractiveTransition(TransitionContext* context) override;
    void update(double percent);
    void finish();
    void cancel();
    double percentComplete() const { return percent; }
    double completionSpeed() const { return speed; }
    void setCompletionSpeed(double value) { speed = value > 0 ? value : 1.0; }
    double duration() const;

private:
    void driveTo(double target, bool finishing);
    static void scrub(const std::vector<QPointer<BlockAnimation>>& blocks, double seconds);

    QPointer<TransitionContext> context;
    std::vector<QPointer<BlockAnimation>> runs;
    double percent = 0;
    double speed = 1.0;
    bool pendingUpdate = false;
};

class ViewController : public QObject {
    Q_OBJECT
public:
    explicit ViewController(QObject* parent = nullptr);
    ~ViewController() override;

    // The view, made on first use: loadView, then viewDidLoad.
    QWidget* view();
    bool isViewLoaded() const { return !loadedView.isNull(); }
    // The view is loaded and inside a window. Answered by the windows, in Screen.cpp.
    bool isViewInWindow() const;
    Window* viewWindow() const;

    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool) {}
    virtual void viewDidAppear(bool) {}
    virtual void viewWillDisappear(bool) {}
    virtual void viewDidDisappear(bool) {}
    // A key pressed while this controller is on top; true when it was handled (Return and Escape
    // reach dialogs here before the focused widget sees them).
    virtual bool handleKey(QKeyEvent*) { return false; }

    // --- modal presentation -----------------------------------------------------------------
    // The Presenter's work: these are defined in Presenter.cpp, beside it.
    void present(ViewController* controller, bool animated, std::function<void()> completion = {});
    // Dismisses this controller when it is presented (only it: controllers presented after it
    // stay), else the controller it presents.
    void dismiss(bool animated, std::function<void()> completion = {});
    ViewController* presentedViewController() const;
    ViewController* presentingViewController() const;
    bool isBeingPresented() const;
    bool isBeingDismissed() const;

    ModalPresentationStyle modalPresentationStyle() const { return presentationStyle; }
    void setModalPresentationStyle(ModalPresentationStyle style) { presentationStyle = style; }
    // Not owned; it must outlive the presentation.
    TransitioningDelegate* transitioningDelegate() const { return transitionDelegate; }
    void setTransitioningDelegate(TransitioningDelegate* delegate) { transitionDelegate = delegate; }
    TransitionCoordinator* transitionCoordinator() const;
    PresentationController* presentationController() const;

    // A guard screen stays above everything presented after it.
    bool isGuard() const { return guardScreen; }
    void setGuard(bool value) { guardScreen = value; }

    // --- containment -------------------------------------------------------------------------
    void addChildViewController(ViewController* child);
    void removeFromParentViewController();
    virtual void didMoveToParentViewController(ViewController*) {}
    ViewController* parentViewController() const { return parentController; }
    QList<ViewController*> childViewControllers() const;
    NavigationController* navigationController() const;

    // Appearance, sent by the presenter and by containers (forwarded to children).
    void beginAppearance(bool appearing, bool animated);
    void endAppearance();
    bool isAppeared() const { return appeared; }

    QString title() const { return titleText; }
    void setTitle(const QString& text) { titleText = text; }

protected:
    void setView(QWidget* view);
    // The size of the main screen (made on first use), which a view made by loadView starts
    // with; in Screen.cpp, beside the screen.
    static QSize mainScreenSize();

private:
    QPointer<QWidget> loadedView;
    ModalPresentationStyle presentationStyle = ModalPresentationStyle::FullScreen;
    TransitioningDelegate* transitionDelegate = nullptr;
    QPointer<ViewController> parentController;
    QList<QPointer<ViewController>> children;
    bool guardScreen = false;
    bool appeared = false;
    int appearanceTransition = 0;  // +1 appearing, -1 disappearing, 0 none
    QString titleText;
};

// A container with a bar on top (title, a Done button on the right) over its one visible child.
class NavigationController : public ViewController {
    Q_OBJECT
public:
    explicit NavigationController(ViewController* root, QObject* parent = nullptr);

    ViewController* topViewController() const;
    ViewController* visibleViewController() const { return topViewController(); }
    QList<ViewController*> viewControllers() const;

    // The bar's right button; no text hides it.
    void setRightBarButton(const QString& text, std::function<void()> action);
    QWidget* navigationBar() const { return bar; }
    // The keys go to the controller on top of the stack.
    bool handleKey(QKeyEvent* event) override;

protected:
    void loadView() override;
    // On a wide window the bar's title and button keep to the content's column.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showTop();

    QList<QPointer<ViewController>> stack;
    QWidget* bar = nullptr;
    QLabel* titleLabel = nullptr;
    QPushButton* rightButton = nullptr;
    // As wide as the right button, on the left: the title stays in the middle of the bar.
    QWidget* leftBalance = nullptr;
    QWidget* content = nullptr;
    std::function<void()> rightAction;
};

}  // namespace ui::platform
