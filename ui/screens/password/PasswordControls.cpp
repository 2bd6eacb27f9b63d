#include "ui/screens/password/PasswordControls.h"

#include "ui/platform/FocusRing.h"
#include "ui/platform/Font.h"
#include "ui/platform/NamedColors.h"
#include "ui/platform/NamedImages.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace ui::screens {

// ---- ToggleSwitch -------------------------------------------------------------------------------

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard where it is, as a phone's switch does; Tab still reaches it.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::toggled, this, qOverload<>(&QWidget::update));
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Room around the track for the focus ring and a gap of the screen's colour: the ring
    // never lies on the track's own blue.
    const double margin = platform::focusRingWidth + 1.5;
    const QRectF track = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    const double radius = track.height() / 2;
    // The filled-button blue, which carries the white dots and knob in both styles (the tint,
    // lighter in the dark style, does not).
    QColor on = platform::namedColor(QStringLiteral("TintButton"));
    if (!on.isValid()) {
        on = palette().color(QPalette::Highlight);
    }
    // Off, a grey track that holds the white knob at 3:1 and stands at 3:1 on the screen.
    QColor off = platform::namedColor(QStringLiteral("ControlTrack"));
    if (!off.isValid()) {
        off = palette().color(QPalette::Mid);
    }
    QColor fill = isOn() ? on : off;
    if (!isEnabled()) {
        fill.setAlphaF(0.5f);
    }
    p.setPen(QPen(isOn() ? on : off, 1.0));
    p.setBrush(fill);
    p.drawRoundedRect(track, radius, radius);

    // The state's mark on the free side of the track, in a size that fits it whole (drawn into
    // a rectangle, a wider mark loses its outer glyphs at the rectangle's edges).
    const QRectF free = isOn() ? QRectF(track.left() + 3, track.top(), track.width() - track.height() - 2, track.height())
                               : QRectF(track.left() + track.height() - 1, track.top(),
                                        track.width() - track.height() - 2, track.height());
    const QString text = isOn() ? QStringLiteral("\u2022\u2022\u2022") : QStringLiteral("Ab");
    QFont mark = platform::systemFont(isOn() ? 12 : 10, true);
    while (mark.pointSizeF() > 6 && QFontMetricsF(mark).horizontalAdvance(text) > free.width()) {
        mark.setPointSizeF(mark.pointSizeF() - 0.5);
    }
    p.setFont(mark);
    p.setPen(isOn() ? QColor(Qt::white) : palette().color(QPalette::ButtonText));
    p.drawText(free, Qt::AlignCenter, text);

    const double knob = track.height() - 4;
    const double x = isOn() ? track.right() - 2 - knob : track.left() + 2;
    p.setPen(QPen(QColor(0, 0, 0, 40), 1.0));
    p.setBrush(QColor(Qt::white));
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));

    if (platform::showsFocusRing(this)) {
        platform::paintFocusRing(p, QRectF(rect()), radius + margin, platform::surfaceColor(parentWidget()));
    }
}

// ---- NamedImageView -----------------------------------------------------------------------------

NamedImageView::NamedImageView(QWidget* parent) : QLabel(parent)
{
}

void NamedImageView::setImageName(const QString& imageName)
{
    name = imageName;
    image = platform::namedImage(imageName);
    update();
}

void NamedImageView::paintEvent(QPaintEvent*)
{
    if (image.isNull()) {
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(rect()), image);
}

}  // namespace ui::screens
