#pragma once
// The action sheet's own views: the animation timing its views share, the content box that holds
// the sections' scroll view, and the popover's arrow.

#include "ui/platform/Animation.h"
#include "ui/platform/View.h"

#include <QPainterPath>

#include <functional>

namespace ui::screens {

// How the sheet's views animate: a quick ease-out, the cubic Bezier (0.215, 0.61) (0.355, 1.0),
// unless the process-wide suppression flag is set (while the sheet follows a resize of its view
// or moves its popover), when the platform's own curve is kept. Main thread only.
class KvActionSheetLayer {
public:
    static bool animationsSuppressed();
    static void setAnimationsSuppressed(bool suppressed);
    // The curve for an animation of the sheet's views begun now.
    static platform::Curve animationCurve();
    // An animation block of the sheet's views with animationCurve().
    static void animate(double duration, const std::function<void()>& changes,
                        std::function<void(bool)> completion = {});
};

// The sheet's content box; its frame places the sections on screen.
class KvActionSheetView : public platform::View {
    Q_OBJECT
public:
    explicit KvActionSheetView(QWidget* parent = nullptr);
};

// The popover's arrow: a white triangle with a soft shadow, pointing away from the sheet.
class KvActionSheetTriangle : public platform::View {
    Q_OBJECT
public:
    explicit KvActionSheetTriangle(QWidget* parent = nullptr);

    // Takes the frame and draws the triangle for the direction (0 left, 1 right, 2 up, 3 down;
    // none for any other value).
    void setFrame(const QRectF& frame, unsigned direction);

    unsigned arrowDirection() const { return direction; }
    // The triangle in the view's coordinates (empty for no direction).
    QPainterPath triangle() const { return path; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPainterPath path;
    unsigned direction = 0;
};

}  // namespace ui::screens
