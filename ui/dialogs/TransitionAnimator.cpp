/*
 * Runs a dialog's entrance or exit by animating the layer of the context's view. animateTransition
 * puts the incoming view into the container for entrances, takes the height of the outgoing view
 * (or of the container when there is none) and passes both to the subclass's animate. Each
 * subclass sets its start value outside any animation, animates to the end value and finishes
 * through complete, which reports to the context only while the context still exists. make picks
 * the subclass from a style and falls back to fade.
 */
#include "ui/dialogs/TransitionAnimator.h"

#include "ui/platform/Animation.h"
#include "ui/platform/Layer.h"

namespace ui::dialogs {

using platform::Layer;
using platform::TransitionContext;

namespace {
// Entrances with a spring: 0.6 s, damping 0.6, from rest.
constexpr double springDuration = 0.6;
constexpr double springDamping = 0.6;
constexpr double fadeInDuration = 0.15;
}  // namespace

// These are the durations transitionDuration reports; the subclasses' entrances run for
// springDuration or fadeInDuration, and their exits for durationOut.
TransitionAnimator::TransitionAnimator(double inDuration, double outDuration, AnimationDirection direction)
    : durationIn(inDuration), durationOut(outDuration), animationDirection(direction)
{
}

double TransitionAnimator::transitionDuration(TransitionContext*)
{
    return animationDirection == AnimationDirection::In ? durationIn : durationOut;
}

void TransitionAnimator::animateTransition(TransitionContext* context)
{
    // Both are kept as guarded pointers, so to() and from() return null once their controller is
    // destroyed.
    toController = context->viewController(TransitionContext::To);
    fromController = context->viewController(TransitionContext::From);
    if (animationDirection == AnimationDirection::In) {
        QWidget* view = context->view(TransitionContext::To);
        QWidget* container = context->containerView();
        const QRect frame = view->geometry();
        view->setParent(container);
        // A view with an empty frame takes the container's whole rect, so the entrance always has
        // a sized view to animate.
        view->setGeometry(frame.isEmpty() ? container->rect() : frame);
        view->show();
    }
    QWidget* fromView = context->view(TransitionContext::From);
    // With no from view the container's height is used instead: in an 800-high container the
    // bounce transitions offset the content by 800.
    const double h = fromView != nullptr ? fromView->height() : context->containerView()->height();
    animate(context, h);
}

void TransitionAnimator::complete(TransitionContext* context, bool finished) const
{
    // Entrances complete with the animation's own outcome, exits with whether the transition
    // was carried through.
    if (animationDirection == AnimationDirection::In) {
        context->completeTransition(finished);
    } else {
        context->completeTransition(!context->transitionWasCancelled());
    }
}

std::shared_ptr<TransitionAnimator> TransitionAnimator::make(std::optional<OvercardTransitionStyle> style,
                                                             AnimationDirection direction)
{
    // A missing style, Fade, and any value the switch does not list all reach the FadeTransition
    // below.
    switch (style.value_or(OvercardTransitionStyle::Fade)) {
    case OvercardTransitionStyle::BounceUp:
        return std::make_shared<BounceUpTransition>(direction);
    case OvercardTransitionStyle::BounceDown:
        return std::make_shared<BounceDownTransition>(direction);
    case OvercardTransitionStyle::Zoom:
        return std::make_shared<ZoomTransition>(direction);
    case OvercardTransitionStyle::Fade:
        break;
    }
    return std::make_shared<FadeTransition>(direction);
}

BounceUpTransition::BounceUpTransition(AnimationDirection direction) : TransitionAnimator(0.22, 0.2, direction)
{
}

void BounceUpTransition::animate(TransitionContext* context, double h)
{
    // If the context is destroyed before the animation ends, done does nothing and
    // completeTransition is never called on it.
    QPointer<TransitionContext> ctx = context;
    auto done = [this, ctx](bool finished) {
        if (ctx) {
            complete(ctx, finished);
        }
    };
    if (animationDirection == AnimationDirection::In) {
        Layer* layer = Layer::of(context->view(TransitionContext::To));
        // A bounds origin of (0, -H): the content is drawn H lower, and rises.
        platform::performWithoutAnimation([&] { layer->setBoundsOrigin(QPointF(0, -h)); });
        // The spring returns the origin to zero over springDuration with damping springDamping;
        // because the start was set without animation, only this change is animated.
        platform::animateWithSpring(springDuration, 0, springDamping, 0, platform::CurveEaseOut,
                                    [&] { layer->setBoundsOrigin(QPointF(0, 0)); }, done);
    } else {
        Layer* layer = Layer::of(context->view(TransitionContext::From));
        // The exit reverses the entrance: the content sinks by h while it fades to zero, and done
        // then completes the transition.
        platform::animate(durationOut, 0, platform::CurveEaseIn,
                          [&] {
                              layer->setBoundsOrigin(QPointF(0, -h));
                              layer->setOpacity(0.0);
                          },
                          done);
    }
}

BounceDownTransition::BounceDownTransition(AnimationDirection direction)
    : TransitionAnimator(0.22, 0.2, direction)
{
}

void BounceDownTransition::animate(TransitionContext* context, double h)
{
    QPointer<TransitionContext> ctx = context;
    auto done = [this, ctx](bool finished) {
        if (ctx) {
            complete(ctx, finished);
        }
    };
    if (animationDirection == AnimationDirection::In) {
        Layer* layer = Layer::of(context->view(TransitionContext::To));
        // An origin of (0, h) draws the content h higher, so it drops into place; the exit lifts
        // it back up by h while it fades.
        platform::performWithoutAnimation([&] { layer->setBoundsOrigin(QPointF(0, h)); });
        platform::animateWithSpring(springDuration, 0, springDamping, 0, platform::CurveEaseOut,
                                    [&] { layer->setBoundsOrigin(QPointF(0, 0)); }, done);
    } else {
        Layer* layer = Layer::of(context->view(TransitionContext::From));
        platform::animate(durationOut, 0, platform::CurveEaseIn,
                          [&] {
                              layer->setBoundsOrigin(QPointF(0, h));
                              layer->setOpacity(0.0);
                          },
                          done);
    }
}

ZoomTransition::ZoomTransition(AnimationDirection direction) : TransitionAnimator(0.22, 0.2, direction)
{
}

// The height is unused: the layer scales from a tenth of its size to full on entrance, and back
// down to a tenth while fading on exit.
void ZoomTransition::animate(TransitionContext* context, double)
{
    QPointer<TransitionContext> ctx = context;
    auto done = [this, ctx](bool finished) {
        if (ctx) {
            complete(ctx, finished);
        }
    };
    if (animationDirection == AnimationDirection::In) {
        Layer* layer = Layer::of(context->view(TransitionContext::To));
        platform::performWithoutAnimation([&] { layer->setScale(0.1, 0.1); });
        platform::animateWithSpring(springDuration, 0, springDamping, 0, platform::CurveEaseOut,
                                    [&] { layer->setScale(1.0, 1.0); }, done);
    } else {
        Layer* layer = Layer::of(context->view(TransitionContext::From));
        platform::animate(durationOut, 0, platform::CurveEaseIn,
                          [&] {
                              layer->setScale(0.1, 0.1);
                              layer->setOpacity(0.0);
                          },
                          done);
    }
}

FadeTransition::FadeTransition(AnimationDirection direction) : TransitionAnimator(0.22, 0.2, direction)
{
}

void FadeTransition::animate(TransitionContext* context, double)
{
    QPointer<TransitionContext> ctx = context;
    auto done = [this, ctx](bool finished) {
        if (ctx) {
            complete(ctx, finished);
        }
    };
    if (animationDirection == AnimationDirection::In) {
        Layer* layer = Layer::of(context->view(TransitionContext::To));
        // The entrance fades in over fadeInDuration easing out; the exit fades out over
        // durationOut easing in.
        platform::performWithoutAnimation([&] { layer->setOpacity(0.0); });
        platform::animate(fadeInDuration, 0, platform::CurveEaseOut, [&] { layer->setOpacity(1.0); }, done);
    } else {
        Layer* layer = Layer::of(context->view(TransitionContext::From));
        platform::animate(durationOut, 0, platform::CurveEaseIn, [&] { layer->setOpacity(0.0); }, done);
    }
}

// Exit only, lasting 0.32 s; because its direction is Out, complete reports whether the transition
// was not cancelled.
DismissInteractiveTransition::DismissInteractiveTransition() : TransitionAnimator(0.22, 0.32, AnimationDirection::Out)
{
}

void DismissInteractiveTransition::animate(TransitionContext* context, double h)
{
    QPointer<TransitionContext> ctx = context;
    Layer* layer = Layer::of(context->view(TransitionContext::From));
    // The dialog slides down while it fades.
    platform::animate(durationOut, 0, platform::BeginFromCurrentState,
                      [&] {
                          // BeginFromCurrentState starts from the offset and opacity the layer has
                          // at that moment, so a partly dragged dialog goes on from where it is.
                          layer->setBoundsOrigin(QPointF(0, -h));
                          layer->setOpacity(0.0);
                      },
                      [this, ctx](bool finished) {
                          if (ctx) {
                              complete(ctx, finished);
                          }
                      });
}

}  // namespace ui::dialogs
