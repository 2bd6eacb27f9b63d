#include "ui/platform/Presenter.h"

#include "ui/platform/Animation.h"
#include "ui/platform/FocusRing.h"
#include "ui/platform/InputGuard.h"
#include "ui/platform/Layer.h"
#include "ui/platform/ProgramEnd.h"
#include "ui/platform/Screen.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QScrollArea>
#include <QShortcut>

#include <algorithm>

namespace ui::platform {

namespace {
Presenter* sharedPresenter = nullptr;

// Input that lands where the pointer is, rather than where the focus is.
bool isPointerEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

bool isInputEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

// The default full-screen transition: the presented view slides up from the bottom edge.
constexpr double fullScreenDuration = 0.3;
}  // namespace

Presenter& Presenter::shared()
{
    // The presented screens go at the program's end, before the window that holds them.
    return ProgramEnd::untilEnd(sharedPresenter, [] { return new Presenter; }, [](Presenter& going) { going.reset(); });
}

Presenter::Presenter()
{
    QCoreApplication::instance()->installEventFilter(this);
    // The guard follows the keys from the start, to know which are held when a guard leaves.
    InputGuard::shared();
    connect(this, &QObject::destroyed, [] { sharedPresenter = nullptr; });
    // A screen that moves its own focus while the one presented over it is still coming in (a
    // text area giving the focus back after a refused click) is remembered where it ends up.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const auto follow = [old, now](QPointer<QWidget>& last, const QWidget* container) {
            if (old == nullptr || last.data() != old) {
                return;
            }
            if (now == nullptr) {
                // Cleared, unless the window merely went inactive: it gets its focus back on return.
                if (QApplication::activeWindow() != nullptr) {
                    last = nullptr;
                }
            } else if (container != nullptr && container != now && container->isAncestorOf(now)) {
                last = now;
            }
        };
        for (auto& e : stack) {
            follow(e.lastFocus, e.container.data());
        }
        for (auto& c : covers) {
            follow(c.lastFocus, c.surface.data());
        }
        if (old != nullptr && rootLastFocus.data() == old) {
            ViewController* root = window()->rootViewController();
            follow(rootLastFocus, root != nullptr && root->isViewLoaded() ? root->view() : nullptr);
        }
    });
}

void Presenter::rememberFocus()
{
    // Taken as a screen is presented over the top one, before the new screen takes the focus.
    QWidget* top = topContainer();
    QWidget* focused = QApplication::focusWidget();
    if (top == nullptr || focused == nullptr || focused == top || !top->isAncestorOf(focused)) {
        return;
    }
    if (Cover* cover = topCover()) {
        cover->lastFocus = focused;
        return;
    }
    for (auto& e : stack) {
        if (e.container == top) {
            e.lastFocus = focused;
            return;
        }
    }
    rootLastFocus = focused;
}

QWidget* Presenter::rememberedFocus(QWidget* top) const
{
    for (const auto& c : covers) {
        if (c.surface == top) {
            return c.lastFocus.data();
        }
    }
    for (const auto& e : stack) {
        if (e.container == top) {
            return e.lastFocus.data();
        }
    }
    return rootLastFocus.data();
}

Window* Presenter::window() const
{
    return Screen::main()->applicationWindow();
}

Presenter::Entry* Presenter::find(const ViewController* controller)
{
    for (auto& e : stack) {
        if (e.controller == controller) {
            return &e;
        }
    }
    return nullptr;
}

const Presenter::Entry* Presenter::find(const ViewController* controller) const
{
    for (const auto& e : stack) {
        if (e.controller == controller) {
            return &e;
        }
    }
    return nullptr;
}

QList<ViewController*> Presenter::presentedControllers() const
{
    QList<ViewController*> list;
    for (const auto& e : stack) {
        if (e.controller) {
            list.append(e.controller.data());
        }
    }
    return list;
}

ViewController* Presenter::topController() const
{
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (it->controller) {
            return it->controller.data();
        }
    }
    return window()->rootViewController();
}

bool Presenter::isPresented(const ViewController* controller) const
{
    return controller != nullptr && find(controller) != nullptr;
}

ViewController* Presenter::presentingOf(const ViewController* controller) const
{
    const Entry* e = find(controller);
    return e != nullptr ? e->presenting.data() : nullptr;
}

ViewController* Presenter::presentedBy(const ViewController* controller) const
{
    if (controller == nullptr) {
        return nullptr;
    }
    for (const auto& e : stack) {
        if (e.presenting == controller && e.controller) {
            return e.controller.data();
        }
    }
    return nullptr;
}

bool Presenter::isBeingPresented(const ViewController* controller) const
{
    return running && runningIsPresent && runningController == controller;
}

bool Presenter::isBeingDismissed(const ViewController* controller) const
{
    return running && !runningIsPresent && runningController == controller;
}

TransitionContext* Presenter::transitionOf(const ViewController* controller) const
{
    if (!running) {
        return nullptr;
    }
    if (running->fromController == controller || running->toController == controller) {
        return running.data();
    }
    return nullptr;
}

PresentationController* Presenter::presentationControllerOf(const ViewController* controller) const
{
    const Entry* e = find(controller);
    return e != nullptr ? e->presentation.data() : nullptr;
}

// ---- requests ----------------------------------------------------------------------------------

void Presenter::present(ViewController* source, ViewController* controller, bool animated,
                        std::function<void()> completion)
{
    if (controller == nullptr || isPresented(controller)) {
        return;
    }
    for (const auto& r : queue) {
        if (r.presenting && r.controller == controller) {
            return;
        }
    }
    enqueue(Request{true, source, controller, animated, std::move(completion)});
}

void Presenter::dismiss(ViewController* controller, bool animated, std::function<void()> completion)
{
    if (controller == nullptr) {
        return;
    }
    // A second dismissal of the same controller (a double click) is dropped.
    if (running && !runningIsPresent && runningController == controller) {
        return;
    }
    bool presentQueued = false;
    for (const auto& r : queue) {
        if (r.controller == controller) {
            if (!r.presenting) {
                return;
            }
            presentQueued = true;
        }
    }
    if (!isPresented(controller) && !presentQueued) {
        return;
    }
    enqueue(Request{false, nullptr, controller, animated, std::move(completion)});
}

void Presenter::enqueue(Request request)
{
    if (!request.animated && running) {
        // A transition without animation does not wait: the running one is completed first.
        pumping = true;
        finishRunningTransition();
        pumping = false;
        if (request.presenting) {
            runPresent(std::move(request));
        } else {
            runDismiss(std::move(request));
        }
        pump();
        return;
    }
    queue.push_back(std::move(request));
    pump();
}

void Presenter::pump()
{
    if (pumping) {
        return;
    }
    pumping = true;
    while (!running && !queue.empty()) {
        Request r = std::move(queue.front());
        queue.pop_front();
        if (r.presenting) {
            runPresent(std::move(r));
        } else {
            runDismiss(std::move(r));
        }
    }
    pumping = false;
}

void Presenter::transitionEnded()
{
    running = nullptr;
    runningController = nullptr;
    runningRuns.clear();
    pump();
}

void Presenter::finishRunningTransition()
{
    if (!running) {
        return;
    }
    QPointer<TransitionContext> ctx = running;
    for (int round = 0; round < 4 && ctx && !ctx->completed; ++round) {
        const auto runs = runningRuns;
        for (const auto& run : runs) {
            if (run) {
                run->finishNow();
            }
        }
    }
    if (ctx && !ctx->completed) {
        ctx->completeTransition(!ctx->cancelled);
    }
}

// ---- presenting ---------------------------------------------------------------------------------

void Presenter::runPresent(Request request)
{
    QPointer<ViewController> controller = request.controller;
    if (!controller || isPresented(controller)) {
        return;
    }
    Window* win = window();
    rememberFocus();

    Entry entry;
    entry.controller = controller;
    entry.guardScreen = controller->isGuard();
    entry.fullScreen = controller->modalPresentationStyle() == ModalPresentationStyle::FullScreen;
    if (controller->parent() == nullptr) {
        controller->setParent(this);
        entry.owned = true;
    }
    connect(controller.data(), &QObject::destroyed, this, &Presenter::controllerDestroyed, Qt::UniqueConnection);

    // Everything presented while a guard screen is up goes beneath it.
    std::size_t index = stack.size();
    if (!entry.guardScreen) {
        while (index > 0 && stack[index - 1].guardScreen) {
            --index;
        }
    }
    const bool onTop = index == stack.size();
    ViewController* presenting = index > 0 ? stack[index - 1].controller.data() : win->rootViewController();
    entry.presenting = presenting;

    auto* container = new QWidget(win);
    container->setObjectName(QStringLiteral("PresentationContainer"));
    container->setGeometry(win->rect());
    container->setFocusPolicy(Qt::StrongFocus);
    entry.container = container;

    TransitioningDelegate* delegate = controller->transitioningDelegate();
    const bool custom = controller->modalPresentationStyle() == ModalPresentationStyle::Custom;
    PresentationController* pc = nullptr;
    if (custom && delegate != nullptr) {
        pc = delegate->presentationController(controller, presenting, request.source.data());
    }
    if (custom && pc == nullptr) {
        pc = new PresentationController(controller, presenting);
    }
    if (pc != nullptr) {
        pc->container = container;
        pc->setParent(container);
        entry.presentation = pc;
    }

    stack.insert(stack.begin() + static_cast<std::ptrdiff_t>(index), entry);
    relink();
    restack();
    container->show();

    auto* ctx = new TransitionContext;
    ctx->setParent(this);
    ctx->container = container;
    ctx->fromController = presenting;
    ctx->toController = controller;
    ctx->animated = request.animated;
    ctx->presenting = true;
    if (request.animated && custom && delegate != nullptr) {
        ctx->animatorObject = delegate->animatorForPresented(controller, presenting, request.source.data());
    }
    running = ctx;
    runningController = controller;
    runningIsPresent = true;

    QWidget* view = controller->view();
    const QRect finalFrame = pc != nullptr ? pc->frameOfPresentedViewInContainerView() : container->rect();
    view->setGeometry(finalFrame);

    QPointer<ViewController> covered = (entry.fullScreen && onTop) ? presenting : nullptr;
    controller->beginAppearance(true, request.animated);
    if (covered) {
        covered->beginAppearance(false, request.animated);
    }
    if (pc != nullptr) {
        pc->presentationTransitionWillBegin();
    }

    QPointer<QWidget> guardContainer = container;
    ctx->onComplete = [this, controller, covered, pc = QPointer<PresentationController>(pc), guardContainer,
                       completion = std::move(request.completion), ctx](bool didComplete) mutable {
        if (pc) {
            pc->presentationTransitionDidEnd(didComplete);
        }
        if (Entry* e = find(controller)) {
            e->settled = true;
        }
        if (controller) {
            controller->endAppearance();
        }
        if (covered) {
            covered->endAppearance();
        }
        updateVisibility();
        focusTop();
        ctx->deleteLater();
        if (running == ctx) {
            transitionEnded();
        }
        if (completion) {
            completion();
        }
    };

    AnimationCapture capture;
    if (request.animated && ctx->animatorObject) {
        ctx->animatorObject->animateTransition(ctx);
        const double d = ctx->animatorObject->transitionDuration(ctx);
        for (auto& [animation, completion] : ctx->alongside) {
            animate(d, 0, CurveEaseInOut, animation, completion);
        }
    } else if (request.animated && !custom) {
        view->setParent(container);
        view->setGeometry(finalFrame);
        Layer* layer = Layer::of(view);
        performWithoutAnimation([&] { layer->setTranslation(QPointF(0, container->height())); });
        view->show();
        QPointer<TransitionContext> guardCtx = ctx;
        animate(fullScreenDuration, 0, CurveEaseInOut, [&] { layer->setTranslation(QPointF(0, 0)); },
                [guardCtx](bool) {
                    if (guardCtx) {
                        guardCtx->completeTransition(true);
                    }
                });
        for (auto& [animation, completion] : ctx->alongside) {
            animate(fullScreenDuration, 0, CurveEaseInOut, animation, completion);
        }
    } else {
        view->setParent(container);
        view->setGeometry(finalFrame);
        view->show();
        for (auto& [animation, completion] : ctx->alongside) {
            performWithoutAnimation(animation);
            if (completion) {
                completion(true);
            }
        }
        ctx->completeTransition(true);
    }
    if (running == ctx) {
        runningRuns = capture.runs;
    }
}

// ---- dismissing ---------------------------------------------------------------------------------

void Presenter::runDismiss(Request request)
{
    QPointer<ViewController> controller = request.controller;
    Entry* e = find(controller);
    if (e == nullptr) {
        return;
    }
    if (e->guardScreen) {
        // What the guard was still meant for (the click that brought the window back, the key
        // that unlocked it, held on) must not fall through to what it uncovers.
        InputGuard::shared().hold();
    }
    const bool custom = controller->modalPresentationStyle() == ModalPresentationStyle::Custom;
    TransitioningDelegate* delegate = controller->transitioningDelegate();
    QPointer<PresentationController> pc = e->presentation;
    QPointer<QWidget> container = e->container;

    auto* ctx = new TransitionContext;
    ctx->setParent(this);
    ctx->container = container;
    ctx->fromController = controller;
    ctx->toController = e->presenting;
    ctx->animated = request.animated;
    ctx->presenting = false;
    InteractiveTransitioning* interaction = nullptr;
    if (request.animated && custom && delegate != nullptr) {
        ctx->animatorObject = delegate->animatorForDismissed(controller);
        if (ctx->animatorObject) {
            interaction = delegate->interactionControllerForDismissal(ctx->animatorObject.get());
        }
    }
    running = ctx;
    runningController = controller;
    runningIsPresent = false;

    // The controller that comes to light again when a full-screen presentation leaves.
    QPointer<ViewController> revealed;
    if (e->fullScreen) {
        revealed = e->presenting;
    }
    controller->beginAppearance(false, request.animated);
    if (revealed && !revealed->isAppeared()) {
        revealed->beginAppearance(true, request.animated);
    } else {
        revealed = nullptr;
    }
    e->settled = false;
    updateVisibility();
    if (pc) {
        pc->dismissalTransitionWillBegin();
    }

    ctx->onComplete = [this, controller, revealed, pc, container, ctx,
                       completion = std::move(request.completion)](bool didComplete) mutable {
        if (pc) {
            pc->dismissalTransitionDidEnd(didComplete);
        }
        if (!didComplete) {
            if (Entry* entry = find(controller)) {
                entry->settled = true;
            }
            if (controller) {
                controller->beginAppearance(true, false);
                controller->endAppearance();
            }
            if (revealed) {
                revealed->beginAppearance(false, false);
                revealed->endAppearance();
            }
            updateVisibility();
            focusTop();
            ctx->deleteLater();
            if (running == ctx) {
                transitionEnded();
            }
            return;
        }
        bool owned = false;
        for (auto it = stack.begin(); it != stack.end(); ++it) {
            if (it->controller == controller) {
                owned = it->owned;
                stack.erase(it);
                break;
            }
        }
        if (controller && controller->isViewLoaded()) {
            QWidget* v = controller->view();
            v->hide();
            v->setParent(nullptr);
            Layer* layer = Layer::of(v);
            performWithoutAnimation([&] {
                layer->setOpacity(1.0);
                layer->setTranslation(QPointF());
                layer->setScale(QPointF(1, 1));
            });
        }
        if (container) {
            container->hide();
            container->deleteLater();
        }
        relink();
        restack();
        updateVisibility();
        if (controller) {
            controller->endAppearance();
        }
        if (revealed) {
            revealed->endAppearance();
        }
        focusTop();
        ctx->deleteLater();
        if (running == ctx) {
            transitionEnded();
        }
        if (completion) {
            completion();
        }
        if (owned && controller) {
            controller->deleteLater();
        }
    };

    if (interaction != nullptr) {
        ctx->interactive = true;
        AnimationCapture capture;
        interaction->startInteractiveTransition(ctx);
        runningRuns = capture.runs;
        return;
    }
    AnimationCapture capture;
    if (request.animated && ctx->animatorObject) {
        ctx->animatorObject->animateTransition(ctx);
        const double d = ctx->animatorObject->transitionDuration(ctx);
        for (auto& [animation, completion] : ctx->alongside) {
            animate(d, 0, CurveEaseInOut, animation, completion);
        }
    } else if (request.animated && !custom && controller->isViewLoaded()) {
        Layer* layer = Layer::of(controller->view());
        QPointer<TransitionContext> guardCtx = ctx;
        const double h = container ? container->height() : controller->view()->height();
        animate(fullScreenDuration, 0, CurveEaseInOut, [&] { layer->setTranslation(QPointF(0, h)); },
                [guardCtx](bool) {
                    if (guardCtx) {
                        guardCtx->completeTransition(true);
                    }
                });
        for (auto& [animation, completion] : ctx->alongside) {
            animate(fullScreenDuration, 0, CurveEaseInOut, animation, completion);
        }
    } else {
        for (auto& [animation, completion] : ctx->alongside) {
            performWithoutAnimation(animation);
            if (completion) {
                completion(true);
            }
        }
        ctx->completeTransition(true);
    }
    if (running == ctx) {
        runningRuns = capture.runs;
    }
}

// ---- stack upkeep --------------------------------------------------------------------------------

void Presenter::relink()
{
    ViewController* below = window()->rootViewController();
    for (auto& e : stack) {
        e.presenting = below;
        if (e.controller) {
            below = e.controller.data();
        }
    }
}

void Presenter::restack()
{
    ViewController* root = window()->rootViewController();
    if (root != nullptr && root->isViewLoaded()) {
        root->view()->lower();
    }
    for (auto& e : stack) {
        if (e.container) {
            e.container->raise();
        }
    }
}

void Presenter::updateVisibility()
{
    // Whatever lies beneath a settled full-screen presentation is covered: hide it, so it is
    // neither painted nor reachable.
    std::ptrdiff_t cover = -1;
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(stack.size()) - 1; i >= 0; --i) {
        if (stack[static_cast<std::size_t>(i)].fullScreen && stack[static_cast<std::size_t>(i)].settled) {
            cover = i;
            break;
        }
    }
    ViewController* root = window()->rootViewController();
    if (root != nullptr && root->isViewLoaded()) {
        root->view()->setVisible(cover < 0);
    }
    for (std::size_t i = 0; i < stack.size(); ++i) {
        if (stack[i].container) {
            stack[i].container->setVisible(static_cast<std::ptrdiff_t>(i) >= cover);
        }
    }
}

QWidget* Presenter::topContainer() const
{
    if (const Cover* cover = topCover()) {
        return cover->surface.data();
    }
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (it->container) {
            return it->container.data();
        }
    }
    ViewController* root = window()->rootViewController();
    return root != nullptr && root->isViewLoaded() ? root->view() : nullptr;
}

const Presenter::Cover* Presenter::topCover() const
{
    return const_cast<Presenter*>(this)->topCover();
}

Presenter::Cover* Presenter::topCover()
{
    // The presented screen on top, else the root's view: a surface laid over it (the latest one
    // first) owns the input; one over a screen beneath the top owns nothing until the top goes.
    QWidget* base = nullptr;
    for (auto it = stack.rbegin(); it != stack.rend() && base == nullptr; ++it) {
        base = it->container.data();
    }
    if (base == nullptr) {
        ViewController* root = window()->rootViewController();
        base = root != nullptr && root->isViewLoaded() ? root->view() : nullptr;
    }
    if (base == nullptr) {
        return nullptr;
    }
    for (auto it = covers.rbegin(); it != covers.rend(); ++it) {
        QWidget* surface = it->surface.data();
        if (surface != nullptr && !surface->isHidden() && (surface == base || base->isAncestorOf(surface))) {
            return &*it;
        }
    }
    return nullptr;
}

bool Presenter::confinesInput() const
{
    return topCover() != nullptr ||
           std::any_of(stack.begin(), stack.end(), [](const Entry& e) { return !e.container.isNull(); });
}

// ---- covering surfaces ---------------------------------------------------------------------------

namespace {
// A stop of the Tab order inside top that can take the focus now.
bool takesFocusIn(const QWidget* w, const QWidget* top)
{
    return w != nullptr && top != nullptr && w != top && top->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) &&
           w->isVisibleTo(top) && w->isEnabled();
}
}  // namespace

void Presenter::beginCovering(QWidget* surface, std::function<bool(QKeyEvent*)> keys)
{
    if (surface == nullptr) {
        return;
    }
    for (auto& c : covers) {
        if (c.surface == surface) {
            c.keys = std::move(keys);
            focusTop();
            return;
        }
    }
    QWidget* before = topContainer();
    QWidget* focused = QApplication::focusWidget();
    Cover cover;
    cover.surface = surface;
    cover.covered = surface->parentWidget();
    cover.identity = surface;
    cover.keys = std::move(keys);
    if (focused != nullptr && before != nullptr && before->isAncestorOf(focused) && !surface->isAncestorOf(focused)) {
        cover.returnFocus = focused;
    }
    covers.push_back(std::move(cover));
    connect(surface, &QObject::destroyed, this, &Presenter::coverDestroyed, Qt::UniqueConnection);
    focusTop();
}

void Presenter::endCovering(QWidget* surface)
{
    const auto it = std::find_if(covers.begin(), covers.end(), [surface](const Cover& c) { return c.identity == surface; });
    if (it == covers.end()) {
        return;
    }
    const bool owned = topCover() == &*it;
    QPointer<QWidget> back = it->returnFocus;
    QWidget* focused = QApplication::focusWidget();
    const bool focusInside = focused == nullptr || focused == surface || (surface != nullptr && surface->isAncestorOf(focused));
    covers.erase(it);
    disconnect(surface, &QObject::destroyed, this, &Presenter::coverDestroyed);
    if (!owned || !focusInside) {
        return;  // what lies above it keeps the input, and gives the focus back itself
    }
    QWidget* top = topContainer();
    if (takesFocusIn(back.data(), top)) {
        back->setFocus(Qt::OtherFocusReason);
    } else {
        focusTop();
    }
}

void Presenter::coverDestroyed(QObject* surface)
{
    QPointer<QWidget> back;
    bool found = false;
    for (const auto& c : covers) {
        if (c.identity == surface) {
            back = c.returnFocus;
            found = true;
        }
    }
    std::erase_if(covers, [surface](const Cover& c) { return c.identity == surface || c.surface.isNull(); });
    if (!found) {
        return;
    }
    // The focus settles once the surface and its children are gone.
    QPointer<Presenter> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, back] {
            if (!self) {
                return;
            }
            QWidget* top = self->topContainer();
            QWidget* focused = QApplication::focusWidget();
            if (focused != nullptr && top != nullptr && (focused == top || top->isAncestorOf(focused)) &&
                focused != top) {
                return;
            }
            if (takesFocusIn(back.data(), top)) {
                back->setFocus(Qt::OtherFocusReason);
            } else {
                self->focusTop();
            }
        },
        Qt::QueuedConnection);
}

void Presenter::focusTop()
{
    QWidget* top = topContainer();
    if (top == nullptr || !top->isVisible()) {
        return;
    }
    // The container itself holds the focus only for a screen without stops (or for a moment,
    // after a screen above it that had the focus was hidden).
    const auto takesFocus = [top](QWidget* w) { return takesFocusIn(w, top); };
    // The widget that had the focus in the top screen before something covered it (a dialog,
    // the privacy cover of an inactive window): it gets it back, wherever Qt passed the focus
    // while the screen above went.
    QWidget* focused = QApplication::focusWidget();
    if (QWidget* remembered = rememberedFocus(top); takesFocus(remembered)) {
        if (focused != remembered) {
            remembered->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    if (focused != nullptr && focused != top && top->isAncestorOf(focused)) {
        return;
    }
    // The widget given the focus while the window was inactive, else the first stop of the
    // screen's Tab order.
    if (QWidget* given = top->focusWidget(); takesFocus(given)) {
        given->setFocus(Qt::OtherFocusReason);
        return;
    }
    for (QWidget* w = top->nextInFocusChain(); w != nullptr && w != top; w = w->nextInFocusChain()) {
        if (takesFocus(w)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    top->setFocus(Qt::OtherFocusReason);
}

void Presenter::controllerDestroyed(QObject* object)
{
    bool changed = false;
    for (auto it = stack.begin(); it != stack.end();) {
        if (it->controller.isNull() || it->controller.data() == object) {
            if (it->container) {
                it->container->deleteLater();
            }
            it = stack.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    std::erase_if(queue, [object](const Request& r) { return r.controller.isNull() || r.controller.data() == object; });
    if (changed) {
        relink();
        restack();
        updateVisibility();
    }
    if (running && (running->fromController.isNull() || running->toController.isNull() ||
                    runningController.isNull())) {
        if (runningController.isNull()) {
            running->onComplete = nullptr;
            running->deleteLater();
            transitionEnded();
        }
    }
}

void Presenter::reset()
{
    InputGuard::shared().release();
    for (const auto& c : covers) {
        if (c.surface) {
            disconnect(c.surface.data(), &QObject::destroyed, this, &Presenter::coverDestroyed);
        }
    }
    covers.clear();
    queue.clear();
    if (running) {
        running->onComplete = nullptr;
        running->deleteLater();
    }
    running = nullptr;
    runningController = nullptr;
    runningRuns.clear();
    auto entries = std::move(stack);
    stack.clear();
    for (auto& e : entries) {
        if (e.controller && e.controller->isViewLoaded()) {
            e.controller->view()->hide();
            e.controller->view()->setParent(nullptr);
        }
        if (e.container) {
            delete e.container.data();
        }
        if (e.owned && e.controller) {
            delete e.controller.data();
        }
    }
    updateVisibility();
}

// ---- input ---------------------------------------------------------------------------------------

void Presenter::layoutContainers()
{
    Window* win = window();
    for (auto& e : stack) {
        if (!e.container) {
            continue;
        }
        e.container->setGeometry(win->rect());
        if (e.presentation) {
            e.presentation->containerViewWillLayoutSubviews();
            if (e.controller && e.controller->isViewLoaded()) {
                e.controller->view()->setGeometry(e.presentation->frameOfPresentedViewInContainerView());
            }
        } else if (e.controller && e.controller->isViewLoaded()) {
            e.controller->view()->setGeometry(e.container->rect());
        }
    }
}

bool Presenter::offerKey(QKeyEvent* event)
{
    // The surface laid over the top screen hears the keys first, and alone: the screen beneath
    // it is covered.
    if (const Cover* cover = topCover()) {
        const auto keys = cover->keys;
        return keys ? keys(event) : false;
    }
    ViewController* controller = topController();
    return controller != nullptr && controller->handleKey(event);
}

bool Presenter::activatesFocusedButton(QKeyEvent* event, QWidget* focused)
{
    // Return and Enter press the focused button, as Space does, on every screen and dialog: a
    // desktop user moves to a button with Tab and confirms it with Return.
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || modifiers != Qt::NoModifier || event->isAutoRepeat()) {
        return false;
    }
    auto* button = qobject_cast<QAbstractButton*>(focused);
    if (button == nullptr || !button->isEnabled() || !button->isVisible()) {
        return false;
    }
    button->click();
    return true;
}

bool Presenter::movesFocusWithin(QKeyEvent* event, QWidget* top)
{
    // Tab and Shift+Tab go round the stops of the screen on top only: the window's focus chain
    // also runs through the screens beneath it (and the container), which take no keys.
    const int key = event->key();
    if ((key != Qt::Key_Tab && key != Qt::Key_Backtab) ||
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        return false;
    }
    stepFocus(top, key == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
    return true;
}

bool Presenter::movesFocusByArrow(QKeyEvent* event, QWidget* focused, QWidget* top)
{
    // An arrow key on a button moves the focus along the window's whole chain (Qt's buttons do
    // that themselves), out of the surface on top and onto what it covers: here it goes round
    // the surface's stops as Tab does. Buttons of an exclusive group keep their own arrows.
    const int key = event->key();
    if ((key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Left && key != Qt::Key_Right) ||
        (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    auto* button = qobject_cast<QAbstractButton*>(focused);
    if (button == nullptr || button->autoExclusive() || button->group() != nullptr) {
        return false;
    }
    stepFocus(top, key == Qt::Key_Down || key == Qt::Key_Right);
    return true;
}

void Presenter::stepFocus(QWidget* top, bool forward)
{
    const auto isStop = [top](QWidget* w) {
        return w != top && top->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(top) &&
               w->isEnabled() && w->focusProxy() == nullptr;
    };
    // The keyboard is in use: the focus shows from here on, also on a stop that keeps it. Set
    // before the focus moves, so that the new stop is drawn with its ring at once (Qt sets it
    // only for a focus change of its own Tab handling).
    noteKeyboardFocus(top);
    QWidget* from = QApplication::focusWidget();
    if (from == nullptr || !(from == top || top->isAncestorOf(from))) {
        from = top;
    }
    for (QWidget* w = forward ? from->nextInFocusChain() : from->previousInFocusChain(); w != nullptr && w != from;
         w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (isStop(w)) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            // A stop inside a scrolled area comes into view, mark and all.
            for (QWidget* p = w->parentWidget(); p != nullptr && p != top; p = p->parentWidget()) {
                if (auto* area = qobject_cast<QScrollArea*>(p)) {
                    area->ensureWidgetVisible(w, 8, 8);
                }
            }
            return;
        }
    }
    // No stop but the one that has the focus: it keeps it.
}

bool Presenter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Resize && watched == window()) {
        layoutContainers();
        return false;
    }
    if (!isInputEvent(type) && type != QEvent::FocusIn) {
        return false;
    }
    Screen* screen = Screen::existing();
    if (screen == nullptr) {
        return false;
    }
    QWidget* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr && type == QEvent::Shortcut) {
        if (auto* shortcut = qobject_cast<QShortcut*>(watched)) {
            widget = qobject_cast<QWidget*>(shortcut->parent());
        } else if (auto* action = qobject_cast<QAction*>(watched)) {
            const auto objects = action->associatedObjects();
            widget = objects.isEmpty() ? nullptr : qobject_cast<QWidget*>(objects.first());
        }
    }
    if (widget == nullptr || widget->window() != screen) {
        return false;  // another top-level window (the file dialog, a menu) or no widget at all
    }
    if (widget == screen && type == QEvent::KeyPress && QApplication::focusWidget() == nullptr) {
        // No widget has the focus: the key reaches the window itself, and the screen on top hears
        // it (Escape still cancels, Tab finds the screen's first stop).
        if (running) {
            return true;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        QWidget* top = topContainer();
        if (confinesInput() && top != nullptr && movesFocusWithin(key, top)) {
            return true;
        }
        return offerKey(key);
    }
    Window* win = Window::of(widget);
    if (win == nullptr) {
        return false;
    }
    if (win != window()) {
        return false;  // the toast window takes no input anyway
    }
    if (running && type != QEvent::FocusIn) {
        return true;  // no input while a presentation comes or goes
    }
    QWidget* top = topContainer();
    const bool presenting = confinesInput();
    const bool inside = !presenting || (top != nullptr && (widget == top || top->isAncestorOf(widget)));
    if (!inside && isPointerEvent(type)) {
        // A surface laid over part of the window takes the pointer only over what it covers.
        if (const Cover* cover = topCover(); cover != nullptr && cover->covered &&
                                             widget != cover->covered && !cover->covered->isAncestorOf(widget)) {
            return false;
        }
    }
    if (!inside) {
        if (type == QEvent::FocusIn) {
            QPointer<Presenter> self(this);
            QMetaObject::invokeMethod(
                this,
                [self] {
                    if (self) {
                        self->focusTop();
                    }
                },
                Qt::QueuedConnection);
            // The covered widget does not hear it (a text area would begin editing beneath the
            // surface); the focus goes back into the surface on top.
            return top != nullptr && top->isVisible();
        }
        return true;
    }
    if (type == QEvent::KeyPress) {
        // A key event travels up from the focused widget; the controller hears it once, at its
        // first receiver.
        QWidget* focused = QApplication::focusWidget();
        if (watched == focused && activatesFocusedButton(static_cast<QKeyEvent*>(event), focused)) {
            return true;
        }
        if (presenting && (watched == focused || (focused == nullptr && watched == top)) &&
            movesFocusWithin(static_cast<QKeyEvent*>(event), top)) {
            return true;
        }
        if (presenting && watched == focused && movesFocusByArrow(static_cast<QKeyEvent*>(event), focused, top)) {
            return true;
        }
        if ((watched == focused || (focused == nullptr && watched == top)) &&
            offerKey(static_cast<QKeyEvent*>(event))) {
            return true;
        }
    }
    return false;
}

// ---- ViewController's modal presentation ---------------------------------------------------------
// Declared with the controller and carried out here, so that the controllers need not know the
// presenter that stacks them.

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

}  // namespace ui::platform
