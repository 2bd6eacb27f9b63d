/*
 * Lays out and paints the button. paintEvent takes the content rectangle from the bounds and draws
 * the pixmap in the icon rectangle. It then draws the title, elided to fit, in the base title
 * rectangle shifted right. sizeHint sums icon width, title insets and text width, then adds the
 * content insets.
 */
#include "ui/dialogs/LeftAlignedIconButton.h"

#include <QPainter>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace ui::dialogs {

LeftAlignedIconButton::LeftAlignedIconButton(QWidget* parent) : QAbstractButton(parent)
{
    // The icon is drawn at this size whatever the pixmap's own size, since drawPixmap scales the
    // pixmap into the rectangle.
    setIconSize(QSize(24, 24));
}

void LeftAlignedIconButton::setContentEdgeInsets(const QMargins& insets)
{
    contentInsets = insets;
    updateGeometry();
    update();
}

void LeftAlignedIconButton::setTitleEdgeInsets(const QMargins& insets)
{
    titleInsets = insets;
    update();
}

void LeftAlignedIconButton::setImageEdgeInsets(const QMargins& insets)
{
    imageInsets = insets;
    update();
}

void LeftAlignedIconButton::setImage(const QPixmap& image)
{
    picture = image;
    updateGeometry();
    update();
}

QRect LeftAlignedIconButton::contentRectForBounds(const QRect& bounds) const
{
    return bounds.marginsRemoved(contentInsets);
}

QRect LeftAlignedIconButton::imageRectForContentRect(const QRect& content) const
{
    if (picture.isNull()) {
        // Without a pixmap the icon takes no room: a zero-size rectangle at the content's left
        // edge, halfway down.
        return {content.left(), content.center().y(), 0, 0};
    }
    const QSize size = iconSize();
    const QRect room = content.marginsRemoved(imageInsets);
    return {QPoint(room.left(), room.top() + (room.height() - size.height()) / 2), size};
}

QRect LeftAlignedIconButton::baseTitleRectForContentRect(const QRect& content) const
{
    const QFontMetrics metrics(font());
    // Clamped at 0, so a narrow button gives an empty title rectangle, not a negative width.
    const int room = std::max(0, content.width() - imageWidth() - titleInsets.left() - titleInsets.right());
    const int width = std::min(metrics.horizontalAdvance(text()), room);
    const int height = std::min(metrics.height(), content.height());
    const int x = content.left() + imageWidth() + titleInsets.left();
    const int y = content.top() + (content.height() - height) / 2 + titleInsets.top() - titleInsets.bottom();
    return {x, y, width, height};
}

QRect LeftAlignedIconButton::titleRectForContentRect(const QRect& content) const
{
    const QRect base = baseTitleRectForContentRect(content);
    // Example: content 200 wide, icon 24, title 80, left content inset 10 and left title inset 6
    // leave 80, so the title moves 40 right; any room of 1 or less still moves it by lround(0.5) =
    // 1.
    const int room =
        content.width() - imageWidth() - base.width() - contentInsets.left() - titleInsets.left();
    const auto shift = static_cast<int>(std::lround(std::max(room, 1) * 0.5));
    return base.translated(shift, 0);
}

QSize LeftAlignedIconButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int width = imageWidth() + titleInsets.left() + titleInsets.right() + metrics.horizontalAdvance(text());
    const int height = std::max(picture.isNull() ? 0 : iconSize().height(), metrics.height());
    return QSize(width, height).grownBy(contentInsets);
}

void LeftAlignedIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect content = contentRectForBounds(rect());
    if (!picture.isNull()) {
        painter.drawPixmap(imageRectForContentRect(content), picture);
    }
    const QRect title = titleRectForContentRect(content);
    // Highlight colour while pressed, ButtonText otherwise.
    painter.setPen(palette().color(isDown() ? QPalette::Highlight : QPalette::ButtonText));
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font()).elidedText(text(), Qt::ElideRight, title.width()));
}

}  // namespace ui::dialogs
