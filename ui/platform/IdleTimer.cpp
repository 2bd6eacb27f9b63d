#include "ui/platform/IdleTimer.h"

#include "ui/platform/ProgramEnd.h"
#include "ui/platform/ScreenSaverInhibitor.h"

#include <QCoreApplication>
#include <QPointer>

namespace ui::platform {

namespace {
QString inhibitReason()
{
    return QCoreApplication::translate("IdleTimer", "A long task is running");
}
}  // namespace

IdleTimer& IdleTimer::shared()
{
    static IdleTimer timer;
    return timer;
}

IdleInhibitor& IdleTimer::inhibitor()
{
    if (installed != nullptr) {
        return *installed;
    }
    // Made on first use, on the GUI thread; it goes at the program's end, releasing what it
    // holds while the session bus is still there.
    static QPointer<ScreenSaverInhibitor> screenSaver;
    return ProgramEnd::untilEnd(screenSaver, [] { return new ScreenSaverInhibitor(QDBusConnection::sessionBus()); });
}

void IdleTimer::setDisabled(bool value)
{
    if (value == disabled) {
        return;
    }
    disabled = value;
    if (disabled) {
        inhibitor().inhibit(inhibitReason());
    } else {
        inhibitor().uninhibit();
    }
}

IdleInhibitor* IdleTimer::install(IdleInhibitor* replacement)
{
    IdleInhibitor* previous = installed;
    if (disabled) {
        inhibitor().uninhibit();
    }
    installed = replacement;
    if (disabled) {
        inhibitor().inhibit(inhibitReason());
    }
    return previous;
}

}  // namespace ui::platform
