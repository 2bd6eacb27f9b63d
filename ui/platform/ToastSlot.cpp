/*
 * Holds the one toast shown in a function-local static: take swaps in the new view and its
 * remover, and shown reads that view back.
 */
#include "ui/platform/ToastSlot.h"

#include <QPointer>

#include <utility>

namespace ui::platform::toastSlot {

namespace {
struct Holder {
    QPointer<QWidget> view;
    std::function<void()> removeAtOnce;
};

Holder& holder()
{
    static Holder current;
    return current;
}
}  // namespace

void take(QWidget* view, std::function<void()> removeAtOnce)
{
    Holder& current = holder();
    Holder older = std::exchange(current, Holder{view, std::move(removeAtOnce)});
    // A view taken again, or one already destroyed (the QPointer then reads null), is not removed.
    if (older.view && older.view != view && older.removeAtOnce) {
        older.removeAtOnce();
    }
}

QWidget* shown()
{
    return holder().view.data();
}

}  // namespace ui::platform::toastSlot
