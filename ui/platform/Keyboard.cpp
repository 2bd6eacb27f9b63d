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
    if (sharedKeyboard == nullptr) {
        sharedKeyboard = new Keyboard;
        ProgramEnd::atEnd([] {
            delete sharedKeyboard;
            sharedKeyboard = nullptr;
        });
    }
    return *sharedKeyboard;
}

Keyboard::Keyboard()
{
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(this, notifications::keyboardWillShow, [this](const Notification& n) {
        shown = true;
        lastFrame = n.userInfo.value(notifications::keyboardFrameEnd).toRectF();
    });
    center.addObserver(this, notifications::keyboardWillHide, [this](const Notification&) { shown = false; });
    if (QInputMethod* im = QGuiApplication::inputMethod()) {
        connect(im, &QInputMethod::visibleChanged, this, &Keyboard::inputMethodChanged);
        connect(im, &QInputMethod::keyboardRectangleChanged, this, &Keyboard::inputMethodChanged);
    }
}

void Keyboard::inputMethodChanged()
{
    QInputMethod* im = QGuiApplication::inputMethod();
    const bool visible = im->isVisible() && !im->keyboardRectangle().isEmpty();
    const QRectF rect = im->keyboardRectangle();
    if (visible) {
        postShow(rect, shown ? lastFrame : QRectF());
    } else if (shown) {
        postHide(lastFrame);
    }
}

void Keyboard::postShow(const QRectF& end, const QRectF& begin)
{
    shared();
    auto& center = NotificationCenter::defaultCenter();
    const QVariantMap info{{notifications::keyboardFrameBegin, begin}, {notifications::keyboardFrameEnd, end}};
    center.post(notifications::keyboardWillChangeFrame, nullptr, info);
    center.post(notifications::keyboardWillShow, nullptr, info);
}

void Keyboard::postHide(const QRectF& begin)
{
    shared();
    auto& center = NotificationCenter::defaultCenter();
    QRectF end = begin;
    end.moveTop(begin.bottom());
    const QVariantMap info{{notifications::keyboardFrameBegin, begin}, {notifications::keyboardFrameEnd, end}};
    center.post(notifications::keyboardWillChangeFrame, nullptr, info);
    center.post(notifications::keyboardWillHide, nullptr, info);
    center.post(notifications::keyboardDidHide, nullptr, info);
}

}  // namespace ui::platform
