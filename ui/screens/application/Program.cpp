#include "ui/screens/application/Program.h"

#include "ui/platform/Application.h"
#include "ui/platform/ApplicationStyle.h"
#include "ui/platform/JobRunner.h"
#include "ui/platform/LocalFiles.h"
#include "ui/platform/Localization.h"
#include "ui/platform/Paths.h"
#include "ui/platform/ProgramEnd.h"
#include "ui/platform/Screen.h"
#include "ui/platform/TerminationSignals.h"
#include "ui/platform/WindowPlacement.h"
#include "ui/screens/application/AppDelegate.h"
#include "ui/screens/application/TestDrive.h"
#include "ui/screens/main/FirstViewController.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>

#include <locale>
#include <stdexcept>

namespace ui::screens {

namespace {

const QString languageOptionName = QStringLiteral("--lang");

QString programName(const QStringList& arguments)
{
    const QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
    return name.isEmpty() ? QStringLiteral("veiltext") : name;
}

// The texts in the language the arguments ask for, before the application chooses it for good.
void useLanguageOf(const QStringList& arguments)
{
    platform::Localization::setLanguage(platform::Localization::languageOption(arguments));
}

// Qt's own options, as QGuiApplication, QApplication and the X11 platform take them out of the
// command line (with one dash or two): how many arguments after it each takes, -1 for an
// argument that is none of them.
int qtOptionValues(const QString& argument)
{
    static const QStringList withValue = {
        QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),   QStringLiteral("qwindowgeometry"),    QStringLiteral("geometry"),
        QStringLiteral("qwindowtitle"), QStringLiteral("title"),          QStringLiteral("qwindowicon"),
        QStringLiteral("icon"),     QStringLiteral("display"),            QStringLiteral("name"),
        QStringLiteral("session"),  QStringLiteral("style"),              QStringLiteral("stylesheet"),
        QStringLiteral("qmljsdebugger")};
    static const QStringList flags = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                      QStringLiteral("nograb"),  QStringLiteral("dograb"),
                                      QStringLiteral("sync"),    QStringLiteral("testability")};
    static const QStringList joined = {QStringLiteral("style="), QStringLiteral("stylesheet="),
                                       QStringLiteral("qmljsdebugger="), QStringLiteral("platform="),
                                       QStringLiteral("dialogs="), QStringLiteral("fontengine=")};
    QStringView name(argument);
    if (name.startsWith(QLatin1String("--"))) {
        name = name.mid(2);
    } else if (name.startsWith(QLatin1Char('-'))) {
        name = name.mid(1);
    } else {
        return -1;
    }
    for (const QString& option : joined) {
        if (name.startsWith(option) && name.size() > option.size()) {
            return 0;
        }
    }
    if (withValue.contains(name)) {
        return 1;
    }
    return flags.contains(name) ? 0 : -1;
}

// Whether one of names stands among the options before a "--" (not as the value of --lang or
// of a Qt option).
bool hasRequest(const QStringList& arguments, const QStringList& names)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--")) {
            return false;
        }
        if (argument == languageOptionName) {
            ++i;  // its value, whatever it is
        } else if (names.contains(argument)) {
            return true;
        } else if (const int values = qtOptionValues(argument); values > 0) {
            i += values;
        }
    }
    return false;
}

}  // namespace

bool asksForUsage(const QStringList& arguments)
{
    return hasRequest(arguments, {QStringLiteral("-h"), QStringLiteral("--help")});
}

bool asksForVersion(const QStringList& arguments)
{
    return hasRequest(arguments, {QStringLiteral("--version")}) && !asksForUsage(arguments);
}

QString versionText()
{
    return QStringLiteral("Veiltext " VEILTEXT_VERSION);
}

QString usageText(const QStringList& arguments)
{
    useLanguageOf(arguments);
    return platform::localized(QStringLiteral("cli_usage"))
        .replace(QLatin1String("{0}"), programName(arguments))
        .replace(QLatin1String("{1}"), platform::Localization::supportedLanguages().join(QStringLiteral(", ")));
}

QString commandLineError(const QStringList& arguments)
{
    enum class Problem { none, unknownOption, missingValue, unexpectedArgument };
    Problem problem = Problem::none;
    QString culprit;
    for (qsizetype i = 1; i < arguments.size() && problem == Problem::none; ++i) {
        const QString& argument = arguments[i];
        if (argument == languageOptionName) {
            if (i + 1 >= arguments.size()) {
                problem = Problem::missingValue;
                culprit = argument;
            }
            ++i;
        } else if (argument.startsWith(languageOptionName + QLatin1Char('='))) {
            if (argument.size() == languageOptionName.size() + 1) {
                problem = Problem::missingValue;
                culprit = languageOptionName;
            }
        } else if (argument == QLatin1String("--")) {
            // What follows is no option, and the program takes no other argument.
            if (i + 1 < arguments.size()) {
                problem = Problem::unexpectedArgument;
                culprit = arguments[i + 1];
            }
            break;
        } else if (argument == QLatin1String("-h") || argument == QLatin1String("--help") ||
                   argument == QLatin1String("--version")) {
            continue;
        } else if (const int values = qtOptionValues(argument); values >= 0) {
            if (i + values >= arguments.size()) {
                problem = Problem::missingValue;
                culprit = argument;
            }
            i += values;
        } else if (argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            problem = Problem::unknownOption;
            culprit = argument;
        } else {
            problem = Problem::unexpectedArgument;
            culprit = argument;
        }
    }
    if (problem == Problem::none) {
        return {};
    }
    useLanguageOf(arguments);
    QString text;
    switch (problem) {
    case Problem::unknownOption:
        text = platform::localized(QStringLiteral("cli_unknownOption"));
        break;
    case Problem::missingValue:
        text = platform::localized(QStringLiteral("cli_missingValue"));
        break;
    case Problem::unexpectedArgument:
    case Problem::none:
        text = platform::localized(QStringLiteral("cli_unexpectedArgument"));
        break;
    }
    const QString program = programName(arguments);
    return text.replace(QLatin1String("{0}"), program).replace(QLatin1String("{1}"), culprit) + QLatin1Char('\n') +
           platform::localized(QStringLiteral("cli_tryHelp")).replace(QLatin1String("{0}"), program);
}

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

QIcon applicationIcon()
{
    // The icon theme's pictures, built into the program: the window's icon needs no install. (The
    // 512-pixel one is left to the theme: every size given goes to the window manager with the
    // window.)
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/hicolor/%1x%1/veiltext.png").arg(size), QSize(size, size));
    }
    return icon;
}

void setUpApplication(QApplication&)
{
    setGlobalLocaleFromEnvironment();
    QApplication::setWindowIcon(applicationIcon());
    // The menu entry's name: a Wayland compositor matches the window to its entry and icon by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.veiltext.veiltext"));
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
    // What an ended write of the settings left beside them (the documents folders are cleared
    // by the main screen).
    LocalFiles::removeLeftovers(QFileInfo(Paths::settingsFile()).path());
    if (window->rootViewController() == nullptr) {
        window->setRootViewController(new screens::FirstViewController(window));
    }
    // The window comes back where the last run left it; its place is kept as the close goes ahead.
    QObject::connect(screen, &Screen::closing, screen, [screen] { WindowPlacement::remember(screen); });
    WindowPlacement::show(screen);
    window->makeKeyAndVisible();
    Application::shared().launch();
    startTestDrive();
}

namespace {
// What was posted to the event loop, and the objects that wait for deletion, now.
void deliverPosted()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
}  // namespace

void endApplication()
{
    using namespace ui::platform;
    // A close waits for the jobs already; an event loop that ended otherwise waits here, and
    // their results are delivered (to screens that are still there).
    if (JobMonitor::shared().unfinishedJobs() > 0) {
        QEventLoop untilTheJobsEnd;
        QObject::connect(&JobMonitor::shared(), &JobMonitor::allJobsEnded, &untilTheJobsEnd, &QEventLoop::quit);
        untilTheJobsEnd.exec();
    }
    JobQueue::standard().waitUntilIdle();
    deliverPosted();
    ProgramEnd::run();
    // What the last deliveries made on their way goes too.
    deliverPosted();
    ProgramEnd::run();
}

}  // namespace ui::screens
