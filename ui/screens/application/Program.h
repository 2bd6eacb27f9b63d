#pragma once
// The program's start, shared by the veiltext program and the screenshot scenes: the
// application's names and style, the one window and its root screen, the lifecycle.

#include <QString>
#include <QStringList>

class QApplication;
class QIcon;

namespace ui::screens {

// The application's icon, as the icon theme has it, at each of its sizes.
QIcon applicationIcon();
// Names, icon, style, language and locale; call right after the QApplication is made.
void setUpApplication(QApplication& app);
// Makes the window with its root screen, shows it and starts the lifecycle (and the scripted
// start of the program's tests, when one is asked for).
void startApplication();
// The end, once the event loop has returned and before the QApplication goes: waits for the jobs
// still running, then everything the program made goes in its order (the toasts, the presented
// screens and dialogs, the window with its root screen, the process-wide services).
void endApplication();

// The program's own command line: "--lang CODE" (or "--lang=CODE"), "-h", "--help" and
// "--version"; Qt's options (-platform NAME, -style NAME, ...) are QApplication's, known here by
// name so that the command line is checked on the raw arguments, before QApplication is made:
// the usage, the version and a wrong option need no display. The arguments start with the
// program's name.
//
// Whether the arguments ask for the usage (-h or --help before a "--").
bool asksForUsage(const QStringList& arguments);
// The usage, in the language --lang names (else the desktop's).
QString usageText(const QStringList& arguments);
// Whether the arguments ask for the version (--version before a "--"; the usage wins when both
// are asked for).
bool asksForVersion(const QStringList& arguments);
// "Veiltext" and the version the about page shows.
QString versionText();
// What is wrong with the arguments: an unknown option, --lang (or a Qt option that takes a
// value) without its value, an argument that is no option (the program opens no file named on
// its command line); with a pointer to --help. Qt's options and their values are Qt's. Empty when
// nothing is.
QString commandLineError(const QStringList& arguments);

// The C++ global locale from the environment; "C" when the environment names a locale that is
// not installed.
void setGlobalLocaleFromEnvironment();

}  // namespace ui::screens
