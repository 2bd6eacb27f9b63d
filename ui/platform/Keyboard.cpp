/*
 * Tracks whether the on-screen keyboard is shown and its last frame, and turns input method
 * changes into keyboard notices on the default NotificationCenter. The shared instance changes its
 * state only by observing those notices, so notices sent through postShow and postHide update it
 * the same way, whoever calls them.
 */
#include "ui/platform/Keyboard.h"

#include "ui/platform/NotificationCenter.h"
#include "ui/platform/ProgramEnd.h"

#include <QGuiApplication>
#include <QInputMethod>

namespace ui::platform {

namespace {
Keyboard* sharedKeyboard = nullptr;
}

Keyboard& Keyboard::shared()
{
    return ProgramEnd::untilEnd(sharedKeyboard, [] { return new Keyboard; });
}

Keyboard::Keyboard()
{
    auto& center = NotificationCenter::defaultCenter();
    center.observe(this, &NotificationCenter::keyboardWillShow, [this](const KeyboardFrames& frames) {
        shown = true;
        lastFrame = frames.end;
    });
    center.observe(this, &NotificationCenter::keyboardWillHide, [this](const KeyboardFrames&) { shown = false; });
    if (QInputMethod* im = QGuiApplication::inputMethod()) {
        connect(im, &QInputMethod::visibleChanged, this, &Keyboard::inputMethodChanged);
        connect(im, &QInputMethod::keyboardRectangleChanged, this, &Keyboard::inputMethodChanged);
    }
}

void Keyboard::inputMethodChanged()
{
    QInputMethod* im = QGuiApplication::inputMethod();
    // An empty keyboard rectangle counts as hidden, even when the input method reports itself
    // visible.
    const bool visible = im->isVisible() && !im->keyboardRectangle().isEmpty();
    const QRectF rect = im->keyboardRectangle();
    if (visible) {
        // Begin is the previous frame only when the keyboard is already shown; a first show begins
        // from an empty rectangle.
        postShow(rect, shown ? lastFrame : QRectF());
    } else if (shown) {
        postHide(lastFrame);
    }
}

void Keyboard::postShow(const QRectF& end, const QRectF& begin)
{
    // Creates the shared instance first, so its observers are in place before these notices are
    // posted and its state follows them.
    shared();
    auto& center = NotificationCenter::defaultCenter();
    const KeyboardFrames frames{begin, end};
    center.post(&NotificationCenter::keyboardWillChangeFrame, frames);
    center.post(&NotificationCenter::keyboardWillShow, frames);
}

void Keyboard::postHide(const QRectF& begin)
{
    shared();
    auto& center = NotificationCenter::defaultCenter();
    QRectF end = begin;
    // The end frame slides the keyboard down by its own height: a begin at y 500 with height 300
    // ends at y 800.
    end.moveTop(begin.bottom());
    const KeyboardFrames frames{begin, end};
    center.post(&NotificationCenter::keyboardWillChangeFrame, frames);
    center.post(&NotificationCenter::keyboardWillHide, frames);
    center.post(&NotificationCenter::keyboardDidHide, frames);
}

}  // namespace ui::platform
