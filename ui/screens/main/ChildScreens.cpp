/*
 * Builds the set of makers the main screen uses to open its screens: each maker is a lambda that
 * passes its arguments straight to the matching screen's constructor and returns the newly made
 * screen as a plain view controller.
 */
#include "ui/screens/main/ChildScreens.h"

#include "ui/screens/pages/HtmlViewController.h"
#include "ui/screens/password/LockScreenViewController.h"
#include "ui/screens/pages/SecondViewController.h"

namespace ui::screens {

ChildScreens ChildScreens::real()
{
    ChildScreens screens;
    screens.passwordScreen = [](PasswordViewControllerDelegate* delegate, const QStringList& message,
                                TextSession* session) -> platform::ViewController* {
        return new PasswordViewController(delegate, message, session);
    };
    screens.fileList = [](LoadFileViewControllerDelegate* delegate,
                          const QStringList& message) -> platform::ViewController* {
        // Made without a parent; the message goes through unchanged, as [directory, "E" or "U"].
        return new LoadFileViewController(delegate, message);
    };
    screens.pageViewer = [](const QString& page) -> platform::ViewController* { return new HtmlViewController(page); };
    screens.settings = [](const SettingsViewController::Options& options) -> platform::ViewController* {
        return new SettingsViewController(options);
    };
    screens.lockScreen = [](const QString& keyHash) -> platform::ViewController* {
        return new LockScreenViewController(keyHash);
    };
    screens.privacyCover = []() -> platform::ViewController* { return new SecondViewController; };
    // Each call of a maker makes a new screen, so one set can open the same screen again and
    // again.
    return screens;
}

}  // namespace ui::screens
