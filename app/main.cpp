// Veiltext: the desktop program.

#include "ui/screens/application/Program.h"

#include <QApplication>

#include <cstdio>

namespace {

QStringList rawArguments(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    return arguments;
}

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

}  // namespace

int main(int argc, char* argv[])
{
    // The command line needs no window: the usage, the version and what is wrong with it are
    // said before Qt looks for a display (Qt's own options are known by name).
    const QStringList arguments = rawArguments(argc, argv);
    if (ui::screens::asksForUsage(arguments)) {
        print(stdout, ui::screens::usageText(arguments));
        return 0;
    }
    if (ui::screens::asksForVersion(arguments)) {
        print(stdout, ui::screens::versionText());
        return 0;
    }
    if (const QString error = ui::screens::commandLineError(arguments); !error.isEmpty()) {
        print(stderr, error);
        return 2;
    }
    QApplication::setOrganizationName(QStringLiteral("Veiltext"));
    QApplication::setApplicationName(QStringLiteral("Veiltext"));
    QApplication app(argc, argv);
    ui::screens::setUpApplication(app);
    ui::screens::startApplication();
    const int status = QApplication::exec();
    // Nothing of the program is left for QApplication's destructor.
    ui::screens::endApplication();
    return status;
}
