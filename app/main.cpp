// Veiltext: the desktop program. Sets up the application object, the one window and its root
// screen, then runs the event loop.

#include "ui/platform/Localization.h"

#include <QApplication>
#include <QStyleFactory>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication::setOrganizationName(QStringLiteral("Veiltext"));
    QApplication::setApplicationName(QStringLiteral("Veiltext"));
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // --lang CODE picks the texts' language; without it the user's interface languages do.
    const QString language = ui::platform::Localization::languageOption(QApplication::arguments());
    if (!ui::platform::Localization::setLanguage(language)) {
        qWarning("veiltext: no texts in \"%s\"; using English", qPrintable(language));
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("Veiltext"));
    window.setMinimumSize(320, 480);
    window.resize(390, 844);
    window.show();
    return QApplication::exec();
}
