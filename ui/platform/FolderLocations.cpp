/*
 * Gives the documents or pictures folder: the Documents or Pictures folder under VEILTEXT_ROOT
 * when that variable is set and not empty, otherwise Qt's writable standard location.
 */
#include "ui/platform/FolderLocations.h"

#include <QDir>
#include <QStandardPaths>

namespace ui::platform::folders {

namespace {
QString underRoot(const char* folder, QStandardPaths::StandardLocation location)
{
    const QString root = qEnvironmentVariable("VEILTEXT_ROOT");
    if (!root.isEmpty()) {
        return QDir(root).filePath(QString::fromLatin1(folder));
    }
    // QStandardPaths gives an empty string when it cannot find the location.
    return QStandardPaths::writableLocation(location);
}
}  // namespace

QString documentsPath()
{
    return underRoot("Documents", QStandardPaths::DocumentsLocation);
}

QString picturesPath()
{
    return underRoot("Pictures", QStandardPaths::PicturesLocation);
}

}  // namespace ui::platform::folders
