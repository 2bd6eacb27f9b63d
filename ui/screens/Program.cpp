/*
 * Sets the application's style and text language, registers the screens made by identifier, then
 * builds and shows the single window and starts the application lifecycle. startApplication runs
 * registerScreens first, so the identifiers resolve before any screen is made, and it sets the
 * delegate before the launch.
 */
#include "ui/screens/Program.h"

#include "ui/platform/Application.h"
#include "ui/platform/Localization.h"
#include "ui/platform/Screen.h"
#include "ui/platform/ViewController.h"
#include "ui/screens/AppDelegate.h"
#include "ui/screens/FirstViewController.h"
#include "ui/screens/LockScreenViewController.h"
#include "ui/screens/PasswordViewController.h"

#include <QApplication>
#include <QStyleFactory>

namespace ui::screens {

void setUpApplication(QApplication&)
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // --lang CODE picks the texts' language; without it the user's interface languages do.
    const QString language = platform::Localization::languageOption(QApplication::arguments());
    // When no --lang is given, a failed setLanguage stays silent; only a named language without
    // texts is reported, and English is used.
    if (!platform::Localization::setLanguage(language) && !language.isEmpty()) {
        qWarning("veiltext: no texts in \"%s\"; using English", qPrintable(language));
    }
}

void registerScreens()
{
    using platform::ScreenFactory;
    ScreenFactory::registerScreen(QStringLiteral("PasswordView"), [] { return new PasswordViewController; });
    ScreenFactory::registerScreen(QStringLiteral("LockScreenView"), [] { return new LockScreenViewController; });
}

void startApplication()
{
    using namespace ui::platform;
    registerScreens();
    Screen* screen = Screen::main();
    Window* window = screen->applicationWindow();
    Application::shared().setDelegate(&screens::AppDelegate::shared());
    // A root already set on the window is kept; only an empty window gets the first screen.
    if (window->rootViewController() == nullptr) {
        window->setRootViewController(new screens::FirstViewController(window));
    }
    screen->show();
    window->makeKeyAndVisible();
    Application::shared().launch();
}

}  // namespace ui::screens
