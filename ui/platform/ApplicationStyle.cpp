/*
 * Fusion, wrapped in a QProxyStyle, with several controls drawn by hand. A focused push button,
 * tool button, combo box or slider is drawn by Fusion without its focus flag, and paintFocusRing
 * then draws a ring over it in the colour of what lies behind. A horizontal slider always goes to
 * drawSlider, which draws a thin, partly filled track and a round thumb. For a scroll bar, Fusion
 * draws only the arrows, and the groove and handle are filled here in colours from thumbColor and
 * grooveColor. Named colours are looked up for the light or dark palette; an invalid one falls
 * back to a palette role.
 */
#include "ui/platform/ApplicationStyle.h"

#include "ui/platform/FocusRing.h"
#include "ui/platform/NamedColors.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFocusRect>
#include <QStyleOptionSlider>
#include <QStyleOptionToolButton>

#include <algorithm>

namespace ui::platform {

// QProxyStyle takes ownership of the Fusion style it is given and forwards every call that is not
// overridden here.
ApplicationStyle::ApplicationStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

QColor ApplicationStyle::grooveColor(const QPalette& palette)
{
    return palette.color(QPalette::Window);
}

// A palette counts as dark when its Window lightness is under 128 (on the 0 to 255 scale); when no
// valid named colour is found, the palette's Mid colour is used instead.
QColor ApplicationStyle::thumbColor(const QPalette& palette)
{
    // The thumb follows the palette that draws the bar, light or dark.
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    const QColor named = NamedColors::namedColor(QStringLiteral("ScrollBarThumb"), dark);
    return named.isValid() ? named : palette.color(QPalette::Mid);
}

namespace {
// What the ring of a control that leaves its face unfilled (a flat button, a tool button, a
// slider) lies on: the surface of the control's parent.
QColor surfaceAround(const QStyleOption* option, const QWidget* widget)
{
    // Without a widget or a parent widget, the option's own Window colour stands in for the
    // surface.
    return widget != nullptr && widget->parentWidget() != nullptr ? surfaceColor(widget->parentWidget())
                                                                 : option->palette.color(QPalette::Window);
}
}  // namespace

void ApplicationStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_PushButton || button == nullptr || (option->state & State_HasFocus) == 0) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // Drawn from a copy with the focus flag cleared, so Fusion adds no focus mark of its own; the
    // original option still carries the flag for showsFocusRing.
    QStyleOptionButton plain = *button;
    plain.state &= ~State_HasFocus;
    QProxyStyle::drawControl(element, &plain, painter, widget);
    if (!showsFocusRing(option, widget)) {
        return;
    }
    const bool flat = (button->features & QStyleOptionButton::Flat) != 0;
    // A flat button has no fill of its own, so the ring gets 0 and the parent's surface colour; a
    // filled button gets 3 and its Button colour.
    paintFocusRing(*painter, QRectF(option->rect), flat ? 0 : 3,
                   flat ? surfaceAround(option, widget) : option->palette.color(QPalette::Button));
}

void ApplicationStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const
{
    if (element != PE_FrameFocusRect) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Asked for wherever a control shows its focus by a frame: a list's current row, a check box.
    if (!keyboardFocusShown(option, widget)) {
        return;
    }
    const auto* focus = qstyleoption_cast<const QStyleOptionFocusRect*>(option);
    // The colour behind the ring is the focus option's backgroundColor when valid, otherwise the
    // widget's surface colour, otherwise the palette's Window colour.
    const QColor behind = focus != nullptr && focus->backgroundColor.isValid()
                              ? focus->backgroundColor
                              : (widget != nullptr ? surfaceColor(widget) : option->palette.color(QPalette::Window));
    paintFocusRing(*painter, QRectF(option->rect), 0, behind);
}

void ApplicationStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
        // Runs after Fusion's own polish, for every QAbstractScrollArea, so each gets
        // showFocusRingOn.
        showFocusRingOn(area);
    }
}

void ApplicationStyle::drawSlider(const QStyleOptionSlider* slider, QPainter* painter, const QWidget* widget) const
{
    const bool dark = slider->palette.color(QPalette::Window).lightness() < 128;
    const auto named = [dark](const char* name, const QColor& fallback) {
        const QColor c = NamedColors::namedColor(QLatin1String(name), dark);
        return c.isValid() ? c : fallback;
    };
    const QRect groove = subControlRect(CC_Slider, slider, SC_SliderGroove, widget);
    const QRect handle = subControlRect(CC_Slider, slider, SC_SliderHandle, widget);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    // The track: 4 px high across the groove, filled from its start to the thumb's centre.
    const double thickness = 4;
    // Inset 2 px at each end. Example: a groove with left 10 and width 200 gives a track from x =
    // 12, 196 px wide, 4 px high around the groove's vertical centre.
    const QRectF track(groove.left() + 2, groove.center().y() + 0.5 - thickness / 2, groove.width() - 4, thickness);
    const double middle = QRectF(handle).center().x();
    // The fill runs from the thumb's centre to the right end when exactly one of upsideDown and
    // right-to-left holds; both or neither mean it runs from the left end.
    const bool reversed = slider->upsideDown != (slider->direction == Qt::RightToLeft);
    QRectF filled = track;
    if (reversed) {
        filled.setLeft(middle);
    } else {
        filled.setRight(middle);
    }
    QColor fill = named("SliderFill", slider->palette.color(QPalette::Highlight));
    QColor rest = named("SliderTrack", slider->palette.color(QPalette::Mid));
    if ((slider->state & State_Enabled) == 0) {
        // A disabled slider keeps its colours at 45% opacity, which also lets the card show
        // through.
        fill.setAlphaF(0.45f);
        rest.setAlphaF(0.45f);
    }
    painter->setBrush(rest);
    painter->drawRoundedRect(track, thickness / 2, thickness / 2);
    painter->setBrush(fill);
    painter->drawRoundedRect(filled, thickness / 2, thickness / 2);
    // The thumb: a circle as high as the handle's room allows, outlined so it shows on a light card.
    const double diameter = std::min(handle.height(), 20) - 1.0;
    QRectF thumb(0, 0, diameter, diameter);
    thumb.moveCenter(QRectF(handle).center());
    painter->setPen(QPen(named("ButtonStandardBorder", slider->palette.color(QPalette::Dark)), 1.0));
    QColor face = named("SliderThumb", Qt::white);
    if ((slider->state & State_Sunken) != 0) {
        // While pressed, the face is darkened by darker(108), its brightness divided by 1.08.
        face = face.darker(108);
    }
    painter->setBrush(face);
    painter->drawEllipse(thumb);
    painter->restore();
}

void ApplicationStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                          QPainter* painter, const QWidget* widget) const
{
    if ((control == CC_ToolButton || control == CC_ComboBox || control == CC_Slider) &&
        (option->state & State_HasFocus) != 0) {
        // Drawn without Fusion's own mark, then the ring over it.
        const auto drawPlain = [&](auto plain) {
            plain.state &= ~State_HasFocus;
            if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(&plain);
                control == CC_Slider && slider != nullptr && slider->orientation == Qt::Horizontal) {
                drawSlider(slider, painter, widget);
            } else {
                QProxyStyle::drawComplexControl(control, &plain, painter, widget);
            }
            if (!showsFocusRing(option, widget)) {
                return;
            }
            // A combo box is filled with its Button colour and gets 3; a tool button or slider
            // gets 0 and the surface around it.
            const QColor behind =
                control == CC_ComboBox ? option->palette.color(QPalette::Button) : surfaceAround(option, widget);
            paintFocusRing(*painter, QRectF(option->rect), control == CC_ComboBox ? 3 : 0, behind);
        };
        // Tried in this order; a focused control whose option matches none of these three types
        // falls through to the code below.
        if (const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
            drawPlain(*tool);
            return;
        }
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
            drawPlain(*combo);
            return;
        }
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            drawPlain(*slider);
            return;
        }
    }
    // An unfocused horizontal slider is drawn by hand too, so focused and unfocused sliders look
    // alike.
    if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
        control == CC_Slider && slider != nullptr && slider->orientation == Qt::Horizontal) {
        drawSlider(slider, painter, widget);
        return;
    }
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || bar == nullptr) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Fusion draws the arrows; the groove is one flat colour and the handle a rounded bar on it.
    QStyleOptionSlider rest = *bar;
    // Slider, groove and page areas are removed from the copy, so Fusion draws only the rest (the
    // arrows) over the groove filled just before it.
    rest.subControls &= ~(SC_ScrollBarSlider | SC_ScrollBarGroove | SC_ScrollBarAddPage | SC_ScrollBarSubPage);
    const QRect groove = subControlRect(CC_ScrollBar, bar, SC_ScrollBarGroove, widget);
    painter->save();
    painter->fillRect(groove, grooveColor(bar->palette));
    painter->restore();
    QProxyStyle::drawComplexControl(control, &rest, painter, widget);
    // No handle when the caller did not ask for one, or when minimum equals maximum and there is
    // nothing to scroll.
    if ((bar->subControls & SC_ScrollBarSlider) == 0 || bar->minimum == bar->maximum) {
        return;
    }
    const QRect handle = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
    const bool horizontal = bar->orientation == Qt::Horizontal;
    // Inset 3 px across the bar and 1 px along it. Example: a 100 by 14 horizontal handle becomes
    // a 98 by 8 bar with radius 4, fully rounded ends.
    const QRectF thumb = QRectF(handle).adjusted(horizontal ? 1 : 3, horizontal ? 3 : 1, horizontal ? -1 : -3,
                                                 horizontal ? -3 : -1);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    QColor colour = thumbColor(bar->palette);
    // The handle takes the Highlight colour only while the mouse presses on the handle itself, not
    // on the arrows or the page area.
    if ((bar->state & State_Sunken) != 0 && (bar->activeSubControls & SC_ScrollBarSlider) != 0) {
        colour = bar->palette.color(QPalette::Highlight);
    }
    painter->setBrush(colour);
    const double radius = (horizontal ? thumb.height() : thumb.width()) / 2;
    painter->drawRoundedRect(thumb, radius, radius);
    painter->restore();
}

}  // namespace ui::platform
