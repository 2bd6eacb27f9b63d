#pragma once
// The two styles the screens are checked in: Fusion's own light palette and a dark one as a
// desktop's dark theme gives it (the palette the dark screenshots use too), and the WCAG 2.x
// contrast ratio of two colours.

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRect>

namespace ui::test {

QPalette lightPalette();
QPalette darkPalette();
// Makes one of them the application's palette.
void useStyle(bool dark);

// The relative luminance of an sRGB colour (WCAG 2.x).
double relativeLuminance(const QColor& colour);
// (L1 + 0.05) / (L2 + 0.05) of the lighter and the darker colour; a translucent foreground is
// first laid over the background.
double contrastRatio(const QColor& foreground, const QColor& background);

// The most frequent colour among the pixels of image inside outer but outside inner (taken as
// opaque): the background a picture of a control stands on.
QColor mostFrequent(const QImage& image, const QRect& outer, const QRect& inner = QRect());

}  // namespace ui::test
