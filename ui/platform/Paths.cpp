#include "ui/platform/Paths.h"

#include "ui/platform/LocalFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ui::platform {

namespace {

const QString applicationFolder = QStringLiteral("Veiltext");

QString madeDirectory(const QString& path)
{
    QDir().mkpath(path);
    return path;
}

// The application's own folder inside a common one: only the user may look into it. The common
// folder (Documents) is the user's and made as any other.
QString madePrivateDirectory(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    LocalFiles::makePrivateDirectory(path);
    return path;
}

}  // namespace

QString Paths::root()
{
    const QString value = qEnvironmentVariable("VEILTEXT_ROOT");
    if (value.isEmpty()) {
        return {};
    }
    return QDir::cleanPath(QDir(value).absolutePath());
}

QString Paths::documents()
{
    const QString base = root();
    if (!base.isEmpty()) {
        return madePrivateDirectory(base + QStringLiteral("/Documents/") + applicationFolder);
    }
    return madePrivateDirectory(
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/') + applicationFolder));
}

QString Paths::pictures()
{
    const QString base = root();
    if (!base.isEmpty()) {
        return madeDirectory(base + QStringLiteral("/Pictures"));
    }
    return madeDirectory(QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)));
}

namespace {

QString configFile(const QString& name)
{
    const QString base = Paths::root();
    if (!base.isEmpty()) {
        return base + QLatin1Char('/') + name;
    }
    // Cleaned: without HOME, Qt's folders begin with "//", which a message would show.
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
                           applicationFolder + QLatin1Char('/') + name);
}

}  // namespace

QString Paths::settingsFile()
{
    return configFile(QStringLiteral("settings.ini"));
}

QString Paths::windowFile()
{
    return configFile(QStringLiteral("window.ini"));
}

}  // namespace ui::platform
