#pragma once
// A one-line label that draws its text inside edge insets (its contents margins), over its layer's
// background, corners and border, with an optional text shadow. Like a phone's label it can shrink
// its font to fit the width, down to a minimum size, and cuts off the tail of what still does not
// fit.

#include "ui/platform/Layer.h"
#include "ui/screens/shared/EdgeInsets.h"

#include <QLabel>

namespace ui::screens {

class OSLabel : public QLabel {
    Q_OBJECT
public:
    // Insets (0, 30, 0, 5): room for an icon at the left.
    explicit OSLabel(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    EdgeInsets edgeInsets() const { return insets; }
    void setEdgeInsets(const EdgeInsets& value);

    QColor textColor() const { return textTint; }
    void setTextColor(const QColor& color);
    // No shadow while the colour is invalid.
    QColor shadowColor() const { return shadowTint; }
    void setShadowColor(const QColor& color);
    QPointF shadowOffset() const { return shadowShift; }
    void setShadowOffset(QPointF offset);
    // Shrinking to fit the width, in points; 0 keeps the font's size.
    bool adjustsFontSizeToFitWidth() const { return shrinks; }
    void setAdjustsFontSizeToFitWidth(bool value);
    double minimumFontSize() const { return minimumPoints; }
    void setMinimumFontSize(double points);

    // The font the text is drawn with: the label's, shrunk when the text is wider than the room
    // inside the insets and shrinking is on, never below the minimum size.
    QFont fittedFont() const;

    // The size the label wants: its text's plus the insets.
    QSize intrinsicContentSize() const { return sizeHint(); }

    platform::Layer* layer() { return platform::Layer::of(this); }

protected:
    // Draws the text in rect (the label's bounds shrunk by the insets).
    virtual void drawTextInRect(QPainter& painter, const QRectF& rect);
    void paintEvent(QPaintEvent* event) override;

private:
    EdgeInsets insets;
    QColor textTint = Qt::black;
    QColor shadowTint;
    QPointF shadowShift{0, -1};
    bool shrinks = false;
    double minimumPoints = 0;
};

}  // namespace ui::screens
