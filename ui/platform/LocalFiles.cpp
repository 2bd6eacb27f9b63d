#include "ui/platform/LocalFiles.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ui::platform {

bool LocalFiles::isRegularFile(const QString& path, qint64* size)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    if (size != nullptr) {
        *size = static_cast<qint64>(info.st_size);
    }
    return true;
}

bool LocalFiles::openRegularFile(QFile& file, const QString& path)
{
    // stat first, so that a device is never opened at all (opening one may act); then the
    // opened file itself, in case the name was changed in between. O_NONBLOCK: a pipe put there
    // meanwhile opens at once instead of waiting for a writer, and is refused by fstat.
    if (!isRegularFile(path)) {
        return false;
    }
    int fd = -1;
    do {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

}  // namespace ui::platform
