#pragma once
// SIGTERM, SIGINT and SIGHUP (kill, Ctrl+C in a terminal, the terminal or the session ending)
// end the program as closing its window does: a job that runs is waited for under the wait
// notice, the texts in memory are wiped (Application::terminate), and the program exits as
// after a close. The handler only writes the signal's number to a pipe, which is all a signal
// handler may safely do; the GUI thread reads the pipe and closes the screen.

namespace ui::platform {

class TerminationSignals {
public:
    // Installs the handlers, once (later calls do nothing); call on the GUI thread once the
    // application object is made. False when they could not be set: the signals then end the
    // program at once, as without this.
    static bool install();
};

}  // namespace ui::platform
