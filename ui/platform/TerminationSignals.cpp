#include "ui/platform/TerminationSignals.h"

#include "ui/platform/ProgramEnd.h"
#include "ui/platform/Screen.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace ui::platform {

namespace {

// Set before the handlers are, never changed after.
int signalPipe[2] = {-1, -1};

void onTerminationSignal(int number)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // Non-blocking: a full pipe already holds a close on its way.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

void closeAsTheWindowDoes()
{
    unsigned char bytes[64];
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    Screen* screen = Screen::existing();
    if (screen != nullptr && screen->isVisible()) {
        screen->close();  // waits for a running job, as a click on the window's close button does
    } else {
        QCoreApplication::quit();  // no window to close (not shown yet)
    }
}

}  // namespace

bool TerminationSignals::install()
{
    static bool installed = false;
    if (installed) {
        return true;
    }
    if (QCoreApplication::instance() == nullptr || ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;
    }
    // The application's child, so that it goes with the application where the program's end never
    // runs (a test's own application); the end deletes it first where it does. A signal that comes
    // after the end finds the pipe with nobody reading it: the program is ending anyway.
    static QPointer<QSocketNotifier> reader;
    QSocketNotifier& notifier = ProgramEnd::untilEnd(reader, [] {
        return new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    });
    QObject::connect(&notifier, &QSocketNotifier::activated, &notifier, closeAsTheWindowDoes);
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool all = true;
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        all = ::sigaction(number, &action, nullptr) == 0 && all;
    }
    installed = true;
    return all;
}

}  // namespace ui::platform
