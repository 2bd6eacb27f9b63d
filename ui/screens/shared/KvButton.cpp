/*
 * Paints an action-sheet button itself: the background image of the current pressed state
 * stretched over the whole rectangle, the title elided in the middle, then the layer's border on
 * top and, when the focus ring shows, a ring just inside that border. The setters store the value
 * and schedule a repaint. setIconImage builds the icon label on its first call and only swaps its
 * pixmap afterwards.
 */
#include "ui/screens/shared/KvButton.h"

#include "ui/platform/FocusRing.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ui::screens {

KvButton::KvButton(QWidget* parent) : QAbstractButton(parent)
{
    // Tab reaches it and Return or Space presses it; a click leaves the keyboard where it is.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    platform::Layer::of(this);
}

void KvButton::setBackgroundImage(const QImage& image, bool highlighted)
{
    (highlighted ? pressedImage : normalImage) = image;
    update();
}

void KvButton::setTitleColor(const QColor& color)
{
    titleTint = color;
    update();
}

void KvButton::setTitleAlignedLeft(bool left, double inset)
{
    leftAligned = left;
    leftInset = inset;
    update();
}

void KvButton::setIconImage(const QImage& image)
{
    // The label is built once; later calls only replace its pixmap.
    if (icon == nullptr) {
        icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("iconView"));
        // Clicks pass through the icon to the button beneath it.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The image fills its 28 x 28 box, whatever its own size.
        icon->setScaledContents(true);
        icon->setGeometry(6, 6, 28, 28);
        icon->show();
    }
    icon->setPixmap(QPixmap::fromImage(image));
}

QSize KvButton::sizeHint() const
{
    // The inset is rounded up so the hint never falls short of the drawn title; 16 leaves room
    // around it and 40 is the fixed height. Example: a title 100 wide with inset 34.2 gives 100 +
    // 35 + 16 = 151.
    const int inset = leftAligned ? static_cast<int>(std::ceil(leftInset)) : 0;
    return {fontMetrics().horizontalAdvance(text()) + inset + 16, 40};
}

void KvButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QImage& background = isDown() ? pressedImage : normalImage;
    if (!background.isNull()) {
        // With smooth scaling off, a stretched background is drawn by nearest-pixel sampling.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRectF(rect()), background);
    }
    painter.setFont(font());
    painter.setPen(titleTint);
    if (leftAligned) {
        const QRectF area = QRectF(rect()).adjusted(leftInset, 0, 0, 0);
        // Text wider than the area loses its middle to an ellipsis, keeping its start and end.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, static_cast<int>(area.width()));
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    } else {
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, width());
        painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, shown);
    }
    // The border lies over the content, as a layer's does.
    platform::Layer* layer = platform::Layer::of(this);
    layer->paintBackground(painter);
    if (platform::showsFocusRing(this)) {
        // Just inside the border, on the button's own colour.
        const double border = layer->borderWidth();
        // The ring is drawn against the normal background's top-left pixel, or against the
        // palette's button colour when no image is set.
        const QColor behind = normalImage.isNull() ? palette().color(QPalette::Button) : normalImage.pixelColor(0, 0);
        // The radius shrinks by the border width to follow the inner curve, and never goes below
        // 0.
        platform::paintFocusRing(painter, QRectF(rect()).adjusted(border, border, -border, -border),
                                 std::max(0.0, layer->cornerRadius() - border), behind);
    }
}

}  // namespace ui::screens
