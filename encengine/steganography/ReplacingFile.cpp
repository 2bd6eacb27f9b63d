#include "encengine/steganography/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Platform.h"

namespace encengine {

namespace {

// Names never reach NAME_MAX (255 bytes): a long target name is cut for the temporary one.
constexpr std::size_t kNamePrefix = 200;

std::string randomSuffix() {
    std::uint8_t bytes[6];
    platform::SecureRandom().nextBytes(bytes, sizeof bytes);
    char text[2 * sizeof bytes + 1];
    for (std::size_t i = 0; i < sizeof bytes; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", bytes[i]);
    return text;
}

bool regularFile(const struct stat& info) {
    return S_ISREG(info.st_mode);
}

}  // namespace

ReplacingFile::ReplacingFile(std::string target) : targetPath(std::move(target)) {
    // lstat: the target itself, never what a link there points to.
    struct stat info {};
    if (::lstat(targetPath.c_str(), &info) == 0) {
        if (!regularFile(info)) refuse();
        replacing = true;
    } else if (errno != ENOENT) {
        fail("cannot open", errno);
    }
    const std::filesystem::path path(targetPath);
    const std::string name = path.filename().string().substr(0, kNamePrefix);
    for (int attempt = 0; fd < 0; ++attempt) {
        temporaryPath =
            (path.parent_path() / ("." + name + "." + randomSuffix() + ".tmp")).string();
        // O_EXCL: a fresh file of our own, never one that was there (nor a link's target). It
        // holds a secret: readable by the owner alone, narrowed further by the umask.
        fd =
            ::open(temporaryPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && (errno != EEXIST || attempt == 16)) fail("cannot open", errno);
    }
    struct stat created {};
    if (::fstat(fd, &created) != 0) {
        const int error = errno;
        ::close(fd);
        fd = -1;
        ::unlink(temporaryPath.c_str());
        fail("cannot open", error);
    }
    device = created.st_dev;
    inode = created.st_ino;
    // A replaced file keeps its permissions, but never more than the owner's reading and
    // writing: what it held was a steganogram too.
    if (replacing) ::fchmod(fd, info.st_mode & 0600);
}

ReplacingFile::~ReplacingFile() {
    if (!committed) removeTemporary();
}

void ReplacingFile::fail(const std::string& what, int error) const {
    throw IOError(what + " " + targetPath + ": " + std::strerror(error));
}

void ReplacingFile::refuse() const {
    throw IOError("cannot write " + targetPath + ": not a regular file");
}

void ReplacingFile::removeTemporary() noexcept {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (temporaryPath.empty()) return;
    // Only while the name still holds the file made here.
    struct stat info {};
    if (::lstat(temporaryPath.c_str(), &info) == 0 && info.st_dev == device && info.st_ino == inode)
        ::unlink(temporaryPath.c_str());
    temporaryPath.clear();
}

ByteArray ReplacingFile::readBack() const {
    if (fd < 0) throw IOError("cannot read " + targetPath + ": closed");
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throw IOError("cannot read " + targetPath + ": " + std::strerror(errno));
    ByteArray bytes(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw IOError("cannot read " + targetPath + ": " + std::strerror(errno));
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

void ReplacingFile::commit() {
    if (fd < 0) throw IOError("cannot write " + targetPath + ": closed");
    // A file that is replaced must not be lost to a crash right after the rename: the new
    // contents reach the disk first.
    if (replacing && ::fsync(fd) != 0) {
        const int error = errno;
        removeTemporary();
        fail("cannot write", error);
    }
    // close(2) reports delayed write errors (NFS, quota).
    const int handle = fd;
    fd = -1;
    if (::close(handle) != 0 && errno != EINTR) {
        const int error = errno;
        removeTemporary();
        fail("cannot write", error);
    }
    // Where nothing was, nothing may have appeared meanwhile; where something is, only a
    // regular file is replaced.
    int renamed = ::renameat2(AT_FDCWD, temporaryPath.c_str(), AT_FDCWD, targetPath.c_str(),
                              RENAME_NOREPLACE);
    int error = renamed == 0 ? 0 : errno;
    if (renamed != 0 && (error == EEXIST || error == EINVAL || error == ENOSYS)) {
        // A file is there (or the file system cannot tell without replacing).
        struct stat info {};
        if (::lstat(targetPath.c_str(), &info) == 0 && !regularFile(info)) {
            removeTemporary();
            refuse();
        }
        renamed = ::rename(temporaryPath.c_str(), targetPath.c_str());
        error = renamed == 0 ? 0 : errno;
    }
    if (renamed != 0) {
        removeTemporary();
        fail("cannot write", error);
    }
    committed = true;
}

}  // namespace encengine
