#include "ui/screens/application/Program.h"

#include "ui/platform/Application.h"
#include "ui/platform/ApplicationStyle.h"
#include "ui/platform/Localization.h"
#include "ui/platform/Screen.h"
#include "ui/platform/TerminationSignals.h"
#include "ui/screens/application/AppDelegate.h"
#include "ui/screens/main/FirstViewController.h"

#include <QApplication>
#include <QLocale>

#include <locale>
#include <stdexcept>

namespace ui::screens {

void setGlobalLocaleFromEnvironment()
{
    // The engine formats numbers (file sizes) in the C++ global locale; it follows the user's
    // environment (LC_ALL, LC_NUMERIC, LANG), as the C library's does.
    try {
        std::locale::global(std::locale(""));
    } catch (const std::runtime_error&) {
        // The environment names a locale this machine has not installed.
        std::locale::global(std::locale::classic());
    }
}

void setUpApplication(QApplication&)
{
    setGlobalLocaleFromEnvironment();
    QApplication::setStyle(new platform::ApplicationStyle);
    // --lang CODE picks the texts' language; without it the user's interface languages do.
    const QString language = platform::Localization::languageOption(QApplication::arguments());
    if (!platform::Localization::setLanguage(language) && !language.isEmpty()) {
        qWarning("veiltext: no texts in \"%s\"; using English", qPrintable(language));
    }
    // Qt's own texts follow, where Qt has them (not for Hindi and Thai).
    platform::Localization::installQtTranslations();
    // Dates, numbers and sorting in Qt follow the chosen language too.
    QLocale::setDefault(platform::Localization::locale());
}

void startApplication()
{
    using namespace ui::platform;
    Screen* screen = Screen::main();
    Window* window = screen->applicationWindow();
    Application::shared().setDelegate(&screens::AppDelegate::shared());
    // kill, Ctrl+C and a closed terminal close the window as its close button does.
    TerminationSignals::install();
    if (window->rootViewController() == nullptr) {
        window->setRootViewController(new screens::FirstViewController(window));
    }
    screen->show();
    window->makeKeyAndVisible();
    Application::shared().launch();
}

}  // namespace ui::screens
