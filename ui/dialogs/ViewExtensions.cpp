/*
 * Helpers the dialogs use: an opacity fade that starts from what is on screen, a layout pass run
 * inside one animation, and a check for whether a controller is the frontmost one.
 */
#include "ui/dialogs/ViewExtensions.h"

#include "ui/platform/Animation.h"
#include "ui/platform/Layer.h"

#include <QLayout>

namespace ui::dialogs {

void fade(QWidget* view, FadeDirection, float value, double duration)
{
    platform::Layer* layer = platform::Layer::of(view);
    // A basic animation of the opacity, linear, from the value on screen; a new fade takes over.
    platform::animateWithCurve(duration, 0, platform::Curve::linear(), platform::BeginFromCurrentState,
                               [&] { layer->setOpacity(value); });
}

void animateLayout(QWidget* view, double duration)
{
    platform::animate(duration, 0, platform::AnimationOptionNone, [view] {
        // LayoutView subclasses lay themselves out; other widgets activate their QLayout, and a
        // widget with neither is left unchanged.
        if (auto* manual = dynamic_cast<LayoutView*>(view)) {
            manual->layoutSubviews();
        } else if (QLayout* layout = view->layout()) {
            layout->activate();
        }
    });
}

bool isShownOnTop(const platform::ViewController* controller)
{
    if (controller == nullptr || !controller->isViewLoaded() || !controller->isViewInWindow()) {
        return false;
    }
    // Inside a navigation stack only the visible controller counts, whatever it presents; outside
    // one, a controller is on top when it presents nothing.
    if (platform::NavigationController* nav = controller->navigationController()) {
        return nav->visibleViewController() == controller;
    }
    return controller->presentedViewController() == nullptr;
}

}  // namespace ui::dialogs
