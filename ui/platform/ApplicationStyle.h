#pragma once
// The application's widget style: Fusion, with scroll bars whose handle stands out from its
// groove. Fusion draws the handle barely lighter than the groove (about 1.1:1 in either
// palette), so a long handle, the usual case for a list a little taller than the window, reads
// as the groove and the short rest of the groove below it as the handle: the bar looks inverted.
// Here the handle is a rounded bar in the named colour "ScrollBarThumb", at least 3:1 against the
// groove, as a phone's scroll indicator is.

#include <QProxyStyle>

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
};

}  // namespace ui::platform
