#include "ui/platform/FileReader.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ui::platform {

namespace {

std::mutex observerLock;

std::shared_ptr<const FileReader::OpenObserver>& observerSlot()
{
    static std::shared_ptr<const FileReader::OpenObserver> slot;
    return slot;
}

void tellObserver(const QString& path)
{
    std::shared_ptr<const FileReader::OpenObserver> observer;
    {
        std::lock_guard guard(observerLock);
        observer = observerSlot();
    }
    if (observer && *observer) {
        (*observer)(path);
    }
}

FileReader::Refusal refusalForError(int error)
{
    // A name that is not there, or whose path runs through something that is no folder.
    return error == ENOENT || error == ENOTDIR ? FileReader::Refusal::Missing : FileReader::Refusal::Unreadable;
}

void setReason(QString* reason, int error)
{
    if (reason != nullptr) {
        *reason = qt_error_string(error);
    }
}

// Opens path under the checks: fd and size are set when the result is None.
FileReader::Refusal openChecked(const QString& path, qint64 maxBytes, int& fd, qint64& size, QString* reason)
{
    // The status first, so that a device is never opened at all (opening one may act).
    const FileReader::Examined seen = FileReader::examine(path, maxBytes);
    if (seen.refusal != FileReader::Refusal::None) {
        if (seen.refusal == FileReader::Refusal::Unreadable) {
            setReason(reason, seen.error);
        }
        return seen.refusal;
    }
    tellObserver(path);
    const QByteArray name = QFile::encodeName(path);
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        setReason(reason, error);
        return refusalForError(error);
    }
    // Then what was opened: the name may lead elsewhere by now.
    struct stat info {};
    FileReader::Refusal refusal = FileReader::Refusal::None;
    if (::fstat(fd, &info) != 0) {
        setReason(reason, errno);
        refusal = FileReader::Refusal::Unreadable;
    } else if (!S_ISREG(info.st_mode)) {
        refusal = FileReader::Refusal::NotRegularFile;
    } else if (info.st_size > maxBytes) {
        refusal = FileReader::Refusal::TooLarge;
    } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        setReason(reason, errno);
        refusal = FileReader::Refusal::Unreadable;
    }
    if (refusal != FileReader::Refusal::None) {
        ::close(fd);
        fd = -1;
        return refusal;
    }
    size = static_cast<qint64>(info.st_size);
    return FileReader::Refusal::None;
}

}  // namespace

FileReader::Examined FileReader::examine(const QString& path, qint64 maxBytes)
{
    Examined seen;
    struct stat info {};
    if (path.isEmpty()) {
        seen.refusal = Refusal::Missing;
        return seen;
    }
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        seen.error = errno;
        seen.refusal = refusalForError(seen.error);  // a loop of links, a folder that may not be searched
        return seen;
    }
    if (!S_ISREG(info.st_mode)) {
        seen.refusal = Refusal::NotRegularFile;
        return seen;
    }
    seen.size = static_cast<qint64>(info.st_size);
    if (seen.size > maxBytes) {
        seen.refusal = Refusal::TooLarge;
    }
    return seen;
}

bool FileReader::nameTaken(const QString& path)
{
    struct stat info {};
    // lstat: the name itself, not what a link leads to.
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

FileReader::Contents FileReader::read(const QString& path, qint64 maxBytes)
{
    Contents contents;
    int fd = -1;
    qint64 size = 0;
    contents.refusal = openChecked(path, maxBytes, fd, size, &contents.reason);
    if (contents.refusal != Refusal::None) {
        return contents;
    }
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // Room for the whole file and one byte more: a file that grew beyond its bound meanwhile is
    // caught, and a file of the size it said is read without the buffer moving (a text's bytes
    // leave no copy behind in freed memory). A file that says it is empty (those of /proc) is
    // read up to its bound all the same.
    QByteArray bytes;
    bytes.reserve(std::min(size, maxBytes) + 1);
    qint64 total = 0;
    constexpr qint64 piece = qint64(1) << 20;
    while (true) {
        const qint64 room = maxBytes - total + 1;  // > 0 until the bound is passed
        if (room <= 0) {
            contents.refusal = Refusal::TooLarge;
            return contents;
        }
        // Within the room reserved while there is some; then in pieces, the buffer growing.
        const qint64 spare = bytes.capacity() - total;
        const qint64 want = std::min(room, spare > 0 ? std::min(spare, piece) : piece);
        bytes.resize(total + want);
        const ssize_t n = ::read(fd, bytes.data() + total, static_cast<size_t>(want));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            setReason(&contents.reason, error);
            contents.refusal = Refusal::Unreadable;
            return contents;
        }
        if (n == 0) {
            break;
        }
        total += n;
    }
    bytes.resize(total);
    contents.bytes = std::move(bytes);
    contents.refusal = Refusal::None;
    return contents;
}

FileReader::Refusal FileReader::open(QFile& file, const QString& path, qint64 maxBytes, QString* reason)
{
    int fd = -1;
    qint64 size = 0;
    const Refusal refusal = openChecked(path, maxBytes, fd, size, reason);
    if (refusal != Refusal::None) {
        return refusal;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (reason != nullptr) {
            *reason = file.errorString();
        }
        return Refusal::Unreadable;
    }
    return Refusal::None;
}

FileReader::OpenObserver FileReader::setOpenObserver(OpenObserver observer)
{
    std::shared_ptr<const OpenObserver> next =
        observer ? std::make_shared<const OpenObserver>(std::move(observer)) : nullptr;
    std::lock_guard guard(observerLock);
    std::shared_ptr<const OpenObserver> previous = std::exchange(observerSlot(), std::move(next));
    return previous ? *previous : OpenObserver{};
}

}  // namespace ui::platform
