#include "tests/ui/support/LabelFit.h"

#include "ui/dialogs/OvercardButton.h"
#include "ui/platform/Alert.h"
#include "ui/platform/Layer.h"
#include "ui/screens/shared/KvButton.h"
#include "ui/screens/shared/OSLabel.h"
#include "ui/screens/shared/ScreenControls.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>

#include <cmath>

namespace ui::test {

double pixelsOf(const QFont& font)
{
    if (font.pixelSize() > 0) {
        return font.pixelSize();
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
    return font.pointSizeF() * dpi / 72.0;
}

namespace {

// Where one line of text lands in room with the given alignment: as wide as its advance, as
// high as its ink (the line's box may stand over a tight label without cutting a glyph).
QRect placeLine(const QRect& room, const QFont& font, const QString& text, Qt::Alignment alignment)
{
    const QFontMetrics metrics(font);
    const int w = metrics.horizontalAdvance(text);
    const int h = metrics.height();
    const QRect ink = metrics.tightBoundingRect(text);
    int x = room.left();
    if (alignment & Qt::AlignHCenter) {
        x = room.left() + (room.width() - w) / 2;
    } else if (alignment & Qt::AlignRight) {
        x = room.right() + 1 - w;
    }
    int y = room.top() + (room.height() - h) / 2;
    if (alignment & Qt::AlignTop) {
        y = room.top();
    } else if (alignment & Qt::AlignBottom) {
        y = room.bottom() + 1 - h;
    }
    const int baseline = y + metrics.ascent();
    return {x, baseline + ink.top(), w, ink.height()};
}

// How many lines text breaks into at width.
int lineCount(const QFont& font, const QString& text, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

// The lines a text wraps to at the room's width; wider than the room when a word alone is.
QRect placeWrapped(const QRect& room, const QFont& font, const QString& text, Qt::Alignment alignment, bool rich)
{
    QSize size;
    if (rich) {
        QTextDocument document;
        document.setDefaultFont(font);
        document.setDocumentMargin(0);
        document.setHtml(text);
        document.setTextWidth(room.width());
        size = QSize(static_cast<int>(std::ceil(document.idealWidth())),
                     static_cast<int>(std::ceil(document.size().height())));
    } else {
        const QFontMetrics metrics(font);
        const QRect bounds = metrics.boundingRect(QRect(0, 0, room.width(), 100000),
                                                  static_cast<int>(alignment) | Qt::TextWordWrap, text);
        if (lineCount(font, text, room.width()) <= 1) {
            // One line: measured by its ink, as an unwrapped one.
            return placeLine(room, font, text, alignment);
        }
        // Lines of box height, but the last line's box may stand over as one line's may.
        const int slack = std::max(0, metrics.height() - metrics.tightBoundingRect(text).height());
        size = QSize(bounds.width(), std::max(1, bounds.height() - slack));
    }
    int x = room.left();
    if (alignment & Qt::AlignHCenter) {
        x = room.left() + (room.width() - size.width()) / 2;
    } else if (alignment & Qt::AlignRight) {
        x = room.right() + 1 - size.width();
    }
    int y = room.top() + (room.height() - size.height()) / 2;
    if (alignment & Qt::AlignTop) {
        y = room.top();
    } else if (alignment & Qt::AlignBottom) {
        y = room.bottom() + 1 - size.height();
    }
    return {QPoint(x, y), size};
}

// A title keeps this many pixels clear of its button's frame on either side.
constexpr int minimumTitlePadding = 6;

// The frame's border of a bordered button plus the room a title keeps from it.
int frameInset(const QWidget* button)
{
    const platform::Layer* layer = platform::Layer::find(button);
    const int border = layer != nullptr ? static_cast<int>(std::ceil(layer->borderWidth())) : 0;
    return border + minimumTitlePadding;
}

bool shown(const QWidget* widget, const QWidget* root)
{
    if (widget->width() <= 0 || widget->height() <= 0) {
        return false;
    }
    return widget == root || widget->isVisibleTo(root);
}

// What one widget draws as text, in its own coordinates; false when it draws none we measure.
bool measure(QWidget* widget, TextPlace& place, QRect& room, QRect& drawn)
{
    using screens::FitLabel;
    using screens::KvButton;
    using screens::OSLabel;
    using screens::ScreenButton;
    QFont font;
    if (auto* button = qobject_cast<ScreenButton*>(widget)) {
        place.text = button->text();
        font = button->fittedFont();
        const int inset = frameInset(button);
        room = button->rect().adjusted(inset, 0, -inset, 0);
        drawn = placeLine(room, font, place.text, Qt::AlignCenter);
    } else if (auto* label = qobject_cast<FitLabel*>(widget)) {
        place.text = label->text();
        font = label->fittedFont();
        room = label->contentsRect();
        drawn = placeLine(room, font, place.text, label->alignment());
    } else if (auto* label = qobject_cast<OSLabel*>(widget)) {
        place.text = label->text();
        font = label->fittedFont();
        room = screens::insetRect(QRectF(label->rect()), label->edgeInsets()).toRect();
        place.wraps = label->wordWrap();
        drawn = place.wraps ? placeWrapped(room, font, place.text, label->alignment(), false)
                            : placeLine(room, font, place.text, label->alignment());
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (label->text().isEmpty()) {
            return false;
        }
        place.text = label->text();
        font = label->font();
        const int margin = label->margin();
        room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        place.wraps = label->wordWrap() || rich;
        drawn = place.wraps ? placeWrapped(room, font, place.text, label->alignment(), rich)
                            : placeLine(room, font, place.text, label->alignment());
        if (!place.wraps) {
            // Lines of their own, one below the other.
            const QStringList lines = place.text.split(QLatin1Char('\n'));
            if (lines.size() > 1) {
                const QFontMetrics metrics(font);
                int w = 0;
                for (const QString& line : lines) {
                    w = std::max(w, metrics.horizontalAdvance(line));
                }
                drawn = QRect(drawn.topLeft(), QSize(w, metrics.lineSpacing() * static_cast<int>(lines.size())));
            }
        }
    } else if (auto* button = qobject_cast<KvButton*>(widget)) {
        place.text = button->text();
        font = button->font();
        const int inset = frameInset(button);
        room = button->titleAlignedLeft()
                   ? button->rect().adjusted(static_cast<int>(std::ceil(button->titleLeftInset())), 0, -inset, 0)
                   : button->rect().adjusted(inset, 0, -inset, 0);
        drawn = placeLine(room, font, place.text,
                          button->titleAlignedLeft() ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter);
    } else if (auto* button = qobject_cast<dialogs::OvercardButton*>(widget)) {
        place.text = button->text();
        font = button->font();
        room = button->rect().adjusted(minimumTitlePadding, 0, -minimumTitlePadding, 0);
        drawn = placeLine(room, font, place.text, Qt::AlignCenter);
    } else if (auto* button = qobject_cast<QToolButton*>(widget)) {
        place.text = button->text();
        font = button->font();
        room = button->rect().adjusted(2, 2, -2, -2);
        const bool under = button->toolButtonStyle() == Qt::ToolButtonTextUnderIcon && !button->icon().isNull();
        if (under) {
            room.setTop(room.top() + button->iconSize().height() + 2);
        }
        drawn = placeLine(room, font, place.text, Qt::AlignCenter);
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        place.text = button->text();
        font = button->font();
        room = button->rect().adjusted(4, 0, -4, 0);
        drawn = placeLine(room, font, place.text, Qt::AlignCenter);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        place.text = combo->currentText();
        font = combo->font();
        // The arrow takes the right end.
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        drawn = placeLine(room, font, place.text, Qt::AlignLeft | Qt::AlignVCenter);
    } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
        if (!field->text().isEmpty() || field->placeholderText().isEmpty() || field->echoMode() != QLineEdit::Normal) {
            return false;
        }
        place.text = field->placeholderText();
        font = field->font();
        const QMargins margins = field->textMargins();
        room = field->rect().adjusted(4 + margins.left(), 0, -4 - margins.right(), 0);
        drawn = placeLine(room, font, place.text, field->alignment());
    } else {
        return false;
    }
    if (place.text.isEmpty()) {
        return false;
    }
    place.pixels = pixelsOf(font);
    place.font = font;
    return true;
}

// The scroll area whose viewport widget is, or none.
const QAbstractScrollArea* areaOfViewport(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    const auto* area = parent != nullptr ? qobject_cast<const QAbstractScrollArea*>(parent) : nullptr;
    return area != nullptr && area->viewport() == widget ? area : nullptr;
}

// Whether a scroll bar lets a person reach what lies beyond the viewport that way.
bool canScroll(const QScrollBar* bar, Qt::ScrollBarPolicy policy)
{
    return policy != Qt::ScrollBarAlwaysOff && bar != nullptr && bar->maximum() > bar->minimum();
}

QString nameOf(const QWidget* widget)
{
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : widget->objectName();
}

// The widget that cuts rect (in root's coordinates) drawn by widget, or none. Every parent clips;
// a scroll area's viewport clips only in a direction it cannot scroll: what lies beyond it that
// way can never be brought into view, whereas in a direction that scrolls it is only scrolled
// away.
const QWidget* cutBy(const QWidget* widget, const QRect& rect, const QWidget* root)
{
    for (const QWidget* ancestor = widget; ancestor != nullptr && ancestor != root; ancestor = ancestor->parentWidget()) {
        const QWidget* parent = ancestor->parentWidget();
        if (parent == nullptr) {
            break;
        }
        const QRect bounds(parent->mapTo(root, QPoint(0, 0)), parent->size());
        if (const QAbstractScrollArea* area = areaOfViewport(parent)) {
            const bool sideways = canScroll(area->horizontalScrollBar(), area->horizontalScrollBarPolicy());
            const bool upDown = canScroll(area->verticalScrollBar(), area->verticalScrollBarPolicy());
            const bool outSideways = rect.left() < bounds.left() || rect.right() > bounds.right();
            const bool outUpDown = rect.top() < bounds.top() || rect.bottom() > bounds.bottom();
            if ((outSideways && !sideways) || (outUpDown && !upDown)) {
                return parent;
            }
            break;
        }
        if (!bounds.contains(rect)) {
            return parent;
        }
    }
    return nullptr;
}

// What a person works: buttons of every kind (a switch too), lists, fields, sliders. Not the
// parts of a scroll bar or of a tab bar's scroller, which their owners place.
bool isControl(const QWidget* widget)
{
    if (qobject_cast<const QScrollBar*>(widget) != nullptr) {
        return false;
    }
    for (const QWidget* p = widget->parentWidget(); p != nullptr; p = p->parentWidget()) {
        if (qobject_cast<const QScrollBar*>(p) != nullptr || qobject_cast<const QTabBar*>(p) != nullptr ||
            qobject_cast<const QComboBox*>(p) != nullptr || qobject_cast<const QAbstractSpinBox*>(p) != nullptr) {
            return false;
        }
    }
    return qobject_cast<const QAbstractButton*>(widget) != nullptr || qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QLineEdit*>(widget) != nullptr || qobject_cast<const QAbstractSlider*>(widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

QString describe(const TextPlace& place)
{
    const QString name = place.widget->objectName().isEmpty() ? QString::fromLatin1(place.widget->metaObject()->className())
                                                               : place.widget->objectName();
    return QStringLiteral("%1 \"%2\"").arg(name, place.text);
}

}  // namespace

QList<TextPlace> textPlaces(QWidget* root)
{
    QList<TextPlace> places;
    QList<QWidget*> widgets{root};
    widgets += root->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (!shown(widget, root)) {
            continue;
        }
        TextPlace place;
        place.widget = widget;
        QRect room;
        QRect drawn;
        if (!measure(widget, place, room, drawn)) {
            continue;
        }
        const QPoint offset = widget->mapTo(root, QPoint(0, 0));
        place.room = room.translated(offset);
        place.drawn = drawn.translated(offset);
        places.append(place);
    }
    return places;
}

QStringList labelFitProblems(QWidget* root, double minimumPixels)
{
    constexpr int inkRounding = 1;
    QStringList problems;
    const QList<TextPlace> places = textPlaces(root);
    for (const TextPlace& place : places) {
        const QString what = describe(place);
        if (place.pixels < minimumPixels - 1e-6) {
            problems << QStringLiteral("%1 is drawn at %2 px").arg(what).arg(place.pixels, 0, 'f', 1);
        }
        if (place.drawn.width() > place.room.width()) {
            problems << QStringLiteral("%1 needs %2 px of width, has %3").arg(what).arg(place.drawn.width()).arg(place.room.width());
        }
        // The ink's box is rounded outwards to whole pixels: one row over the room is no cut.
        if (place.drawn.height() > place.room.height() + inkRounding) {
            problems << QStringLiteral("%1 needs %2 px of height, has %3").arg(what).arg(place.drawn.height()).arg(place.room.height());
        }
        // Inside every widget that clips it.
        const QRect text = place.drawn.intersected(place.room.adjusted(0, -inkRounding, 0, inkRounding));
        if (const QWidget* cutter = cutBy(place.widget, text, root)) {
            problems << QStringLiteral("%1 is cut by %2").arg(what, nameOf(cutter));
        }
    }
    // Every control whole, text or not (a switch has none), and clear of the other controls.
    QList<QPair<QWidget*, QRect>> controls;
    QList<QWidget*> widgets{root};
    widgets += root->findChildren<QWidget*>();
    for (QWidget* widget : std::as_const(widgets)) {
        if (!shown(widget, root) || !isControl(widget)) {
            continue;
        }
        const QRect frame(widget->mapTo(root, QPoint(0, 0)), widget->size());
        if (const QWidget* cutter = cutBy(widget, frame, root)) {
            problems << QStringLiteral("control %1 at %2,%3 %4x%5 is cut by %6")
                            .arg(nameOf(widget))
                            .arg(frame.x())
                            .arg(frame.y())
                            .arg(frame.width())
                            .arg(frame.height())
                            .arg(nameOf(cutter));
        }
        controls.append({widget, frame});
    }
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const auto& [a, aFrame] = controls[i];
            const auto& [b, bFrame] = controls[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a)) {
                continue;
            }
            const QRect both = aFrame.intersected(bFrame);
            if (both.width() > 1 && both.height() > 1) {
                problems << QStringLiteral("control %1 overlaps control %2").arg(nameOf(a), nameOf(b));
            }
        }
    }
    // The titles of a row of buttons (one parent's buttons beside each other, their centres on one
    // line) at one size; a button of a fixed size shows a symbol and is no part of it.
    QList<const TextPlace*> titles;
    for (const TextPlace& place : places) {
        const auto* button = qobject_cast<const screens::ScreenButton*>(place.widget);
        if (button != nullptr && button->minimumSize() != button->maximumSize()) {
            titles.append(&place);
        }
    }
    QSet<const TextPlace*> reported;
    for (const TextPlace* a : std::as_const(titles)) {
        for (const TextPlace* b : std::as_const(titles)) {
            if (a == b || reported.contains(a) || a->widget->parentWidget() != b->widget->parentWidget()) {
                continue;
            }
            const QRect aFrame(a->widget->mapTo(root, QPoint(0, 0)), a->widget->size());
            const QRect bFrame(b->widget->mapTo(root, QPoint(0, 0)), b->widget->size());
            if (std::abs(aFrame.center().y() - bFrame.center().y()) <= 2 && std::abs(a->pixels - b->pixels) > 0.05) {
                problems << QStringLiteral("%1 is drawn at %2 px in a row with %3 at %4 px")
                                .arg(describe(*a))
                                .arg(a->pixels, 0, 'f', 1)
                                .arg(describe(*b))
                                .arg(b->pixels, 0, 'f', 1);
                reported << a << b;
            }
        }
    }
    // No icon over a text. A busy indicator draws its spokes in the middle half of its box; a
    // label draws its picture at its alignment. A one-line text counts from its first visible
    // character: blanks that make room for an icon leave the text's place where it was.
    for (QWidget* widget : std::as_const(widgets)) {
        if (!shown(widget, root)) {
            continue;
        }
        QRect icon;
        if (qobject_cast<const platform::ActivityIndicator*>(widget) != nullptr) {
            const int side = std::min(widget->width(), widget->height()) / 2;
            icon = QRect(0, 0, side, side);
            icon.moveCenter(widget->rect().center());
        } else if (auto* label = qobject_cast<const QLabel*>(widget); label != nullptr && !label->pixmap().isNull()) {
            const QPixmap picture = label->pixmap();
            const QSize size = (QSizeF(picture.size()) / picture.devicePixelRatio()).toSize();
            icon = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                       label->hasScaledContents() ? label->contentsRect().size() : size,
                                       label->contentsRect());
        } else {
            continue;
        }
        icon.translate(widget->mapTo(root, QPoint(0, 0)));
        for (const TextPlace& place : places) {
            if (place.widget == widget) {
                continue;
            }
            QRect text = place.drawn.intersected(place.room);
            const QFontMetrics metrics(place.font);
            if (text.height() <= metrics.height() + 1) {
                qsizetype lead = 0;
                while (lead < place.text.size() && place.text.at(lead).isSpace()) {
                    ++lead;
                }
                text.setLeft(text.left() + metrics.horizontalAdvance(place.text.left(lead)));
            }
            const QRect both = icon.intersected(text);
            if (both.width() > 1 && both.height() > 1) {
                problems << QStringLiteral("icon %1 lies over %2").arg(nameOf(widget), describe(place));
            }
        }
    }
    // No text over another.
    for (qsizetype i = 0; i < places.size(); ++i) {
        for (qsizetype j = i + 1; j < places.size(); ++j) {
            const TextPlace& a = places[i];
            const TextPlace& b = places[j];
            if (a.widget->isAncestorOf(b.widget) || b.widget->isAncestorOf(a.widget)) {
                continue;
            }
            const QRect both = a.drawn.intersected(a.room).intersected(b.drawn.intersected(b.room));
            if (both.width() > 1 && both.height() > 1) {
                problems << QStringLiteral("%1 overlaps %2").arg(describe(a), describe(b));
            }
        }
    }
    return problems;
}

}  // namespace ui::test
