#include "ui/screens/shared/OSLabel.h"

#include "ui/platform/Font.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace ui::screens {

OSLabel::OSLabel(const QRectF& frame, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    // Off unless asked for: then the text is drawn at its size on as many lines as it needs.
    setWordWrap(false);
    setGeometry(frame.toRect());
    platform::Layer::of(this);
    setEdgeInsets(EdgeInsets{0, 30, 0, 5});
}

void OSLabel::setEdgeInsets(const EdgeInsets& value)
{
    insets = value;
    // The contents margins make the size hint and the contents rectangle follow the insets.
    setContentsMargins(static_cast<int>(std::lround(value.left)), static_cast<int>(std::lround(value.top)),
                       static_cast<int>(std::lround(value.right)), static_cast<int>(std::lround(value.bottom)));
    update();
}

void OSLabel::setTextColor(const QColor& color)
{
    textTint = color;
    update();
}

void OSLabel::setShadowColor(const QColor& color)
{
    shadowTint = color;
    update();
}

void OSLabel::setShadowOffset(QPointF offset)
{
    shadowShift = offset;
    update();
}

void OSLabel::setAdjustsFontSizeToFitWidth(bool value)
{
    shrinks = value;
    update();
}

void OSLabel::setMinimumFontSize(double points)
{
    minimumPoints = points;
    update();
}

QFont OSLabel::fittedFont() const
{
    QFont f = font();
    const double room = insetRect(QRectF(rect()), insets).width();
    const double points = platform::pointsOf(f);
    if (!shrinks || minimumPoints <= 0 || points <= minimumPoints || room <= 0) {
        return f;
    }
    const auto widthAt = [&](double size) {
        QFont sized = f;
        sized.setPointSizeF(platform::qtPointSize(size));
        return QFontMetricsF(sized).horizontalAdvance(text());
    };
    const double full = widthAt(points);
    if (full <= room) {
        return f;
    }
    // Widths grow nearly in proportion to the size; hinting makes them step, so walk down from
    // the proportional guess until the text fits or the minimum is reached.
    double size = std::max(minimumPoints, std::floor(points * room / full * 2) / 2);
    while (size > minimumPoints && widthAt(size) > room) {
        size = std::max(minimumPoints, size - 0.5);
    }
    f.setPointSizeF(platform::qtPointSize(size));
    return f;
}

void OSLabel::drawTextInRect(QPainter& painter, const QRectF& area)
{
    const QFont f = wordWrap() ? font() : fittedFont();
    painter.setFont(f);
    // A wrapping label breaks its text into lines; one that does not cuts it with an ellipsis.
    const QString shown = wordWrap() ? text() : QFontMetricsF(f).elidedText(text(), Qt::ElideRight, area.width());
    const int flags = static_cast<int>(alignment()) | (wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine);
    if (shadowTint.isValid() && shadowTint.alpha() > 0) {
        painter.setPen(shadowTint);
        painter.drawText(area.translated(shadowShift), flags, shown);
    }
    painter.setPen(textTint);
    painter.drawText(area, flags, shown);
}

void OSLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    platform::Layer::of(this)->paintBackground(painter);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawTextInRect(painter, insetRect(QRectF(rect()), insets));
}

}  // namespace ui::screens
