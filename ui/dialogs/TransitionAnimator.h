#pragma once
// The animators of a dialog's transitions: bounce up, bounce down, zoom and fade in both
// directions, and the slide down of an interactive dismissal.

#include "ui/dialogs/OvercardTransitionStyle.h"
#include "ui/platform/ViewController.h"

#include <QPointer>

#include <memory>

namespace ui::dialogs {

class TransitionAnimator : public platform::AnimatedTransitioning {
public:
    TransitionAnimator(double inDuration, double outDuration, AnimationDirection direction);

    platform::ViewController* to() const { return toController; }
    platform::ViewController* from() const { return fromController; }
    double inDuration() const { return durationIn; }
    double outDuration() const { return durationOut; }
    AnimationDirection direction() const { return animationDirection; }

    double transitionDuration(platform::TransitionContext* context) override;
    void animateTransition(platform::TransitionContext* context) override;

    // The animator for a style and direction; a style that is none behaves as fade.
    static std::shared_ptr<TransitionAnimator> make(std::optional<OvercardTransitionStyle> style,
                                                    AnimationDirection direction);

protected:
    // The class's own animation; H is the height of from's view.
    virtual void animate(platform::TransitionContext* context, double h) = 0;
    // The completion every animation ends with.
    void complete(platform::TransitionContext* context, bool finished) const;

    QPointer<platform::ViewController> toController;
    QPointer<platform::ViewController> fromController;
    double durationIn;
    double durationOut;
    AnimationDirection animationDirection;
};

class BounceUpTransition : public TransitionAnimator {
public:
    explicit BounceUpTransition(AnimationDirection direction);

protected:
    void animate(platform::TransitionContext* context, double h) override;
};

class BounceDownTransition : public TransitionAnimator {
public:
    explicit BounceDownTransition(AnimationDirection direction);

protected:
    void animate(platform::TransitionContext* context, double h) override;
};

class ZoomTransition : public TransitionAnimator {
public:
    explicit ZoomTransition(AnimationDirection direction);

protected:
    void animate(platform::TransitionContext* context, double h) override;
};

class FadeTransition : public TransitionAnimator {
public:
    explicit FadeTransition(AnimationDirection direction);

protected:
    void animate(platform::TransitionContext* context, double h) override;
};

class DismissInteractiveTransition : public TransitionAnimator {
public:
    DismissInteractiveTransition();

protected:
    void animate(platform::TransitionContext* context, double h) override;
};

}  // namespace ui::dialogs
