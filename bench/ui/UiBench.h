// What every benchmark of the desktop application's widgets starts with.
#pragma once

#include "ui/platform/Localization.h"
#include "ui/platform/Screen.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

namespace ui::bench {

// The folder that holds the run's documents, pictures and settings (VEILTEXT_ROOT).
inline QTemporaryDir& scratchRoot()
{
    static QTemporaryDir dir;
    return dir;
}

// The application as the benchmarks run it: offscreen unless another platform is named, at 96
// dpi, with the program's names, its roots in scratchRoot(), English texts and the window at a
// phone's 390 x 844.
inline std::unique_ptr<QApplication> makeOffscreenApplication(int& argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("QT_FONT_DPI", "96");
    qputenv("VEILTEXT_ROOT", scratchRoot().path().toUtf8());
    QApplication::setOrganizationName(QStringLiteral("Veiltext"));
    QApplication::setApplicationName(QStringLiteral("Veiltext"));
    auto app = std::make_unique<QApplication>(argc, argv);
    platform::Localization::setLanguage(QStringLiteral("en"));
    platform::Screen::main()->resize(390, 844);
    return app;
}

}  // namespace ui::bench
