#include "ui/platform/InputGuard.h"

#include "ui/platform/Clock.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <QWindow>

#include <algorithm>

namespace ui::platform {

namespace {
// A key as the keyboard knows it: its scan code where the platform gives one (the same for the
// press and the release whatever the modifiers did to the key's meaning), else its key.
quint64 keyIdentity(const QKeyEvent* event)
{
    if (event->nativeScanCode() != 0) {
        return (quint64{1} << 32) | event->nativeScanCode();
    }
    return static_cast<quint32>(event->key());
}
}  // namespace

InputGuard& InputGuard::shared()
{
    // It goes with the application object; one made again after that would watch nothing.
    static QPointer<InputGuard> guard;
    if (guard.isNull()) {
        guard = new InputGuard;
    }
    return *guard;
}

InputGuard::InputGuard() : QObject(QCoreApplication::instance())
{
    // Made with the presenter, before any screen: the keys held when a guard leaves are known.
    QCoreApplication::instance()->installEventFilter(this);
}

void InputGuard::hold()
{
    holding = true;
    const double interval = QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
    until = std::max(until, clockNow() + interval);
    buttonsSwallowed |= QGuiApplication::mouseButtons();
    keysSwallowed.unite(keysDown);
}

void InputGuard::release()
{
    holding = false;
    until = 0;
    buttonsSwallowed = Qt::NoButton;
    touchSwallowed = false;
    keysSwallowed.clear();
    lastRelease.reset();
}

bool InputGuard::withinWindow() const
{
    return clockNow() < until;
}

bool InputGuard::isHolding() const
{
    return holding && (withinWindow() || buttonsSwallowed != Qt::NoButton || touchSwallowed || !keysSwallowed.isEmpty());
}

void InputGuard::endWhenDone()
{
    if (holding && !isHolding()) {
        holding = false;
        until = 0;
    }
}

bool InputGuard::eventFilter(QObject* watched, QEvent* event)
{
    // Input reaches a window first and is then handed to its widgets: taken here, it reaches none
    // of them (nor the filters that watch widgets).
    if (!watched->isWindowType()) {
        return false;
    }
    if (!swallows(event)) {
        return false;
    }
    ++swallowed;
    event->accept();
    return true;
}

bool InputGuard::swallows(QEvent* event)
{
    const QEvent::Type type = event->type();
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        const quint64 id = keyIdentity(key);
        const bool press = type == QEvent::KeyPress;
        const bool seenDown = keysDown.contains(id);
        if (!key->isAutoRepeat()) {
            if (press) {
                keysDown.insert(id);
            } else {
                keysDown.remove(id);
            }
        }
        // The platform marks a repeat by a release and a press at the same moment; when it
        // could not see the press yet, both come unmarked: the press is still a repeat of the
        // key swallowed, even when the guard ended with that release.
        if (press && key->timestamp() != 0 && lastRelease && lastRelease->first == id &&
            lastRelease->second == key->timestamp()) {
            keysSwallowed.insert(id);
            holding = true;
        }
        lastRelease.reset();
        endWhenDone();
        if (!holding) {
            return false;
        }
        if (keysSwallowed.contains(id)) {
            if (!press && !key->isAutoRepeat()) {
                keysSwallowed.remove(id);
                lastRelease = std::make_pair(id, key->timestamp());
                endWhenDone();
            }
            return true;
        }
        // The release of a key pressed elsewhere: the end of the window manager's switch.
        return !press && !seenDown && !key->isAutoRepeat();
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        endWhenDone();
        if (!holding) {
            return false;
        }
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (type == QEvent::MouseMove) {
            return buttonsSwallowed != Qt::NoButton;
        }
        if (type == QEvent::MouseButtonRelease) {
            if (!(buttonsSwallowed & mouse->button())) {
                return false;
            }
            buttonsSwallowed &= ~mouse->button();
            endWhenDone();
            return true;
        }
        if (withinWindow() || buttonsSwallowed != Qt::NoButton) {
            buttonsSwallowed |= mouse->button();
            return true;
        }
        return false;
    }
    case QEvent::Wheel:
        endWhenDone();
        return holding && (withinWindow() || buttonsSwallowed != Qt::NoButton);
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        endWhenDone();
        if (!holding) {
            return false;
        }
        if (type == QEvent::TouchBegin && withinWindow()) {
            touchSwallowed = true;
        }
        if (!touchSwallowed) {
            return false;
        }
        if (type == QEvent::TouchEnd || type == QEvent::TouchCancel) {
            touchSwallowed = false;
            endWhenDone();
        }
        return true;
    }
    default:
        return false;
    }
}

}  // namespace ui::platform
