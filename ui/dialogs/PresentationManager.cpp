/*
 * Answers the platform's transition requests for one dialog. It hands out a PresentationController
 * for the dimming and an animator for the stored style in each direction. When a pan has begun, it
 * also hands out the interactive transition that drives the dismissal.
 */
#include "ui/dialogs/PresentationManager.h"

#include "ui/dialogs/PresentationController.h"
#include "ui/dialogs/TransitionAnimator.h"

namespace ui::dialogs {

PresentationManager::PresentationManager(long long transitionStyle, InteractiveTransition* interactor)
    : style(transitionStyle), interaction(interactor)
{
}

platform::PresentationController* PresentationManager::presentationController(platform::ViewController* presented,
                                                                              platform::ViewController* presenting,
                                                                              platform::ViewController* source)
{
    // The dimming is sized against source when one is given, else against presenting.
    return new PresentationController(presented, source != nullptr ? source : presenting);
}

std::shared_ptr<platform::AnimatedTransitioning> PresentationManager::animatorForPresented(platform::ViewController*,
                                                                                           platform::ViewController*,
                                                                                           platform::ViewController*)
{
    // A style outside 0 to 3 reaches make as nullopt.
    return TransitionAnimator::make(overcardTransitionStyle(style), AnimationDirection::In);
}

std::shared_ptr<platform::AnimatedTransitioning> PresentationManager::animatorForDismissed(platform::ViewController*)
{
    // A gesture dismissal that has started or is set to finish uses DismissInteractiveTransition
    // instead of the style's animator.
    if (interaction && (interaction->hasStarted || interaction->shouldFinish)) {
        return std::make_shared<DismissInteractiveTransition>();
    }
    return TransitionAnimator::make(overcardTransitionStyle(style), AnimationDirection::Out);
}

platform::InteractiveTransitioning* PresentationManager::interactionControllerForDismissal(
    platform::AnimatedTransitioning*)
{
    // Only a started pan hands out the interaction controller; otherwise the dismissal runs
    // uninterrupted.
    return interaction && interaction->hasStarted ? interaction.data() : nullptr;
}

}  // namespace ui::dialogs
