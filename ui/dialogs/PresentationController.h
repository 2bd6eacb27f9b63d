#pragma once
// The presentation of a dialog: the screen behind it darkens to black at 70 % while it comes in,
// and clears while it leaves.

#include "ui/dialogs/OvercardOverlayView.h"
#include "ui/platform/ViewController.h"

#include <QPointer>

namespace ui::dialogs {

class PresentationController : public platform::PresentationController {
    Q_OBJECT
public:
    PresentationController(platform::ViewController* presented, platform::ViewController* presenting);

    OvercardOverlayView* overlay();

    void presentationTransitionWillBegin() override;
    void dismissalTransitionWillBegin() override;
    void containerViewWillLayoutSubviews() override;

private:
    QPointer<OvercardOverlayView> overlayView;
};

}  // namespace ui::dialogs
