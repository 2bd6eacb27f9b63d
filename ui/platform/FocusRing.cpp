#include "ui/platform/FocusRing.h"

#include "ui/platform/Layer.h"
#include "ui/platform/NamedColors.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleOption>
#include <QVariant>

#include <cmath>

namespace ui::platform {

namespace {

double luminance(const QColor& colour)
{
    const auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Paints the ring over a scroll area: a sibling laid just above the area (a child would lie
// beneath the scroll bars, which the area raises whenever it lays them out), which takes no
// input and follows the area's place, size and visibility.
class FocusRingOverlay : public QWidget {
public:
    // Inside the area until the area has a parent of its own: never a window.
    explicit FocusRingOverlay(QAbstractScrollArea* area)
        : QWidget(area->parentWidget() != nullptr ? area->parentWidget() : area), area(area)
    {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        area->installEventFilter(this);
        area->setProperty(overlayProperty, QVariant::fromValue<QObject*>(this));
        connect(area, &QObject::destroyed, this, &QObject::deleteLater);
        follow();
    }

    static constexpr const char* overlayProperty = "focusRingOverlay";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == area.data()) {
            switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::FocusIn:
            case QEvent::FocusOut:
            case QEvent::ParentChange:
            case QEvent::ZOrderChange:
                follow();
                break;
            default:
                break;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        const QAbstractScrollArea* scrolled = scrollArea();
        if (scrolled == nullptr || !scrolled->hasFocus()) {
            return;
        }
        if (!keyboardFocusShown(scrolled)) {
            return;
        }
        QPainter p(this);
        const QWidget* viewport = scrolled->viewport();
        const QColor behind = viewport->palette().color(viewport->backgroundRole());
        paintFocusRing(p, QRectF(rect()), 0, behind);
        // The content scrolls under the ring: a line of the area's own colour inside it keeps the
        // ring apart from a text of about the ring's darkness that runs beneath.
        const QRectF inside = QRectF(rect()).adjusted(focusRingWidth, focusRingWidth, -focusRingWidth, -focusRingWidth);
        QPainterPath band;
        band.addRect(inside);
        QPainterPath hole;
        hole.addRect(inside.adjusted(1, 1, -1, -1));
        p.fillPath(band.subtracted(hole), behind);
    }

private:
    // The area, while it is one: none once its destruction has begun (it still sends events
    // then, as a plain widget).
    QAbstractScrollArea* scrollArea() const { return qobject_cast<QAbstractScrollArea*>(area.data()); }

    void follow()
    {
        if (scrollArea() == nullptr) {
            return;
        }
        QWidget* parent = area->parentWidget();
        if (parent == nullptr || area->isWindow()) {
            hide();
            return;
        }
        if (parentWidget() != parent) {
            setParent(parent);
        }
        setGeometry(area->geometry());
        // Directly above the area among its siblings: above its scroll bars, beneath whatever
        // lies over the area.
        const QObjectList& siblings = parent->children();
        const qsizetype at = siblings.indexOf(area);
        QWidget* above = nullptr;
        for (qsizetype i = at + 1; at >= 0 && i < siblings.size(); ++i) {
            auto* w = qobject_cast<QWidget*>(siblings[i]);
            if (w != nullptr && w != this && !w->isWindow()) {
                above = w;
                break;
            }
        }
        if (above != nullptr) {
            stackUnder(above);
        } else {
            raise();
        }
        setVisible(area->isVisible() && area->hasFocus());
        update();
    }

    QPointer<QWidget> area;
};

}  // namespace

bool keyboardFocusShown(const QWidget* widget)
{
    const QWidget* window = widget != nullptr ? widget->window() : nullptr;
    return window != nullptr && window->testAttribute(Qt::WA_KeyboardFocusChange);
}

bool showsFocusRing(const QWidget* widget)
{
    return widget != nullptr && widget->hasFocus() && keyboardFocusShown(widget);
}

bool keyboardFocusShown(const QStyleOption* option, const QWidget* widget)
{
    // The option carries the window's flag as it was when it was filled in (a list's rows fill
    // in options of their own, without it); the window itself says it where it is known.
    if (widget != nullptr) {
        return keyboardFocusShown(widget);
    }
    return option != nullptr && (option->state & QStyle::State_KeyboardFocusChange) != 0;
}

bool showsFocusRing(const QStyleOption* option, const QWidget* widget)
{
    return option != nullptr && (option->state & QStyle::State_HasFocus) != 0 && keyboardFocusShown(option, widget);
}

void noteKeyboardFocus(QWidget* widget)
{
    QWidget* window = widget != nullptr ? widget->window() : nullptr;
    if (window == nullptr || window->testAttribute(Qt::WA_KeyboardFocusChange)) {
        return;
    }
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    // Qt sets the flag only as the focus moves: a control that keeps the focus is drawn again
    // with its ring, and so is the ring over a scroll area.
    if (QWidget* focused = window->focusWidget()) {
        focused->update();
        if (auto* overlay = qobject_cast<QWidget*>(focused->property(FocusRingOverlay::overlayProperty).value<QObject*>())) {
            overlay->update();
        }
    }
}

QColor surfaceColor(const QWidget* widget)
{
    for (const QWidget* w = widget; w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (const Layer* layer = Layer::find(w);
            layer != nullptr && layer->backgroundColor().isValid() && layer->backgroundColor().alpha() == 255) {
            return layer->backgroundColor();
        }
        if (w->autoFillBackground()) {
            return w->palette().color(w->backgroundRole());
        }
    }
    return widget != nullptr ? widget->palette().color(QPalette::Window) : QColor();
}

QColor focusRingColor(const QColor& behind)
{
    const QColor light = NamedColors::namedColor(QStringLiteral("FocusRing"), false);
    const QColor dark = NamedColors::namedColor(QStringLiteral("FocusRing"), true);
    const QColor below = behind.isValid() ? behind : QColor(Qt::white);
    const bool darkSurface = luminance(below) < 0.18;
    const QColor preferred = darkSurface ? dark : light;
    if (preferred.isValid() && contrast(preferred, below) >= focusRingContrast) {
        return preferred;
    }
    // A mid-tone behind the ring (a blue fill): black or white, whichever stands out more.
    return contrast(QColor(Qt::black), below) >= contrast(QColor(Qt::white), below) ? QColor(Qt::black)
                                                                                     : QColor(Qt::white);
}

void paintFocusRing(QPainter& painter, const QRectF& rect, double radius, const QColor& behind)
{
    if (rect.width() <= 2 * focusRingWidth || rect.height() <= 2 * focusRingWidth) {
        return;
    }
    // The band between rect and rect shrunk by the width, filled: whole pixels along a rect on
    // pixel edges, whatever a pen's rounding would do.
    QPainterPath outer;
    QPainterPath inner;
    const QRectF hole = rect.adjusted(focusRingWidth, focusRingWidth, -focusRingWidth, -focusRingWidth);
    if (radius > 0) {
        outer.addRoundedRect(rect, radius, radius);
        const double r = std::max(0.0, radius - focusRingWidth);
        inner.addRoundedRect(hole, r, r);
    } else {
        outer.addRect(rect);
        inner.addRect(hole);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, radius > 0);
    painter.fillPath(outer.subtracted(inner), focusRingColor(behind));
    painter.restore();
}

void showFocusRingOn(QAbstractScrollArea* area)
{
    if (area == nullptr || area->property(FocusRingOverlay::overlayProperty).value<QObject*>() != nullptr) {
        return;
    }
    new FocusRingOverlay(area);
}

}  // namespace ui::platform
