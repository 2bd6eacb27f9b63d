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

// Makes the application's font the one the language's script is drawn in, where that face has
// Latin letters and digits too: Qt draws digits and punctuation that follow a word of Hindi,
// Thai, Chinese, Japanese or Korean in that script's font and the Latin letters after them in
// the default face, so "और 448bit" would mix two faces in one word. With the script's face first
// every character of such a text comes from one face. Other languages keep the default face.
// Call on the GUI thread; widgets made afterwards take the font.
void useFontOfLanguage(const QString& code);

}  // namespace ui::platform
