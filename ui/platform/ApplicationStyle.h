#pragma once
// The application's widget style: Fusion, with scroll bars whose handle stands out from its
// groove. Fusion draws the handle barely lighter than the groove (about 1.1:1 in either
// palette), so a long handle, the usual case for a list a little taller than the window, reads
// as the groove and the short rest of the groove below it as the handle: the bar looks inverted.
// Here the handle is a rounded bar in the named colour "ScrollBarThumb", at least 3:1 against the
// groove, as a phone's scroll indicator is.
//
// A horizontal slider is a phone's: a thin track, filled up to the thumb, and a round white thumb
// with an outline. Fusion's thumb stands at 1.4:1 to 2.3:1 against its track; here the thumb is
// at least 3:1 against both parts of the track, and the track against the card it lies on
// (named colours "SliderTrack", "SliderFill", "SliderThumb", "ButtonStandardBorder").

#include <QProxyStyle>

class QStyleOptionSlider;

namespace ui::platform {

class ApplicationStyle : public QProxyStyle {
public:
    ApplicationStyle();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;

    // The colour the handle is drawn in, and the groove's behind it, for a palette.
    static QColor thumbColor(const QPalette& palette);
    static QColor grooveColor(const QPalette& palette);

private:
    void drawSlider(const QStyleOptionSlider* slider, QPainter* painter, const QWidget* widget) const;
};

}  // namespace ui::platform
