#include "encengine/steganography/FileOutputStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "encengine/foundation/Exceptions.h"

namespace encengine {

FileOutputStream::FileOutputStream(const std::string& path) : path(path) {
    // What the path names is looked at first, so that a device is never opened; then what was
    // opened, in case the path changed meanwhile. No O_TRUNC before that, and O_NONBLOCK so
    // that a pipe without a reader fails at once instead of waiting for one.
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) refuse();
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ELOOP || errno == ENXIO) refuse();
        fail("cannot open", errno);
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        fd = -1;
        refuse();
    }
    if (::ftruncate(fd, 0) != 0 || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        fd = -1;
        fail("cannot open", error);
    }
}

FileOutputStream::FileOutputStream(int descriptor, const std::string& name) : path(name) {
    fd = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) fail("cannot open", errno);
}

FileOutputStream::~FileOutputStream() {
    if (fd >= 0) ::close(fd);
}

void FileOutputStream::fail(const std::string& what, int error) const {
    throw IOError(what + " " + path + ": " + std::strerror(error));
}

void FileOutputStream::refuse() const {
    throw IOError("cannot write " + path + ": not a regular file");
}

void FileOutputStream::write(int b) {
    const std::int8_t byte = static_cast<std::int8_t>(b);
    write(ByteArray{byte}, 0, 1);
}

void FileOutputStream::write(const ByteArray& b, int off, int len) {
    checkRange(b, off, len);
    if (fd < 0) fail("write after close of", EBADF);
    const std::int8_t* p = b.data() + off;
    std::size_t left = static_cast<std::size_t>(len);
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("cannot write", errno);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

void FileOutputStream::close() {
    if (fd < 0) return;
    const int handle = fd;
    fd = -1;
    // close(2) reports delayed write errors (NFS, quota); EINTR leaves the descriptor closed.
    if (::close(handle) != 0 && errno != EINTR) fail("cannot close", errno);
}

}  // namespace encengine
