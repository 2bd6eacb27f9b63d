#pragma once
// A screen's reference to its delegate, which it does not own: an interface pointer that reads as
// none once the object behind it is gone. The delegates are QObjects (the main screen, a test's
// recorder); one that is not cannot be watched and is taken to outlive the screen.

#include <QObject>
#include <QPointer>

namespace ui::screens {

template <class Interface>
class WeakDelegate {
public:
    WeakDelegate() = default;
    explicit WeakDelegate(Interface* target)
        : target(target), object(dynamic_cast<QObject*>(target)), watched(object != nullptr)
    {
    }

    // The delegate, or none when there was none or its object has been destroyed.
    Interface* get() const { return watched && !object ? nullptr : target; }

private:
    Interface* target = nullptr;
    QPointer<QObject> object;
    bool watched = false;
};

}  // namespace ui::screens
