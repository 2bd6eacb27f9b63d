#pragma once
// The end of the program's objects. What lives as long as the program (the window, the
// presentations, the process-wide services, the animations' owner) is made on first use and
// registers here how it goes; the program's end runs those steps, the latest made first, while
// the application object and Qt's widget state are still whole. Nothing of the program is left
// for QApplication's destructor.

#include <functional>

namespace ui::platform {

class ProgramEnd {
public:
    // Adds a step to the end (on the GUI thread): it runs once, before the steps added earlier.
    static void atEnd(std::function<void()> step);
    // Runs every step, the latest added first (steps added meanwhile too), on the GUI thread.
    static void run();
};

}  // namespace ui::platform
