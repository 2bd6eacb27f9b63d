#pragma once
// The pan-driven dismissal of a dialog: the pan's downward movement, as a fraction of the dialog's
// height, scrubs the dismissal; released beyond 30 % it finishes, else it slides back.

#include "ui/platform/Gestures.h"
#include "ui/platform/ViewController.h"

#include <QPointer>

namespace ui::dialogs {

class InteractiveTransition : public platform::PercentDrivenInteractiveTransition {
    Q_OBJECT
public:
    using PercentDrivenInteractiveTransition::PercentDrivenInteractiveTransition;

    bool hasStarted = false;
    bool shouldFinish = false;
    QPointer<platform::ViewController> viewController;

    void handlePan(platform::PanGestureRecognizer* recognizer);
};

}  // namespace ui::dialogs
