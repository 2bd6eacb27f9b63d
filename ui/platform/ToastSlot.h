#pragma once
// One toast at a time on the screen, whichever kind shows it (the dialogs' queued toasts, the
// screens' own): the toast that comes takes the slot, and the one that held it goes at once, so
// that two notices are never drawn over each other. Main thread only.

#include <QWidget>

#include <functional>

namespace ui::platform::toastSlot {

// view is shown as a toast from now on; removeAtOnce takes it off the screen without a fade
// (run when a newer toast takes the slot; not run when view is gone by then).
void take(QWidget* view, std::function<void()> removeAtOnce);
// The toast shown now (none once it is gone).
QWidget* shown();

}  // namespace ui::platform::toastSlot
