#include "ui/screens/shared/StatusLine.h"

#include "ui/platform/Column.h"
#include "ui/platform/NamedColors.h"

#include <QEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>

namespace ui::screens {

StatusLine::StatusLine(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A margin, not blanks in the text: a wrapped second line starts where the first does.
    setContentsMargins(sideMargin, 0, sideMargin, 0);
    setAutoFillBackground(true);
    applyTone();
}

void StatusLine::setTone(Tone tone)
{
    currentTone = tone;
    applyTone();
}

void StatusLine::applyTone()
{
    const bool warning = currentTone == Tone::Warning;
    QPalette p = palette();
    p.setColor(QPalette::Window, platform::namedColor(warning ? QStringLiteral("StatusWarningBackground")
                                                              : QStringLiteral("StatusBackground")));
    p.setColor(QPalette::WindowText, platform::namedColor(QStringLiteral("StatusText")));
    setPalette(p);
}

void StatusLine::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::StyleChange) {
        applyTone();
    }
}

void StatusLine::setTrailingAccessory(QWidget* widget)
{
    if (accessory) {
        accessory->removeEventFilter(this);
    }
    accessory = widget;
    if (widget != nullptr) {
        widget->setParent(this);
        widget->installEventFilter(this);
    }
    placeAccessory();
}

bool StatusLine::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == accessory && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        placeAccessory();
    }
    return QLabel::eventFilter(watched, event);
}

void StatusLine::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    placeAccessory();
}

int StatusLine::accessoryRoom() const
{
    return accessory && !accessory->isHidden() ? accessorySide() + 4 + sideMargin / 2 : sideMargin;
}

int StatusLine::accessorySide() const
{
    return std::max(0, singleLineHeight() - 4);
}

void StatusLine::placeAccessory()
{
    // The bar spans the window; its text and its accessory keep to the window's column.
    const int inset = platform::columnInset(width());
    if (accessory) {
        const int side = accessorySide();
        accessory->setGeometry(width() - inset - side - 4, (height() - side) / 2, side, side);
    }
    const QMargins m = contentsMargins();
    const int left = sideMargin + inset;
    const int right = accessoryRoom() + inset;
    if (m.left() != left || m.right() != right) {
        setContentsMargins(left, m.top(), right, m.bottom());
        updateGeometry();
        update();
    }
}

namespace {

// One piece of a time format: a field ("HH", "AP", "t") or literal text as shown.
struct FormatPiece {
    bool field = false;
    QString text;
};

bool isFieldLetter(QChar c)
{
    return QStringLiteral("hHmszaApPt").contains(c);
}

QList<FormatPiece> splitFormat(const QString& format)
{
    QList<FormatPiece> pieces;
    const auto addLiteral = [&pieces](const QString& text) {
        if (!pieces.isEmpty() && !pieces.last().field) {
            pieces.last().text += text;
        } else {
            pieces.append({false, text});
        }
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            // A quoted literal; two quotes stand for one.
            QString literal;
            qsizetype j = i + 1;
            for (; j < format.size(); ++j) {
                if (format.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < format.size() && format.at(j + 1) == QLatin1Char('\'')) {
                        literal += QLatin1Char('\'');
                        ++j;
                        continue;
                    }
                    break;
                }
                literal += format.at(j);
            }
            addLiteral(j == i + 1 && j < format.size() ? QStringLiteral("'") : literal);
            i = j + 1;
            continue;
        }
        if (isFieldLetter(c)) {
            qsizetype j = i + 1;
            const bool meridiem = c.toLower() == QLatin1Char('a') && j < format.size() &&
                                  format.at(j).toLower() == QLatin1Char('p');
            if (meridiem) {
                ++j;
            } else {
                while (j < format.size() && format.at(j) == c) {
                    ++j;
                }
            }
            pieces.append({true, format.mid(i, j - i)});
            i = j;
            continue;
        }
        addLiteral(QString(c));
        ++i;
    }
    return pieces;
}

// Brackets with nothing but blanks between them, as a removed field leaves them.
QString withoutEmptyBrackets(QString text)
{
    static const QRegularExpression empty(QStringLiteral("[(\\[\uFF08]\\s*[)\\]\uFF09]"));
    text.remove(empty);
    return text;
}

bool hasLetterOrNumber(const QString& text)
{
    for (const QChar c : text) {
        if (c.isLetterOrNumber()) {
            return true;
        }
    }
    return false;
}

}  // namespace

QString StatusLine::withoutTimeZone(const QString& format)
{
    QList<FormatPiece> pieces;
    for (const FormatPiece& piece : splitFormat(format)) {
        if (piece.field && piece.text.startsWith(QLatin1Char('t'))) {
            // The zone goes; the literals around it join.
            if (!pieces.isEmpty() && !pieces.last().field) {
                pieces.last().text += QChar(0);
            } else {
                pieces.append({false, QString(QChar(0))});
            }
            continue;
        }
        if (!piece.field && !pieces.isEmpty() && !pieces.last().field) {
            pieces.last().text += piece.text;
        } else {
            pieces.append(piece);
        }
    }
    QString result;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const FormatPiece& piece = pieces[i];
        if (piece.field) {
            result += piece.text;
            continue;
        }
        QString text = piece.text;
        const bool zoneHere = text.contains(QChar(0));
        if (zoneHere) {
            // Where the zone stood: empty brackets go, blanks shrink to one.
            text.remove(QChar(0));
            text = withoutEmptyBrackets(text);
            text.replace(QRegularExpression(QStringLiteral("\\s{2,}")), QStringLiteral(" "));
        }
        const bool first = i == 0;
        const bool last = i == pieces.size() - 1;
        if (zoneHere && (first || last)) {
            // Nothing is written before the first field or after the last but words (the "秒" of
            // "ss秒"): blanks and punctuation at the ends were the zone's.
            if (!hasLetterOrNumber(text)) {
                continue;
            }
            if (first) {
                while (!text.isEmpty() && text.front().isSpace()) {
                    text.remove(0, 1);
                }
            }
            if (last) {
                while (!text.isEmpty() && text.back().isSpace()) {
                    text.chop(1);
                }
            }
        }
        if (!text.isEmpty()) {
            result += QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        }
    }
    return result;
}

QString StatusLine::timeText(const QTime& time, const QLocale& locale)
{
    return locale.toString(time, withoutTimeZone(locale.timeFormat(QLocale::LongFormat)));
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

int StatusLine::singleLineHeight() const
{
    const QMargins margins = contentsMargins();
    return std::max(minimumHeight(), fontMetrics().lineSpacing() + margins.top() + margins.bottom() + 6);
}

int StatusLine::heightForWidth(int width) const
{
    // The margins the bar will have at that width.
    const int text = width - 2 * platform::columnInset(width) - sideMargin - accessoryRoom();
    const int lines = static_cast<int>(shownLines(text).size());
    // Each line beyond the first adds its spacing: the first and the last keep the bar's margins.
    return singleLineHeight() + std::max(0, lines - 1) * fontMetrics().lineSpacing();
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
