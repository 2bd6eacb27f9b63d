/*
 * Starts from the real child-screen makers and replaces each named one with a lambda that returns
 * a PlaceholderScreen holding the name and what the main screen passed in. Two helpers read the
 * toast center's active toast: one returns its text, the other says whether its view is on screen.
 */
#include "tests/ui/support/StandIns.h"

#include "ui/dialogs/Toasts.h"

#include <QtGlobal>

namespace ui::test {

ui::screens::ChildScreens placeholderScreens(std::initializer_list<const char*> names)
{
    using ui::platform::ViewController;
    ui::screens::ChildScreens screens = ui::screens::ChildScreens::real();
    for (const char* id : names) {
        const QString name = QString::fromLatin1(id);
        if (name == QLatin1String("PasswordView")) {
            // The name is captured by value, so each maker keeps its own copy after the loop moves
            // on; the arguments it does not record are ignored.
            screens.passwordScreen = [name](auto*, const QStringList& message, auto*) -> ViewController* {
                return new PlaceholderScreen(name, message);
            };
        } else if (name == QLatin1String("LoadFileView")) {
            screens.fileList = [name](auto*, const QStringList& message) -> ViewController* {
                return new PlaceholderScreen(name, message);
            };
        } else if (name == QLatin1String("HtmlView")) {
            screens.pageViewer = [name](const QString& page) -> ViewController* {
                return new PlaceholderScreen(name, {page});
            };
        } else if (name == QLatin1String("SettingsView")) {
            screens.settings = [name](const auto&) -> ViewController* { return new PlaceholderScreen(name); };
        } else if (name == QLatin1String("LockScreenView")) {
            screens.lockScreen = [name](const QString& keyHash) -> ViewController* {
                return new PlaceholderScreen(name, {keyHash});
            };
        } else if (name == QLatin1String("HideScreenView")) {
            screens.privacyCover = [name]() -> ViewController* { return new PlaceholderScreen(name); };
        } else {
            // An unknown name stops the test program at once instead of leaving the real screen in
            // place.
            qFatal("no screen named %s", id);
        }
    }
    return screens;
}

QString activeToastText()
{
    auto toast = ui::dialogs::ToastCenter::defaultCenter().activeToast();
    return toast ? toast->text() : QString();
}

bool activeToastDisplayed()
{
    auto toast = ui::dialogs::ToastCenter::defaultCenter().activeToast();
    // Each check guards the next, so a toast without a view, without a parent widget or not yet
    // visible reads as not displayed.
    return toast && toast->view() != nullptr && toast->view()->parentWidget() != nullptr &&
           toast->view()->isVisible();
}

}  // namespace ui::test
