#pragma once
// Margins inside a rectangle, in points, in the phone's order: top, left, bottom, right.

#include <QRectF>

namespace ui::screens {

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

// rect shrunk by the insets (grown where they are negative).
inline QRectF insetRect(const QRectF& rect, const EdgeInsets& insets)
{
    return rect.adjusted(insets.left, insets.top, -insets.right, -insets.bottom);
}

}  // namespace ui::screens
