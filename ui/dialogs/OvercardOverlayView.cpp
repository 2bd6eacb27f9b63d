/*
 * Builds the dimming view shown behind a dialog. The outer view starts fully transparent and holds
 * a black overlay at 0.7 opacity that fills it. The accessors reach only that inner overlay's
 * layer, while the presentation fades the outer view's opacity.
 */
#include "ui/dialogs/OvercardOverlayView.h"

#include "ui/platform/Animation.h"
#include "ui/platform/Autoresize.h"

namespace ui::dialogs {

using platform::Layer;

OvercardOverlayView::OvercardOverlayView(QWidget* parent) : View(parent)
{
    setObjectName(QStringLiteral("overlay"));
    // Set without animation, so the view is transparent from its first frame rather than fading
    // down to it.
    platform::performWithoutAnimation([this] { layer()->setOpacity(0.0); });
    overlayView = new platform::View(this);
    overlayView->setObjectName(QStringLiteral("overlayDimming"));
    overlayView->layer()->setBackgroundColor(Qt::black);
    platform::performWithoutAnimation([this] { overlayView->layer()->setOpacity(0.7); });
    platform::fillParent(overlayView);
    // Without a parent there is nothing to fill yet; the presentation controller parents and sizes
    // it later.
    if (parent != nullptr) {
        platform::fillParent(this);
    }
}

QColor OvercardOverlayView::color() const
{
    return overlayView->layer()->backgroundColor();
}

void OvercardOverlayView::setColor(const QColor& color)
{
    overlayView->layer()->setBackgroundColor(color);
}

double OvercardOverlayView::opacity() const
{
    return overlayView->layer()->opacity();
}

void OvercardOverlayView::setOpacity(double value)
{
    overlayView->layer()->setOpacity(value);
}

}  // namespace ui::dialogs
