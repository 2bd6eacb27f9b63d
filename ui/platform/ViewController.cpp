/*
 * Holds the default transitioning-delegate answers, a transition context that completes once, an
 * interactive transition that scrubs a transition's captured block animations by a fraction, and
 * the view controllers' lazy views, containment and appearance calls. An interactive transition
 * starts the animator and the alongside animations inside an AnimationCapture and keeps the
 * captured runs. update then sets their time from the fraction, and finish or cancel drive the
 * remaining fraction with a QVariantAnimation before settling the runs and completing the context.
 * Appearance is two-step: beginAppearance records the direction and sends the will callback down
 * the children, and endAppearance sends the matching did callback to each controller still
 * mid-transition. A navigation controller forwards appearance and keys only to the top of its
 * stack, and shows only that controller's view.
 */
#include "ui/platform/ViewController.h"

#include "ui/platform/Animation.h"
#include "ui/platform/Clock.h"
#include "ui/platform/Column.h"
#include "ui/platform/FocusRing.h"
#include "ui/platform/Font.h"
#include "ui/platform/View.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace ui::platform {

// ---- delegates and contexts ------------------------------------------------------------------

PresentationController* TransitioningDelegate::presentationController(ViewController*, ViewController*,
                                                                      ViewController*)
{
    // Each default answers null or an empty pointer, so a delegate subclass overrides only the
    // answers it gives.
    return nullptr;
}

std::shared_ptr<AnimatedTransitioning> TransitioningDelegate::animatorForPresented(ViewController*, ViewController*,
                                                                                   ViewController*)
{
    return {};
}

std::shared_ptr<AnimatedTransitioning> TransitioningDelegate::animatorForDismissed(ViewController*)
{
    return {};
}

InteractiveTransitioning* TransitioningDelegate::interactionControllerForDismissal(AnimatedTransitioning*)
{
    return nullptr;
}

void TransitionCoordinator::animateAlongsideTransition(std::function<void()> animation,
                                                       std::function<void(bool)> completion)
{
    // Kept on the context; startInteractiveTransition below runs each pair as a linear animation
    // over the transition's duration.
    context->alongside.emplace_back(std::move(animation), std::move(completion));
}

bool TransitionCoordinator::isInteractive() const
{
    return context->isInteractive();
}

bool TransitionCoordinator::isAnimated() const
{
    return context->isAnimated();
}

TransitionContext::TransitionContext() = default;

ViewController* TransitionContext::viewController(Key key) const
{
    // Any key other than From gives the destination; a controller deleted meanwhile reads as null
    // through the QPointer.
    return key == From ? fromController.data() : toController.data();
}

QWidget* TransitionContext::view(Key key) const
{
    ViewController* c = viewController(key);
    return c != nullptr ? c->view() : nullptr;
}

void TransitionContext::completeTransition(bool didComplete)
{
    // Only the first call counts, so an animator's completion and driveTo's settle step may both
    // call this.
    if (completed) {
        return;
    }
    completed = true;
    if (onComplete) {
        // The callback is moved out and the member emptied before it runs, so a re-entrant call
        // finds nothing left to call.
        auto done = std::move(onComplete);
        onComplete = nullptr;
        done(didComplete);
    }
}

// The fraction is not kept here; PercentDrivenInteractiveTransition does the scrubbing.
void TransitionContext::updateInteractiveTransition(double)
{
}

void TransitionContext::finishInteractiveTransition()
{
    // Only sets the flag that transitionWasCancelled reports; completion still comes through
    // completeTransition.
    cancelled = false;
}

void TransitionContext::cancelInteractiveTransition()
{
    cancelled = true;
}

PresentationController::PresentationController(ViewController* presented, ViewController* presenting)
    : presented(presented), presenting(presenting)
{
}

QWidget* PresentationController::presentedView() const
{
    return presented ? presented->view() : nullptr;
}

QRect PresentationController::frameOfPresentedViewInContainerView() const
{
    // The presented view fills the container by default; an empty rect when there is no container.
    return container ? container->rect() : QRect();
}

// ---- percent-driven interaction -------------------------------------------------------------

void PercentDrivenInteractiveTransition::startInteractiveTransition(TransitionContext* ctx)
{
    context = ctx;
    ctx->interactive = true;
    percent = 0;
    runs.clear();
    // The animator and the alongside animations are started while the capture lives, and
    // capture.runs is then kept as the blocks that update scrubs.
    AnimationCapture capture(true);
    if (ctx->animator() != nullptr) {
        ctx->animator()->animateTransition(ctx);
    }
    // Without an animator the alongside animations take 0.3 s, the same fallback as duration().
    const double d = ctx->animator() != nullptr ? ctx->animator()->transitionDuration(ctx) : 0.3;
    for (auto& [animation, completion] : ctx->alongside) {
        // No delay and a linear curve, so a fraction of the time is the same fraction of the
        // animation's progress.
        animate(d, 0, CurveLinear, animation, completion);
    }
    runs = capture.runs;
}

double PercentDrivenInteractiveTransition::duration() const
{
    if (context && context->animator() != nullptr) {
        return context->animator()->transitionDuration(context.data());
    }
    return 0.3;
}

void PercentDrivenInteractiveTransition::update(double value)
{
    // Stored even without a context, so percentComplete reports it; update(1.4) stores 1.0.
    percent = std::clamp(value, 0.0, 1.0);
    if (!context) {
        return;
    }
    context->updateInteractiveTransition(percent);
    // With a 0.3 s duration, update(0.5) sets each block to 150 ms.
    scrub(runs, percent * duration());
}

void PercentDrivenInteractiveTransition::scrub(const std::vector<QPointer<BlockAnimation>>& blocks, double seconds)
{
    // The blocks stay paused; a time just short of a block's end keeps it from finishing.
    const int ms = static_cast<int>(std::lround(seconds * 1000.0));
    for (const auto& block : blocks) {
        if (block && !block->isDone()) {
            // A 300 ms block asked for 400 ms is set to 299; a block of 0 ms stays at 0. Blocks
            // already done or deleted are skipped.
            block->setCurrentTime(std::clamp(ms, 0, std::max(0, block->totalDuration() - 1)));
        }
    }
}

void PercentDrivenInteractiveTransition::finish()
{
    if (!context) {
        return;
    }
    context->finishInteractiveTransition();
    // The flag is set before driving, so transitionWasCancelled is false by the time completion
    // runs.
    driveTo(1.0, true);
}

void PercentDrivenInteractiveTransition::cancel()
{
    if (!context) {
        return;
    }
    context->cancelInteractiveTransition();
    driveTo(0.0, false);
}

void PercentDrivenInteractiveTransition::driveTo(double target, bool finishing)
{
    // The rest of the way runs at the completion speed: a linear animation of the fraction moves
    // the paused blocks along, then they finish (or go back to where they started).
    const auto localRuns = runs;
    const double total = duration();
    const auto settle = [this, localRuns, finishing] {
        for (const auto& run : localRuns) {
            if (!run) {
                continue;
            }
            if (finishing) {
                run->finishNow();
            } else {
                run->cancelToStart();
            }
        }
        // A context deleted meanwhile reads as null through the QPointer and is skipped.
        if (context && !context->completed) {
            // Animators complete from their animations' completions; one without any completes here.
            context->completeTransition(finishing);
        }
        runs.clear();
        // With no context, a later finish or cancel returns at once until the next start.
        context = nullptr;
    };
    // From 0.4 to 1.0 with a 0.3 s duration at speed 1: 0.6 × 0.3 = 0.18 s, so 180 ms; at speed 2,
    // 90 ms. The setter keeps the speed above zero.
    const int spanMs = static_cast<int>(std::lround(std::fabs(target - percent) * total / speed * 1000.0));
    if (spanMs <= 0) {
        // With nothing left to travel, settling is queued to the next event-loop turn, so finish
        // and cancel return before the completion runs.
        QMetaObject::invokeMethod(this, settle, Qt::QueuedConnection);
        return;
    }
    auto* drive = new QVariantAnimation(this);
    drive->setStartValue(percent);
    drive->setEndValue(target);
    drive->setDuration(spanMs);
    // Each step updates percent, so percentComplete follows the drive, and scrubs the copied runs.
    connect(drive, &QVariantAnimation::valueChanged, this, [this, localRuns, total](const QVariant& value) {
        percent = value.toDouble();
        scrub(localRuns, percent * total);
    });
    connect(drive, &QAbstractAnimation::finished, this, settle);
    // DeleteWhenStopped frees the drive once it has finished and settle has been called.
    drive->start(QAbstractAnimation::DeleteWhenStopped);
    SteppingClock::animationStarted();
}

// ---- ViewController --------------------------------------------------------------------------

ViewController::ViewController(QObject* parent) : QObject(parent)
{
}

ViewController::~ViewController()
{
    // Children that still name this controller as their parent are detached, and this controller
    // leaves its own parent's list.
    for (auto& child : children) {
        if (child && child->parentController == this) {
            child->parentController = nullptr;
        }
    }
    if (parentController) {
        parentController->children.removeAll(QPointer<ViewController>(this));
    }
    // The view goes with its controller; a view already deleted elsewhere reads as null, and
    // deleting null does nothing.
    delete loadedView.data();
}

QWidget* ViewController::view()
{
    // A loadView that sets no view gets a plain View. viewDidLoad runs once per load; if the view
    // is deleted later, the next call loads again.
    if (loadedView.isNull()) {
        loadView();
        if (loadedView.isNull()) {
            setView(new View);
        }
        viewDidLoad();
    }
    return loadedView.data();
}

void ViewController::setView(QWidget* view)
{
    loadedView = view;
}

void ViewController::loadView()
{
    auto* v = new View;
    v->resize(mainScreenSize());
    setView(v);
}

void ViewController::addChildViewController(ViewController* child)
{
    // Null and self are ignored. A child of another controller is moved rather than shared, and
    // adding the same child twice leaves one entry.
    if (child == nullptr || child == this) {
        return;
    }
    if (child->parentController) {
        child->removeFromParentViewController();
    }
    child->parentController = this;
    children.append(child);
    // It becomes a QObject child only when it had no owner, so an existing owner keeps it.
    if (child->parent() == nullptr) {
        child->setParent(this);
    }
}

void ViewController::removeFromParentViewController()
{
    if (parentController) {
        // The QObject parent is left as it is, so ownership does not change here.
        parentController->children.removeAll(QPointer<ViewController>(this));
        parentController = nullptr;
    }
}

QList<ViewController*> ViewController::childViewControllers() const
{
    QList<ViewController*> list;
    for (const auto& c : children) {
        if (c) {
            list.append(c.data());
        }
    }
    return list;
}

NavigationController* ViewController::navigationController() const
{
    // Starts at the parent, not at this controller, and returns the nearest navigation controller
    // above.
    for (ViewController* c = parentController.data(); c != nullptr; c = c->parentController.data()) {
        if (auto* nav = qobject_cast<NavigationController*>(c)) {
            return nav;
        }
    }
    return nullptr;
}

void ViewController::beginAppearance(bool appearing, bool animated)
{
    // Loads the view before the will callback, so the callback can rely on it.
    view();
    appearanceTransition = appearing ? 1 : -1;
    if (appearing) {
        viewWillAppear(animated);
    } else {
        viewWillDisappear(animated);
    }
    for (auto* child : childViewControllers()) {
        // In a navigation controller only the top of the stack is forwarded; the controllers
        // beneath are left alone.
        if (auto* nav = qobject_cast<NavigationController*>(this)) {
            if (child != nav->topViewController()) {
                continue;
            }
        }
        child->beginAppearance(appearing, animated);
    }
}

void ViewController::endAppearance()
{
    // The direction is read and cleared before the callbacks. viewDidAppear and viewDidDisappear
    // always receive true, whatever animated flag began the transition.
    const int transition = appearanceTransition;
    appearanceTransition = 0;
    if (transition > 0) {
        appeared = true;
        viewDidAppear(true);
    } else if (transition < 0) {
        appeared = false;
        viewDidDisappear(true);
    }
    for (auto* child : childViewControllers()) {
        // Only children that were begun are ended, so controllers that were skipped in
        // beginAppearance get no did callback.
        if (child->appearanceTransition != 0) {
            child->endAppearance();
        }
    }
}

// ---- NavigationController ------------------------------------------------------------------

NavigationController::NavigationController(ViewController* root, QObject* parent) : ViewController(parent)
{
    // The root is both the bottom of the stack and a child; a null root leaves the stack empty.
    if (root != nullptr) {
        stack.append(root);
        addChildViewController(root);
    }
}

ViewController* NavigationController::topViewController() const
{
    // Searches from the end and skips deleted controllers; null when none is left.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (*it) {
            return it->data();
        }
    }
    return nullptr;
}

QList<ViewController*> NavigationController::viewControllers() const
{
    QList<ViewController*> list;
    for (const auto& c : stack) {
        if (c) {
            list.append(c.data());
        }
    }
    return list;
}

void NavigationController::loadView()
{
    auto* root = new View;
    root->setObjectName(QStringLiteral("navigationView"));
    root->resize(mainScreenSize());
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bar = new QWidget(root);
    bar->setObjectName(QStringLiteral("navigationBar"));
    bar->setFixedHeight(44);
    bar->setAutoFillBackground(true);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 0, 8, 0);
    leftBalance = new QWidget(bar);
    leftBalance->setObjectName(QStringLiteral("navigationLeftBalance"));
    // Starts at zero width; setRightBarButton widens it to match the button.
    leftBalance->setFixedWidth(0);
    barLayout->addWidget(leftBalance);
    barLayout->addStretch(1);
    titleLabel = new QLabel(bar);
    titleLabel->setObjectName(QStringLiteral("navigationTitle"));
    titleLabel->setFont(systemFont(17, true));
    titleLabel->setAlignment(Qt::AlignCenter);
    rightButton = new QPushButton(bar);
    rightButton->setObjectName(QStringLiteral("navigationRightButton"));
    rightButton->setFlat(true);
    rightButton->setFont(systemFont(17, true));
    rightButton->hide();
    connect(rightButton, &QPushButton::clicked, this, [this] {
        if (rightAction) {
            rightAction();
        }
    });
    barLayout->addWidget(titleLabel, 1);
    barLayout->addStretch(1);
    barLayout->addWidget(rightButton);
    layout->addWidget(bar);
    // The bar's resizes reach eventFilter, which sets the bar's margins.
    bar->installEventFilter(this);
    content = new QWidget(root);
    content->setObjectName(QStringLiteral("navigationContent"));
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content, 1);
    setView(root);
    // Called last, because showTop does nothing until content exists.
    showTop();
}

bool NavigationController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == bar && event->type() == QEvent::Resize && bar->layout() != nullptr) {
        // The Done button stays at the right edge of what it closes, not at the window's.
        const int beside = columnInset(bar->width());
        bar->layout()->setContentsMargins(8 + beside, 0, 8 + beside, 0);
    }
    // Events are passed on, never consumed.
    return ViewController::eventFilter(watched, event);
}

void NavigationController::showTop()
{
    if (content == nullptr) {
        return;
    }
    ViewController* top = topViewController();
    // Every direct child of content is hidden, so the views of the controllers beneath stay in
    // content but unseen. The top view is reparented and added to the layout only the first time.
    for (auto* child : content->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        child->hide();
    }
    if (top != nullptr) {
        QWidget* v = top->view();
        if (v->parentWidget() != content) {
            v->setParent(content);
            content->layout()->addWidget(v);
        }
        v->show();
        // The title is copied when the view is shown; a later setTitle does not reach the label
        // here.
        titleLabel->setText(top->title());
    }
}

bool NavigationController::handleKey(QKeyEvent* event)
{
    ViewController* top = topViewController();
    // False when the stack has no live controller.
    return top != nullptr && top->handleKey(event);
}

void NavigationController::setRightBarButton(const QString& text, std::function<void()> action)
{
    // Loads the view so that the bar's button and balance exist before they are used.
    view();
    rightAction = std::move(action);
    rightButton->setText(text);
    // Room beside the title for the keyboard's ring, drawn inside the button's edge: the style's
    // margins leave the ring touching the title's first and last letters.
    const int clear = 2 * (static_cast<int>(focusRingWidth) + 6);
    rightButton->setMinimumWidth(rightButton->fontMetrics().horizontalAdvance(text) + clear);
    rightButton->setVisible(!text.isEmpty());
    // The title is centred on the bar, not on what the button leaves of it.
    leftBalance->setFixedWidth(text.isEmpty() ? 0 : rightButton->sizeHint().expandedTo(rightButton->minimumSize()).width());
}

}  // namespace ui::platform

