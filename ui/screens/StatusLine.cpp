#include "ui/screens/StatusLine.h"

#include <QPainter>
#include <QStyle>

namespace ui::screens {

StatusLine::StatusLine(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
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

QString StatusLine::shownText() const
{
    return fontMetrics().elidedText(oneLine(text()), Qt::ElideRight, contentsRect().width());
}

QSize StatusLine::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

QSize StatusLine::sizeHint() const
{
    return {0, QLabel::sizeHint().height()};
}

void StatusLine::paintEvent(QPaintEvent*)
{
    // The background is the widget's own (auto-filled); only the text is drawn here.
    QPainter painter(this);
    const QRect area = contentsRect();
    style()->drawItemText(&painter, area, int(alignment()) | Qt::TextSingleLine, palette(), isEnabled(), shownText(),
                          foregroundRole());
}

}  // namespace ui::screens
