#pragma once
// Keeps the desktop from blanking or locking the screen while a long task runs behind a wait
// dialog.

#include <QString>

namespace ui::platform {

class IdleInhibitor {
public:
    virtual ~IdleInhibitor() = default;
    // Asks the desktop not to go idle; asking again while inhibiting changes nothing.
    virtual void inhibit(const QString& reason) = 0;
    // Withdraws the request, if one is held or on its way.
    virtual void uninhibit() = 0;
};

}  // namespace ui::platform
