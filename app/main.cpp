// Veiltext: the desktop program.

#include "ui/screens/application/Program.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication::setOrganizationName(QStringLiteral("Veiltext"));
    QApplication::setApplicationName(QStringLiteral("Veiltext"));
    QApplication app(argc, argv);
    ui::screens::setUpApplication(app);
    ui::screens::startApplication();
    return QApplication::exec();
}
