#pragma once
// Fonts sized in points as the phone counts them: one point is one logical pixel, which Qt's
// 96-dpi point size writes as 0.75 pt.

#include <QFont>
#include <QString>

namespace ui::platform {

// Qt point size of a font of the given phone points.
inline double qtPointSize(double points)
{
    return 0.75 * points;
}

// The smallest size a text of the application is drawn at: titles that shrink to fit stop here,
// and sizes chosen smaller are raised to it.
inline constexpr double smallestTextPoints = 11.0;

// The system font at that size (bold when asked).
QFont systemFont(double points, bool bold = false);
// A named family at that size. "Courier New" and its PostScript name "CourierNewPS-BoldMT" (bold)
// are mapped by fontconfig to a metric-compatible face.
QFont namedFont(const QString& name, double points);
// The phone-point size of a font (the inverse of qtPointSize).
double pointsOf(const QFont& font);

}  // namespace ui::platform
