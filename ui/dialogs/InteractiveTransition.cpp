/*
 * Turns a pan into progress of a dialog's dismissal: the pan's start begins dismissing the
 * controller's dialog, and each move sets progress to the downward drag over the view's height.
 * Release finishes or cancels.
 */
#include "ui/dialogs/InteractiveTransition.h"

#include <algorithm>

namespace ui::dialogs {

void InteractiveTransition::handlePan(platform::PanGestureRecognizer* recognizer)
{
    if (viewController.isNull()) {
        return;
    }
    QWidget* view = viewController->view();
    const double dy = recognizer->translation(view).y();
    const double h = view->height();
    using State = platform::GestureRecognizer::State;
    switch (recognizer->state()) {
    case State::Began:
        hasStarted = true;
        viewController->dismiss(true);
        break;
    case State::Changed: {
        // Upward movement counts as none.
        const float progress = std::clamp(static_cast<float>(dy / h), 0.0f, 1.0f);
        // Example: dy 150 on a view 400 high gives 0.375, which passes 0.3, so release finishes.
        shouldFinish = progress > 0.3f;
        update(progress);
        break;
    }
    case State::Ended:
        hasStarted = false;
        setCompletionSpeed(0.55);
        if (shouldFinish) {
            finish();
        } else {
            cancel();
        }
        break;
    case State::Cancelled:
        hasStarted = false;
        cancel();
        break;
    default:
        break;
    }
}

}  // namespace ui::dialogs
