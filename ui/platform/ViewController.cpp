#include "ui/platform/ViewController.h"

#include "ui/platform/Animation.h"
#include "ui/platform/Font.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/View.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ui::platform {

// ---- delegates and contexts ------------------------------------------------------------------

PresentationController* TransitioningDelegate::presentationController(ViewController*, ViewController*,
                                                                      ViewController*)
{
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
    return key == From ? fromController.data() : toController.data();
}

QWidget* TransitionContext::view(Key key) const
{
    ViewController* c = viewController(key);
    return c != nullptr ? c->view() : nullptr;
}

void TransitionContext::completeTransition(bool didComplete)
{
    if (completed) {
        return;
    }
    completed = true;
    if (onComplete) {
        auto done = std::move(onComplete);
        onComplete = nullptr;
        done(didComplete);
    }
}

void TransitionContext::updateInteractiveTransition(double)
{
}

void TransitionContext::finishInteractiveTransition()
{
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
    return container ? container->rect() : QRect();
}

// ---- percent-driven interaction -------------------------------------------------------------

void PercentDrivenInteractiveTransition::startInteractiveTransition(TransitionContext* ctx)
{
    context = ctx;
    ctx->interactive = true;
    percent = 0;
    runs.clear();
    AnimationCapture capture(true);
    if (ctx->animator() != nullptr) {
        ctx->animator()->animateTransition(ctx);
    }
    const double d = ctx->animator() != nullptr ? ctx->animator()->transitionDuration(ctx) : 0.3;
    for (auto& [animation, completion] : ctx->alongside) {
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
    percent = std::clamp(value, 0.0, 1.0);
    if (!context) {
        return;
    }
    context->updateInteractiveTransition(percent);
    const double t = percent * duration();
    for (auto& run : runs) {
        if (run) {
            run->setTime(std::min(t, run->totalDuration() - 1e-3));
        }
    }
}

void PercentDrivenInteractiveTransition::finish()
{
    if (!context) {
        return;
    }
    context->finishInteractiveTransition();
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

namespace {
// Carries the scrubbed fraction as an animatable property, so finishing and cancelling run on the
// platform's animation clock.
class ScrubDriver : public QObject {
    Q_OBJECT
    Q_PROPERTY(double percent READ percent WRITE setPercent)
public:
    ScrubDriver(double start, std::function<void(double)> apply) : value(start), apply(std::move(apply)) {}
    double percent() const { return value; }
    void setPercent(double p)
    {
        value = p;
        apply(p);
    }

private:
    double value;
    std::function<void(double)> apply;
};
}  // namespace

void PercentDrivenInteractiveTransition::driveTo(double target, bool finishing)
{
    const double span = std::fabs(target - percent) * duration() / speed;
    const auto localRuns = runs;
    const double total = duration();
    auto* driver = new ScrubDriver(percent, [this, localRuns, total](double p) {
        percent = p;
        for (const auto& run : localRuns) {
            if (run) {
                run->setTime(std::min(p * total, run->totalDuration() - 1e-3));
            }
        }
    });
    driver->setParent(this);
    animateWithCurve(
        span, 0, Curve::linear(), 0, [&] { animateProperty(driver, "percent", target); },
        [this, localRuns, finishing, driver](bool) {
            driver->deleteLater();
            for (const auto& run : localRuns) {
                if (!run) {
                    continue;
                }
                if (finishing) {
                    run->finishNow();
                } else {
                    run->setTime(0);
                    run->revertToStart();
                    run->cancel();
                }
            }
            if (context && !context->completed) {
                // Animators complete from their animations' completions; one without any completes here.
                context->completeTransition(finishing);
            }
            runs.clear();
            context = nullptr;
        });
}

// ---- ViewController --------------------------------------------------------------------------

ViewController::ViewController(QObject* parent) : QObject(parent)
{
}

ViewController::~ViewController()
{
    for (auto& child : children) {
        if (child && child->parentController == this) {
            child->parentController = nullptr;
        }
    }
    if (parentController) {
        parentController->children.removeAll(QPointer<ViewController>(this));
    }
    delete loadedView.data();
}

QWidget* ViewController::view()
{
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
    v->resize(Screen::main()->size());
    setView(v);
}

Window* ViewController::viewWindow() const
{
    return loadedView ? Window::of(loadedView.data()) : nullptr;
}

bool ViewController::isViewInWindow() const
{
    return viewWindow() != nullptr;
}

void ViewController::present(ViewController* controller, bool animated, std::function<void()> completion)
{
    Presenter::shared().present(this, controller, animated, std::move(completion));
}

void ViewController::dismiss(bool animated, std::function<void()> completion)
{
    Presenter& presenter = Presenter::shared();
    if (presenter.isPresented(this)) {
        presenter.dismiss(this, animated, std::move(completion));
    } else if (ViewController* presented = presentedViewController()) {
        presenter.dismiss(presented, animated, std::move(completion));
    } else if (parentController) {
        parentController->dismiss(animated, std::move(completion));
    }
}

ViewController* ViewController::presentedViewController() const
{
    return Presenter::shared().presentedBy(this);
}

ViewController* ViewController::presentingViewController() const
{
    return Presenter::shared().presentingOf(this);
}

bool ViewController::isBeingPresented() const
{
    return Presenter::shared().isBeingPresented(this);
}

bool ViewController::isBeingDismissed() const
{
    return Presenter::shared().isBeingDismissed(this);
}

TransitionCoordinator* ViewController::transitionCoordinator() const
{
    TransitionContext* ctx = Presenter::shared().transitionOf(this);
    return ctx != nullptr ? ctx->coordinator() : nullptr;
}

PresentationController* ViewController::presentationController() const
{
    return Presenter::shared().presentationControllerOf(this);
}

void ViewController::addChildViewController(ViewController* child)
{
    if (child == nullptr || child == this) {
        return;
    }
    if (child->parentController) {
        child->removeFromParentViewController();
    }
    child->parentController = this;
    children.append(child);
    if (child->parent() == nullptr) {
        child->setParent(this);
    }
}

void ViewController::removeFromParentViewController()
{
    if (parentController) {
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
    for (ViewController* c = parentController.data(); c != nullptr; c = c->parentController.data()) {
        if (auto* nav = qobject_cast<NavigationController*>(c)) {
            return nav;
        }
    }
    return nullptr;
}

void ViewController::beginAppearance(bool appearing, bool animated)
{
    view();
    appearanceTransition = appearing ? 1 : -1;
    if (appearing) {
        viewWillAppear(animated);
    } else {
        viewWillDisappear(animated);
    }
    for (auto* child : childViewControllers()) {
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
        if (child->appearanceTransition != 0) {
            child->endAppearance();
        }
    }
}

// ---- NavigationController ------------------------------------------------------------------

NavigationController::NavigationController(ViewController* root, QObject* parent) : ViewController(parent)
{
    if (root != nullptr) {
        stack.append(root);
        addChildViewController(root);
    }
}

ViewController* NavigationController::topViewController() const
{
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
    root->resize(Screen::main()->size());
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bar = new QWidget(root);
    bar->setObjectName(QStringLiteral("navigationBar"));
    bar->setFixedHeight(44);
    bar->setAutoFillBackground(true);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(12, 0, 8, 0);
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
    content = new QWidget(root);
    content->setObjectName(QStringLiteral("navigationContent"));
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content, 1);
    setView(root);
    showTop();
}

void NavigationController::showTop()
{
    if (content == nullptr) {
        return;
    }
    ViewController* top = topViewController();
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
        titleLabel->setText(top->title());
    }
}

void NavigationController::pushViewController(ViewController* controller, bool)
{
    if (controller == nullptr) {
        return;
    }
    stack.append(controller);
    addChildViewController(controller);
    showTop();
}

void NavigationController::popViewController(bool)
{
    if (stack.size() <= 1) {
        return;
    }
    QPointer<ViewController> top = stack.takeLast();
    if (top) {
        top->removeFromParentViewController();
        top->deleteLater();
    }
    showTop();
}

void NavigationController::setRightBarButton(const QString& text, std::function<void()> action)
{
    view();
    rightAction = std::move(action);
    rightButton->setText(text);
    rightButton->setVisible(!text.isEmpty());
}

// ---- ScreenFactory ---------------------------------------------------------------------------

std::map<QString, ScreenFactory::Maker>& ScreenFactory::makers()
{
    static std::map<QString, Maker> map;
    return map;
}

void ScreenFactory::registerScreen(const QString& identifier, Maker maker)
{
    makers()[identifier] = std::move(maker);
}

ViewController* ScreenFactory::instantiate(const QString& identifier)
{
    auto it = makers().find(identifier);
    return it != makers().end() && it->second ? it->second() : nullptr;
}

bool ScreenFactory::has(const QString& identifier)
{
    return makers().count(identifier) != 0;
}

}  // namespace ui::platform

#include "ViewController.moc"
