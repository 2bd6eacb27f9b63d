#include "ui/platform/ApplicationStyle.h"

#include "ui/platform/NamedColors.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionSlider>

namespace ui::platform {

ApplicationStyle::ApplicationStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

QColor ApplicationStyle::grooveColor(const QPalette& palette)
{
    return palette.color(QPalette::Window);
}

QColor ApplicationStyle::thumbColor(const QPalette& palette)
{
    // The thumb follows the palette that draws the bar, light or dark.
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    const QColor named = NamedColors::namedColor(QStringLiteral("ScrollBarThumb"), dark);
    return named.isValid() ? named : palette.color(QPalette::Mid);
}

void ApplicationStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                          QPainter* painter, const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || bar == nullptr) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Fusion draws the arrows; the groove is one flat colour and the handle a rounded bar on it.
    QStyleOptionSlider rest = *bar;
    rest.subControls &= ~(SC_ScrollBarSlider | SC_ScrollBarGroove | SC_ScrollBarAddPage | SC_ScrollBarSubPage);
    const QRect groove = subControlRect(CC_ScrollBar, bar, SC_ScrollBarGroove, widget);
    painter->save();
    painter->fillRect(groove, grooveColor(bar->palette));
    painter->restore();
    QProxyStyle::drawComplexControl(control, &rest, painter, widget);
    if ((bar->subControls & SC_ScrollBarSlider) == 0 || bar->minimum == bar->maximum) {
        return;
    }
    const QRect handle = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const QRectF thumb = QRectF(handle).adjusted(horizontal ? 1 : 3, horizontal ? 3 : 1, horizontal ? -1 : -3,
                                                 horizontal ? -3 : -1);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    QColor colour = thumbColor(bar->palette);
    if ((bar->state & State_Sunken) != 0 && (bar->activeSubControls & SC_ScrollBarSlider) != 0) {
        colour = bar->palette.color(QPalette::Highlight);
    }
    painter->setBrush(colour);
    const double radius = (horizontal ? thumb.height() : thumb.width()) / 2;
    painter->drawRoundedRect(thumb, radius, radius);
    painter->restore();
}

}  // namespace ui::platform
