#include "ui/screens/shared/StatusLine.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>

namespace ui::screens {

StatusLine::StatusLine(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QString StatusLine::oneLine(const QString& text)
{
    QString line = text;
    for (QChar& c : line) {
        // Line and paragraph separators, tabs, CR, LF, NEL and the rest of C0 and C1.
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph) {
            c = QLatin1Char(' ');
        }
    }
    return line;
}

QStringList StatusLine::shownLines(int width) const
{
    const QString line = oneLine(text());
    const QFontMetrics metrics = fontMetrics();
    if (width <= 0 || metrics.horizontalAdvance(line) <= width) {
        return {line};
    }
    // Wrapped at word boundaries (anywhere inside a word longer than the line), as a wrapping
    // label would; whatever the last allowed line cannot hold is cut with an ellipsis.
    QTextLayout layout(line, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    int start = 0;
    while (lines.size() < maximumLines - 1) {
        QTextLine row = layout.createLine();
        if (!row.isValid()) {
            break;
        }
        row.setLineWidth(width);
        QString shown = line.mid(row.textStart(), row.textLength());
        while (shown.endsWith(QLatin1Char(' '))) {
            shown.chop(1);  // the blank the line broke at
        }
        lines.append(shown);
        start = row.textStart() + row.textLength();
    }
    layout.endLayout();
    const QString rest = line.mid(start);
    if (!rest.isEmpty()) {
        lines.append(metrics.elidedText(rest, Qt::ElideRight, width));
    }
    return lines;
}

QString StatusLine::shownText() const
{
    return shownLines(contentsRect().width()).join(QLatin1Char('\n'));
}

int StatusLine::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int lines = static_cast<int>(shownLines(width - margins.left() - margins.right()).size());
    return std::max(minimumHeight(), lines * fontMetrics().lineSpacing() + margins.top() + margins.bottom() + 6);
}

QSize StatusLine::minimumSizeHint() const
{
    return {0, heightForWidth(width())};
}

QSize StatusLine::sizeHint() const
{
    return {0, heightForWidth(width())};
}

void StatusLine::paintEvent(QPaintEvent*)
{
    // The background is the widget's own (auto-filled); only the text is drawn here.
    QPainter painter(this);
    const QRect area = contentsRect();
    const QStringList lines = shownLines(area.width());
    const int spacing = fontMetrics().lineSpacing();
    const int height = spacing * static_cast<int>(lines.size());
    int y = area.top() + (area.height() - height) / 2;
    for (const QString& line : lines) {
        style()->drawItemText(&painter, QRect(area.left(), y, area.width(), spacing),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, palette(), isEnabled(), line,
                              foregroundRole());
        y += spacing;
    }
}

}  // namespace ui::screens
