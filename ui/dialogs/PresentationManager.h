/*
 * Declares the delegate object OvercardDialog owns for its transitions. It keeps the transition
 * style as a raw number and a guarded pointer to the dialog's InteractiveTransition. It overrides
 * the delegate's four factory methods.
 */
#pragma once
// A dialog's transitioning delegate: its presentation controller, the style's animators, and the
// interactive dismissal once a pan has begun.

#include "ui/dialogs/InteractiveTransition.h"
#include "ui/dialogs/OvercardTransitionStyle.h"
#include "ui/platform/ViewController.h"

#include <QPointer>

namespace ui::dialogs {

class PresentationManager : public platform::TransitioningDelegate {
public:
    PresentationManager(long long transitionStyle, InteractiveTransition* interactor);

    // Stored raw, so a value outside the enum is kept as given and is only resolved when an
    // animator is made.
    long long transitionStyle() const { return style; }
    void setTransitionStyle(long long raw) { style = raw; }
    // Returns null once the interaction object has been deleted.
    InteractiveTransition* interactor() const { return interaction; }

    platform::PresentationController* presentationController(platform::ViewController* presented,
                                                             platform::ViewController* presenting,
                                                             platform::ViewController* source) override;
    std::shared_ptr<platform::AnimatedTransitioning> animatorForPresented(platform::ViewController* presented,
                                                                          platform::ViewController* presenting,
                                                                          platform::ViewController* source) override;
    std::shared_ptr<platform::AnimatedTransitioning> animatorForDismissed(platform::ViewController* dismissed) override;
    platform::InteractiveTransitioning* interactionControllerForDismissal(
        platform::AnimatedTransitioning* animator) override;

private:
    // The raw style, turned into an OvercardTransitionStyle only when an animator is requested.
    long long style;
    // Guarded, so the manager never uses a deleted transition; it does not own it.
    QPointer<InteractiveTransition> interaction;
};

}  // namespace ui::dialogs
