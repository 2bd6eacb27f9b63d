#include "ui/platform/LocalFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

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

bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(std::min<qint64>(size, 1 << 30)));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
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
        mode &= existing.st_mode;  // never wider than the file it replaces
    } else if (errno != ENOENT) {
        return failed(errno);
    }
    const QFileInfo info(target);
    const QString base = info.fileName().left(200);
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        const QString suffix = QString::number(QRandomGenerator::system()->generate64(), 36);
        temporary = QFile::encodeName(QDir(info.path()).filePath(QLatin1Char('.') + base + QLatin1Char('.') + suffix +
                                                                 QStringLiteral(".tmp")));
        // O_EXCL: a fresh file of our own; the kernel narrows mode by the umask.
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && (errno != EEXIST || attempt == 16)) {
            return failed(errno);
        }
    }
    if (!writeAll(fd, bytes.constData(), bytes.size()) || ::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        ::unlink(temporary.constData());
        return failed(code);
    }
    if (::close(fd) != 0 && errno != EINTR) {
        const int code = errno;
        ::unlink(temporary.constData());
        return failed(code);
    }
    if (::rename(temporary.constData(), targetName.constData()) != 0) {
        const int code = errno;
        ::unlink(temporary.constData());
        return failed(code);
    }
    return true;
}

}  // namespace ui::platform
