#pragma once
// The application's idle timer: while it is disabled, the desktop must not blank or lock the
// screen (a wait dialog is up for a long task). GUI thread only.

#include <QString>

namespace ui::platform {

class IdleInhibitor;

class IdleTimer {
public:
    static IdleTimer& shared();

    bool isDisabled() const { return disabled; }
    // Disabling inhibits once, enabling releases; setting the same value again changes nothing.
    void setDisabled(bool value);

    // Installs the inhibitor to use (not owned; none restores the session bus's screen saver).
    // A held inhibition moves to the new one. Returns the one it replaces.
    IdleInhibitor* install(IdleInhibitor* inhibitor);

private:
    IdleTimer() = default;
    IdleInhibitor& inhibitor();

    IdleInhibitor* installed = nullptr;
    bool disabled = false;
};

}  // namespace ui::platform
