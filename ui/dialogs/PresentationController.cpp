/*
 * Manages the dimming overlay behind a presented dialog. The overlay is made on first use and
 * parented into the transition's container, beneath the dialog, when presentation begins. It fades
 * in alongside the dialog's animation and out alongside its dismissal. It is resized whenever the
 * container lays out.
 */
#include "ui/dialogs/PresentationController.h"

#include "ui/platform/Animation.h"
#include "ui/platform/Autoresize.h"

namespace ui::dialogs {

PresentationController::PresentationController(platform::ViewController* presented,
                                               platform::ViewController* presenting)
    : platform::PresentationController(presented, presenting)
{
    // Created here so it exists before presentation; it takes the presenting view's size until it
    // moves into the container.
    OvercardOverlayView* o = overlay();
    if (presenting != nullptr) {
        o->setGeometry(presenting->view()->rect());
    }
}

OvercardOverlayView* PresentationController::overlay()
{
    // The QPointer turns null if the overlay was deleted, so a new one is made on next use.
    if (overlayView.isNull()) {
        overlayView = new OvercardOverlayView;
        overlayView->setGeometry(QRect());
    }
    return overlayView.data();
}

void PresentationController::presentationTransitionWillBegin()
{
    OvercardOverlayView* o = overlay();
    QWidget* container = containerView();
    o->setParent(container);
    o->setGeometry(container->rect());
    platform::fillParent(o);
    o->show();
    o->lower();  // beneath the dialog
    // The alongside block runs later, and the guard skips it if the overlay is gone by then;
    // without a coordinator the overlay stays transparent.
    QPointer<OvercardOverlayView> guard = o;
    if (platform::TransitionCoordinator* coordinator = presentedViewController()->transitionCoordinator()) {
        coordinator->animateAlongsideTransition([guard] {
            if (guard) {
                guard->layer()->setOpacity(1.0);
            }
        });
    }
}

void PresentationController::dismissalTransitionWillBegin()
{
    // Reads the field directly, so dismissal never creates a fresh overlay.
    QPointer<OvercardOverlayView> guard = overlayView;
    if (platform::TransitionCoordinator* coordinator = presentedViewController()->transitionCoordinator()) {
        coordinator->animateAlongsideTransition([guard] {
            if (guard) {
                guard->layer()->setOpacity(0.0);
            }
        });
    }
}

void PresentationController::containerViewWillLayoutSubviews()
{
    if (overlayView && containerView() != nullptr) {
        // Keeps the overlay covering the container after the container changes size.
        overlayView->setGeometry(containerView()->rect());
    }
}

}  // namespace ui::dialogs
