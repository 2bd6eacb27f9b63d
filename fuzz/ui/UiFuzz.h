// What the fuzz targets of the application's readers share: a Qt application object (offscreen,
// for the image readers and the collator, its messages silenced) and a scratch directory per
// process that inputs are written to, for the readers that take a path and look at what kind of
// file it is.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace fuzz::ui {

inline void startApplication() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's warnings on odd input (a settings value of an unknown type, a broken picture) would
    // flood the fuzzer's log; sanitizer reports and libFuzzer's own output still appear.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static const std::unique_ptr<QGuiApplication> app =
        std::make_unique<QGuiApplication>(argc, argv);
}

// A private directory of this process, made once.
inline const QString& scratchDirectory() {
    static const QString dir = [] {
        const QString path = QDir::temp().filePath(
            QStringLiteral("fuzz-ui-%1").arg(QCoreApplication::applicationPid()));
        QDir(path).removeRecursively();
        QDir().mkpath(path);
        return path;
    }();
    return dir;
}

// The bytes as the file `name` in the scratch directory; its path.
inline QString scratchFile(const QString& name, const std::uint8_t* data, std::size_t size) {
    const QString path = QDir(scratchDirectory()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    return path;
}

}  // namespace fuzz::ui
