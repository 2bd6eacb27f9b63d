/*
 * Builds the light and dark palettes the screen tests switch between, and measures colours:
 * relative luminance, the contrast ratio of two colours, and the dominant colour around a control
 * in a screenshot. darkPalette starts from lightPalette, so any role it leaves alone keeps
 * Fusion's value; contrastRatio builds on relativeLuminance.
 */
#include "tests/ui/support/Palettes.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <cmath>
#include <map>
#include <memory>

namespace ui::test {

QPalette lightPalette()
{
    // The style is owned only for this call; the palette is returned by value, so it outlives the
    // deleted style.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion->standardPalette();
}

QPalette darkPalette()
{
    QPalette p = lightPalette();
    p.setColor(QPalette::Window, QColor(28, 28, 30));
    p.setColor(QPalette::WindowText, QColor(235, 235, 240));
    p.setColor(QPalette::Base, QColor(18, 18, 20));
    p.setColor(QPalette::AlternateBase, QColor(38, 38, 40));
    p.setColor(QPalette::Text, QColor(235, 235, 240));
    p.setColor(QPalette::Button, QColor(44, 44, 46));
    p.setColor(QPalette::ButtonText, QColor(235, 235, 240));
    p.setColor(QPalette::Highlight, QColor(10, 132, 255));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(140, 140, 150));
    // A dark theme's own link colours (a light blue); the light palette's dark blue would not
    // read on it.
    p.setColor(QPalette::Link, QColor(138, 180, 248));
    p.setColor(QPalette::LinkVisited, QColor(197, 138, 249));
    p.setColor(QPalette::Light, QColor(72, 72, 76));
    p.setColor(QPalette::Midlight, QColor(56, 56, 60));
    p.setColor(QPalette::Mid, QColor(99, 99, 102));
    p.setColor(QPalette::Dark, QColor(16, 16, 18));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    p.setColor(QPalette::ToolTipBase, QColor(44, 44, 46));
    p.setColor(QPalette::ToolTipText, QColor(235, 235, 240));
    p.setColor(QPalette::BrightText, Qt::white);
    // Set after the all-group colours above, so these greys override only the Disabled group of
    // the three text roles.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, QColor(120, 120, 126));
    }
    return p;
}

void useStyle(bool dark)
{
    QApplication::setPalette(dark ? darkPalette() : lightPalette());
}

double relativeLuminance(const QColor& colour)
{
    // Undoes the sRGB curve per channel: 0.5 becomes about 0.214, while values up to 0.04045 scale
    // linearly.
    const auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

double contrastRatio(const QColor& foreground, const QColor& background)
{
    const QColor back = background.toRgb();
    QColor front = foreground.toRgb();
    const double a = front.alphaF();
    // The background's own alpha is ignored; black at alpha 0.5 over white becomes grey 0.5 per
    // channel before luminance is taken.
    if (a < 1.0) {
        front = QColor::fromRgbF(static_cast<float>(front.redF() * a + back.redF() * (1 - a)),
                                 static_cast<float>(front.greenF() * a + back.greenF() * (1 - a)),
                                 static_cast<float>(front.blueF() * a + back.blueF() * (1 - a)));
    }
    double l1 = relativeLuminance(front);
    double l2 = relativeLuminance(back);
    if (l1 < l2) {
        std::swap(l1, l2);
    }
    // The order of the arguments does not matter: black on white gives (1 + 0.05) / (0 + 0.05) =
    // 21, and equal colours give 1.
    return (l1 + 0.05) / (l2 + 0.05);
}

QColor mostFrequent(const QImage& image, const QRect& outer, const QRect& inner)
{
    std::map<QRgb, int> counts;
    const QRect r = outer.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (!inner.contains(x, y)) {
                // Alpha is forced to opaque, so pixels that differ only in alpha count as one
                // colour; a null inner rect contains no point, so every pixel of outer is counted.
                ++counts[image.pixel(x, y) | 0xFF000000u];
            }
        }
    }
    QRgb best = 0;
    int most = -1;
    // The map iterates in ascending QRgb order and only a strictly higher count replaces best, so
    // on a tie the lowest QRgb wins; with no pixels counted, best stays 0.
    for (const auto& [rgb, n] : counts) {
        if (n > most) {
            best = rgb;
            most = n;
        }
    }
    return QColor::fromRgb(best);
}

}  // namespace ui::test
