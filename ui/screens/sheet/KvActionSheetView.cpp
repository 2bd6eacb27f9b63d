/*
 * Holds the sheet's animation switch in one file-level flag and draws the popover's arrow.
 * KvActionSheetLayer's static calls read and write that flag, and animate() picks its curve from
 * the flag's value at the moment of the call. KvActionSheetTriangle::setFrame stores the
 * direction, builds the triangle path in the view's own coordinates, gives it to the layer as the
 * shadow path and asks for a repaint; paintEvent then fills that path.
 */
#include "ui/screens/sheet/KvActionSheetView.h"

#include "ui/platform/NamedColors.h"

#include <QPainter>

namespace ui::screens {

namespace {
// Shared by every sheet in the process, with no synchronisation.
bool suppressed = false;
}

bool KvActionSheetLayer::animationsSuppressed()
{
    return suppressed;
}

void KvActionSheetLayer::setAnimationsSuppressed(bool value)
{
    suppressed = value;
}

platform::Curve KvActionSheetLayer::animationCurve()
{
    return suppressed ? platform::Curve::easeInOut() : platform::Curve::bezier(0.215, 0.61, 0.355, 1.0);
}

void KvActionSheetLayer::animate(double duration, const std::function<void()>& changes,
                                 std::function<void(bool)> completion)
{
    // No delay and no options; the completion is moved straight through to the platform call.
    platform::animateWithCurve(duration, 0, animationCurve(), platform::AnimationOptionNone, changes,
                               std::move(completion));
}

KvActionSheetView::KvActionSheetView(QWidget* parent) : View(parent) {}

KvActionSheetTriangle::KvActionSheetTriangle(QWidget* parent) : View(parent) {}

void KvActionSheetTriangle::setFrame(const QRectF& frame, unsigned arrowDirection)
{
    direction = arrowDirection;
    layer()->setFrame(frame.toRect());
    const double w = frame.width();
    const double h = frame.height();
    QPolygonF corners;
    switch (arrowDirection) {
    case 0:
        // Direction 0 with a 10 x 20 frame: the tip is at (0, 10) and the base runs along x = 10
        // from (10, 0) to (10, 20).
        corners << QPointF(w, 0) << QPointF(0, h / 2) << QPointF(w, h);
        break;
    case 1:
        corners << QPointF(0, 0) << QPointF(w, h / 2) << QPointF(0, h);
        break;
    case 2:
        corners << QPointF(0, h) << QPointF(w / 2, 0) << QPointF(w, h);
        break;
    case 3:
        corners << QPointF(0, 0) << QPointF(w / 2, h) << QPointF(w, 0);
        break;
    default:
        break;
    }
    // The path is reset on every call, so any direction above 3 leaves it empty, and paintEvent
    // then draws nothing.
    path = QPainterPath();
    if (!corners.isEmpty()) {
        path.addPolygon(corners);
        path.closeSubpath();
    }
    platform::Layer* look = layer();
    look->setShadowPath(path);
    // No mask: a mask of the arrow's layer would keep its shadow off the side where it meets the
    // sheet, but our layer's mask cuts only the view's content, which the triangle fills anyway.
    look->setMaskPath(std::nullopt);
    look->setShadowColor(Qt::black);
    look->setShadowOffset(QPointF(0, 0));
    look->setShadowRadius(4);
    look->setShadowOpacity(0.2);
    update();
}

void KvActionSheetTriangle::paintEvent(QPaintEvent*)
{
    if (path.isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The arrow is filled with the boxed sections' background colour.
    painter.fillPath(path, platform::namedColor(QStringLiteral("DialogBackground")));
}

}  // namespace ui::screens
