/*
 * A QLabel whose lines come from balancedLines instead of Qt's own word wrap. linesAt works out
 * the lines for a given width. heightForWidth, minimumSizeHint and paintEvent all use it, so the
 * height a layout grants and the lines drawn come from the same breaking, as long as the width
 * they are given matches.
 */
#include "ui/platform/BalancedLabel.h"

#include "ui/platform/LineBreaks.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace ui::platform {

BalancedLabel::BalancedLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    QSizePolicy policy = sizePolicy();
    // Set so that layouts ask heightForWidth for the height at the width they give.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QStringList BalancedLabel::linesAt(int width) const
{
    return balancedLines(text(), font(), width);
}

int BalancedLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    // The same width paintEvent breaks at: contents margins and margin() on both sides. Example:
    // width 200, no contents margins, margin 4 gives 192; three lines at spacing 18 give 54 + 8 =
    // 62.
    const int inner = width - m.left() - m.right() - 2 * margin();
    const qsizetype count = linesAt(inner).size();
    return static_cast<int>(count) * fontMetrics().lineSpacing() + m.top() + m.bottom() + 2 * margin();
}

QSize BalancedLabel::minimumSizeHint() const
{
    // As narrow as a wrapped label may be; as high as the lines are at that width.
    const QSize hint = QLabel::minimumSizeHint();
    // QLabel's width for a wrapped label; the height is recomputed with balanced lines at that
    // width.
    return {hint.width(), heightForWidth(hint.width())};
}

void BalancedLabel::paintEvent(QPaintEvent*)
{
    // Paints every line itself and draws nothing through QLabel, so QLabel's own wrapping never
    // shows.
    QPainter p(this);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QStringList shown = linesAt(room.width());
    const QFontMetrics metrics = fontMetrics();
    const int height = static_cast<int>(shown.size()) * metrics.lineSpacing();
    int top = room.top();
    if (alignment() & Qt::AlignVCenter) {
        top += (room.height() - height) / 2;
    } else if (alignment() & Qt::AlignBottom) {
        top += room.height() - height;
    }
    p.setFont(font());
    // A disabled label uses the Disabled colour group of its foreground role.
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const int horizontal = static_cast<int>(alignment() & Qt::AlignHorizontal_Mask);
    for (const QString& line : shown) {
        // Each line gets its own one-line-high rect, keeping the label's horizontal alignment and
        // centred vertically in its row.
        p.drawText(QRect(room.left(), top, room.width(), metrics.lineSpacing()),
                   horizontal | Qt::AlignVCenter | Qt::TextSingleLine, line);
        top += metrics.lineSpacing();
    }
}

}  // namespace ui::platform
