/*
 * Provides the process-wide application delegate, which reaches the main screen through
 * firsViewController. On resigning active it stores the screen's decryption counter when that
 * counter grew, then lets the screen act on leaving. On becoming active it lets the screen act on
 * coming back.
 */
#include "ui/screens/application/AppDelegate.h"

#include "ui/platform/ProgramEnd.h"
#include "ui/platform/Screen.h"
#include "ui/platform/UserDefaults.h"
#include "ui/screens/main/FirstViewController.h"
#include "ui/screens/services/MainSettings.h"

#include <QCoreApplication>

namespace ui::screens {

AppDelegate& AppDelegate::shared()
{
    static AppDelegate* delegate = nullptr;
    // The teardown detaches this delegate from the Application if it is still installed there, so
    // the Application is not left pointing at it.
    return platform::ProgramEnd::untilEnd(delegate, [] { return new AppDelegate; }, [](AppDelegate& going) {
        if (platform::Application::shared().delegate() == &going) {
            platform::Application::shared().setDelegate(nullptr);
        }
    });
}

AppDelegate::AppDelegate() : firsViewController(loadedMainScreen())
{
}

platform::Window* AppDelegate::window() const
{
    return platform::Screen::main()->applicationWindow();
}

void AppDelegate::willResignActive()
{
    if (!firsViewController) {
        return;
    }
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const qint64 stored = defaults.integerForKey(counterKeys::decryptions);
    const qint64 decryptions = firsViewController->textSession().decryptionCounter();
    // Only a larger count is written, so the stored value never goes down: a stored 7 and a
    // session count of 5 leave 7.
    if (stored < decryptions) {
        defaults.setInteger(counterKeys::decryptions, decryptions);
        defaults.synchronize();
    }
    firsViewController->resolveOnLeave();
}

void AppDelegate::didBecomeActive()
{
    if (firsViewController) {
        firsViewController->resolveOnComeBack();
    }
}

}  // namespace ui::screens
