/*
 * Looks up images in the application's ":/images/" resources by name. It tries the name as given,
 * then with ".png", and for each it tries the "-dark" variant first when dark is asked for.
 * namedImage, namedPixmap and namedIcon all resolve through pathOf and then load the path they
 * get. The one-argument forms choose dark only on the application's thread when
 * Device::isDarkStyle is true.
 */
#include "ui/platform/NamedImages.h"

#include "ui/platform/Device.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

namespace ui::platform {

namespace {

// The resource path of a file name, or empty.
QString existing(const QString& file)
{
    const QString path = QStringLiteral(":/images/") + file;
    return QFileInfo(path).isFile() ? path : QString();
}

// "Trash.png" -> "Trash-dark.png"; "OK" -> "OK-dark"; the same with "@2x".
QString variant(const QString& file, const QString& tag)
{
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? file + tag : file.left(dot) + tag + file.mid(dot);
}

bool darkHere()
{
    const QCoreApplication* app = QCoreApplication::instance();
    // Before an application exists, or off its thread, Device is not consulted and the light
    // variant is used.
    return app != nullptr && QThread::currentThread() == app->thread() && Device::isDarkStyle();
}

}  // namespace

QString NamedImages::pathOf(const QString& name, bool dark)
{
    // A name with a slash would reach into subfolders or above ":/images/", so such names give an
    // empty path, as an empty name does.
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) {
        return {};
    }
    // For "OK" with dark the looks go OK-dark, OK, OK-dark.png, OK.png, so an exact file without a
    // dark variant wins over "OK-dark.png".
    for (const QString& file : {name, name + QStringLiteral(".png")}) {
        if (dark) {
            const QString darkPath = existing(variant(file, QStringLiteral("-dark")));
            if (!darkPath.isEmpty()) {
                return darkPath;
            }
        }
        const QString path = existing(file);
        if (!path.isEmpty()) {
            return path;
        }
    }
    return {};
}

QImage NamedImages::namedImage(const QString& name)
{
    return namedImage(name, darkHere());
}

QImage NamedImages::namedImage(const QString& name, bool dark)
{
    const QString path = pathOf(name, dark);
    return path.isEmpty() ? QImage() : QImage(path);
}

QPixmap NamedImages::namedPixmap(const QString& name)
{
    const QString path = pathOf(name, darkHere());
    return path.isEmpty() ? QPixmap() : QPixmap(path);
}

QIcon NamedImages::namedIcon(const QString& name, bool dark)
{
    const QString path = pathOf(name, dark);
    if (path.isEmpty()) {
        return {};
    }
    QIcon icon;
    icon.addPixmap(QPixmap(path));
    const QString twice = variant(path, QStringLiteral("@2x"));
    if (QFileInfo(twice).isFile()) {
        QPixmap sharp(twice);
        sharp.setDevicePixelRatio(2.0);
        icon.addPixmap(sharp);
    }
    return icon;
}

}  // namespace ui::platform
