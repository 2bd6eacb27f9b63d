/*
 * Implements a counted input stop with one application-wide event filter. beginIgnoring creates
 * the filter on first use and installs it when the count rises from zero, endIgnoring lowers the
 * count, and isIgnoring reads it. While the count is above zero, the filter drops pointer events
 * that begin on widgets inside the platform Screen window. It remembers each dropped button so
 * that button's later moves and release are swallowed too.
 */
#include "ui/screens/sheet/InteractionEvents.h"

#include "ui/platform/ProgramEnd.h"
#include "ui/platform/Screen.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace ui::screens {

namespace {

class InputStopFilter : public QObject {
public:
    InputStopFilter() = default;

    // Nesting count of begins not yet ended. endIgnoring does not uninstall the filter; at zero it
    // passes every event except the tail of a dropped press.
    int stops = 0;
    // Mouse buttons whose press was dropped: their moves and releases are dropped too, even when
    // the stop has ended meanwhile, so no widget and no recogniser sees half a click.
    Qt::MouseButtons droppedPresses;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // Checked before the stop count, so a press dropped during a stop still has its release
        // swallowed after endIgnoring. A release clears only its own bit: with Left and Right
        // dropped, a Left release leaves Right pending.
        if (droppedPresses != Qt::NoButton) {
            if (type == QEvent::MouseButtonRelease) {
                const auto* mouse = static_cast<const QMouseEvent*>(event);
                if (droppedPresses & mouse->button()) {
                    droppedPresses &= ~mouse->button();
                    return true;
                }
            } else if (type == QEvent::MouseMove) {
                const auto* mouse = static_cast<const QMouseEvent*>(event);
                if (mouse->buttons() & droppedPresses) {
                    return true;
                }
            }
        }
        if (stops == 0) {
            return false;
        }
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A press on another top-level window passes and is not recorded as dropped.
            if (!onScreen(watched)) {
                return false;
            }
            droppedPresses |= static_cast<const QMouseEvent*>(event)->button();
            return true;
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::ContextMenu:
        case QEvent::TabletPress:
            return onScreen(watched);
        default:
            return false;
        }
    }

private:
    static bool onScreen(QObject* watched)
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        platform::Screen* screen = platform::Screen::existing();
        return widget != nullptr && screen != nullptr && widget->window() == screen;
    }
};

InputStopFilter* filter(bool make)
{
    static QPointer<InputStopFilter> instance;
    if (make && QCoreApplication::instance() != nullptr) {
        // Made only while a QCoreApplication exists; otherwise instance stays null and
        // beginIgnoring returns without counting.
        platform::ProgramEnd::untilEnd(instance, [] { return new InputStopFilter; });
    }
    return instance.data();
}

}  // namespace

void InteractionEvents::beginIgnoring()
{
    InputStopFilter* f = filter(true);
    if (f == nullptr) {
        return;
    }
    if (f->stops++ == 0) {
        // Installing again moves the filter in front of those installed since.
        QCoreApplication::instance()->installEventFilter(f);
    }
}

void InteractionEvents::endIgnoring()
{
    InputStopFilter* f = filter(false);
    if (f != nullptr && f->stops > 0) {
        --f->stops;
    }
}

bool InteractionEvents::isIgnoring()
{
    const InputStopFilter* f = filter(false);
    return f != nullptr && f->stops > 0;
}

}  // namespace ui::screens
