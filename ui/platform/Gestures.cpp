/*
 * Turns left-button mouse input into tap and pan gestures. Each recogniser filters the whole
 * application and keeps only the events aimed at its view or a descendant. It skips the repeats of
 * one event as the event travels to parent widgets, and hands the rest to the subclass's press,
 * move and release. Those methods say whether a recognised gesture swallows the event, and they
 * call setState. setState runs the action and then puts a finished gesture back to Possible.
 */
#include "ui/platform/Gestures.h"

#include <QApplication>
#include <QMouseEvent>

namespace ui::platform {

namespace {
// Movement below this many points is still a tap; a pan begins beyond it.
constexpr double slop = 8.0;
}

GestureRecognizer::GestureRecognizer(QWidget* view) : QObject(view), target(view)
{
    // Filtering the whole application, not only the view, is what lets presses on subviews reach
    // the recogniser.
    QCoreApplication::instance()->installEventFilter(this);
}

GestureRecognizer::~GestureRecognizer() = default;

QPointF GestureRecognizer::location(QWidget* widget) const
{
    QWidget* w = widget != nullptr ? widget : target.data();
    // With no widget given and the view gone, the global position comes back unmapped.
    return w != nullptr ? QPointF(w->mapFromGlobal(lastGlobal.toPoint())) : lastGlobal;
}

void GestureRecognizer::setState(State state)
{
    currentState = state;
    // Possible and Failed never reach the action.
    if (action && state != State::Possible && state != State::Failed) {
        action(this);
    }
    // The action has already seen the final state; the reset readies the recogniser for the next
    // press.
    if (state == State::Ended || state == State::Cancelled || state == State::Failed) {
        currentState = State::Possible;
    }
}

bool GestureRecognizer::eventFilter(QObject* watched, QEvent* event)
{
    if (!enabled || target.isNull() || !target->isVisible()) {
        return false;
    }
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || !(widget == target || target->isAncestorOf(widget))) {
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    // A mouse event travels up from the child under the pointer to its parents; the recogniser
    // hears it once.
    if (event == lastEvent && mouse->timestamp() == lastStamp && type == lastType) {
        return false;
    }
    lastEvent = event;
    lastStamp = mouse->timestamp();
    lastType = type;
    lastGlobal = mouse->globalPosition();
    bool consume = false;
    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) {
            tracking = true;
            consume = press(lastGlobal);
        }
        break;
    case QEvent::MouseMove:
        // A move counts only after a left press this recogniser heard, and only while the left
        // button is still held.
        if (tracking && (mouse->buttons() & Qt::LeftButton)) {
            consume = move(lastGlobal);
        }
        break;
    case QEvent::MouseButtonRelease:
        if (tracking && mouse->button() == Qt::LeftButton) {
            tracking = false;
            consume = release(lastGlobal);
        }
        break;
    default:
        break;
    }
    // The event is swallowed only when the subclass claims it and cancelsTouchesInView allows it.
    return consume && cancelsTouchesInView;
}

// ---- tap ---------------------------------------------------------------------------------------

bool TapGestureRecognizer::press(QPointF global)
{
    start = global;
    return false;
}

bool TapGestureRecognizer::move(QPointF)
{
    return false;
}

bool TapGestureRecognizer::release(QPointF global)
{
    const QPointF d = global - start;
    // A release more than 8 points from the press is not a tap. For example, 6 across and 6 down
    // lies about 8.49 away.
    if (std::hypot(d.x(), d.y()) > slop) {
        return false;
    }
    if (shouldBegin && !shouldBegin(this)) {
        return false;
    }
    setState(State::Ended);
    return false;  // a tap lets the click through to the view beneath
}

// ---- pan ---------------------------------------------------------------------------------------

bool PanGestureRecognizer::press(QPointF global)
{
    start = global;
    offset = QPointF();
    return false;
}

bool PanGestureRecognizer::move(QPointF global)
{
    const QPointF d = global - start;
    if (currentState == State::Possible) {
        // Exactly 8 points of movement already begins the pan.
        if (std::hypot(d.x(), d.y()) < slop) {
            return false;
        }
        if (shouldBegin && !shouldBegin(this)) {
            // Once refused, the rest of this drag and its release pass through untouched.
            tracking = false;
            return false;
        }
        setState(State::Began);
        return true;
    }
    setState(State::Changed);
    return true;
}

bool PanGestureRecognizer::release(QPointF)
{
    if (currentState == State::Began || currentState == State::Changed) {
        setState(State::Ended);
        return true;
    }
    return false;
}

QPointF PanGestureRecognizer::translation(QWidget*) const
{
    // For example, start (100,100), last (130,90) and offset zero give (30,-10). The widget
    // argument is ignored.
    return lastGlobal - start + offset;
}

void PanGestureRecognizer::setTranslation(QPointF value)
{
    // Picks the offset so that translation() equals value now, and later moves add to it. For
    // example, setting zero at (30,-10) gives an offset of (-30,10).
    offset = value - (lastGlobal - start);
}

void PanGestureRecognizer::cancel()
{
    tracking = false;
    if (currentState == State::Began || currentState == State::Changed) {
        setState(State::Cancelled);
    }
}

}  // namespace ui::platform
