#include "ui/platform/LocalFiles.h"

#include "ui/platform/FileReader.h"

#include "system/StagedFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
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
    // The name itself, never what a link there leads to: the new file takes the link's place,
    // in this folder, and the file or folder it led to (anywhere, or nowhere) stays as it was.
    // So the staging file is made here too, where this folder's sweep finds what a run ended
    // meanwhile left.
    const QByteArray name = QFile::encodeName(path);
    mode_t mode = privateFileMode;
    struct stat existing {};
    if (::lstat(name.constData(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            return failed(EISDIR);
        }
        if (S_ISREG(existing.st_mode)) {
            mode &= existing.st_mode;  // never wider than the file it replaces
        } else if (!S_ISLNK(existing.st_mode)) {
            return failed(EINVAL);  // a device, a named pipe, a socket: never replaced
        }
    } else if (errno != ENOENT) {
        return failed(errno);
    }
    // Aside, without a name where the file system allows (a program ended meanwhile leaves no
    // copy of the text), and only the complete, flushed file takes the name.
    ::platform::StagedFile staged(name.toStdString(), mode);
    if (!staged.ok()) {
        return failed(staged.error());
    }
    if (const int code = staged.write(bytes.constData(), static_cast<std::size_t>(bytes.size())); code != 0) {
        return failed(code);
    }
    if (const int code = staged.place(name.toStdString(), true); code != 0) {
        return failed(code);
    }
    return true;
}

bool LocalFiles::replaceLinkWithCopy(const QString& path, qint64 maxBytes)
{
    if (!linkTarget(path)) {
        return true;
    }
    // Read through the link as any reader does (a regular file only, never waited on).
    const FileReader::Contents led = FileReader::read(path, maxBytes);
    return writePrivately(path, led.succeeded() ? led.bytes : QByteArray());
}

std::optional<QString> LocalFiles::linkTarget(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        return std::nullopt;
    }
    // As the link says it, whether or not anything is there.
    QByteArray target(static_cast<qsizetype>(std::max<off_t>(info.st_size, 0)) + 1, Qt::Uninitialized);
    for (;;) {
        const ssize_t length = ::readlink(name.constData(), target.data(), static_cast<std::size_t>(target.size()));
        if (length < 0) {
            return QString();
        }
        if (length < target.size()) {
            target.truncate(length);
            return QFile::decodeName(target);
        }
        target.resize(target.size() * 2);  // it grew since lstat
    }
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
