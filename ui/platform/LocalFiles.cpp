#include "ui/platform/LocalFiles.h"

#include "platform/StagedFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ui::platform {

namespace {

constexpr mode_t privateFileMode = S_IRUSR | S_IWUSR;
constexpr mode_t privateFolderMode = S_IRWXU;

QString systemError(int error)
{
    return qt_error_string(error);
}

}  // namespace

bool LocalFiles::makePrivateDirectory(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), privateFolderMode) == 0) {
        return true;
    }
    struct stat info {};
    return errno == EEXIST && ::stat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool LocalFiles::writePrivately(const QString& path, const QByteArray& bytes, QString* error)
{
    const auto failed = [error](int code) {
        if (error != nullptr) {
            *error = systemError(code);
        }
        return false;
    };
    QString target = path;
    const QFileInfo link(path);
    if (link.isSymLink()) {
        // Written through the link, as an editor does; a dangling one names the file to make.
        target = link.symLinkTarget();
    }
    const QByteArray targetName = QFile::encodeName(target);
    mode_t mode = privateFileMode;
    struct stat existing {};
    if (::stat(targetName.constData(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            return failed(EISDIR);
        }
        if (!S_ISREG(existing.st_mode)) {
            return failed(EINVAL);  // a device, a named pipe, a socket: never replaced
        }
        mode &= existing.st_mode;  // never wider than the file it replaces
    } else if (errno != ENOENT) {
        return failed(errno);
    }
    // Aside, without a name where the file system allows (a program ended meanwhile leaves no
    // copy of the text), and only the complete, flushed file takes the target's name.
    ::platform::StagedFile staged(targetName.toStdString(), mode);
    if (!staged.ok()) {
        return failed(staged.error());
    }
    if (const int code = staged.write(bytes.constData(), static_cast<std::size_t>(bytes.size())); code != 0) {
        return failed(code);
    }
    if (const int code = staged.place(targetName.toStdString(), true); code != 0) {
        return failed(code);
    }
    return true;
}

int LocalFiles::removeLeftovers(const QString& folder)
{
    return static_cast<int>(::platform::StagedFile::removeLeftovers(QFile::encodeName(folder).toStdString()));
}

bool LocalFiles::removeOwnPrivateFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    return ::lstat(name.constData(), &info) == 0 && ::platform::StagedFile::isOwnPrivateFile(info) &&
           ::unlink(name.constData()) == 0;
}

}  // namespace ui::platform
