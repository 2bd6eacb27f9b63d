#include "encengine/steganography/ReplacingFile.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "encengine/foundation/Exceptions.h"

namespace encengine {

namespace {

bool regularFile(const struct stat& info) {
    return S_ISREG(info.st_mode);
}

}  // namespace

ReplacingFile::ReplacingFile(std::string target) : targetPath(std::move(target)) {
    // lstat: the target itself, never what a link there points to.
    struct stat info {};
    bool replacing = false;
    if (::lstat(targetPath.c_str(), &info) == 0) {
        if (!regularFile(info)) refuse();
        replacing = true;
    } else if (errno != ENOENT) {
        fail("cannot open", errno);
    }
    // It holds a secret: readable by the owner alone, narrowed further by the umask; a replaced
    // file keeps its permissions, but never more than the owner's reading and writing, since
    // what it held was a steganogram too.
    staged = std::make_unique<platform::StagedFile>(targetPath, replacing ? (info.st_mode & 0600) : 0600);
    if (!staged->ok()) {
        const int error = staged->error();
        staged.reset();
        fail("cannot open", error);
    }
}

ReplacingFile::~ReplacingFile() = default;

int ReplacingFile::descriptor() const noexcept {
    return staged ? staged->descriptor() : -1;
}

void ReplacingFile::fail(const std::string& what, int error) const {
    throw IOError(what + " " + targetPath + ": " + std::strerror(error));
}

void ReplacingFile::refuse() const {
    throw IOError("cannot write " + targetPath + ": not a regular file");
}

ByteArray ReplacingFile::readBack() const {
    const int fd = descriptor();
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
    if (!staged) throw IOError("cannot write " + targetPath + ": closed");
    // Where nothing was, nothing may have appeared meanwhile; where something is, only a
    // regular file is replaced. A failure removes the temporary file (with the object).
    std::unique_ptr<platform::StagedFile> file = std::move(staged);
    int error = file->place(targetPath, false);
    if (error == EEXIST) {
        struct stat info {};
        if (::lstat(targetPath.c_str(), &info) == 0 && !regularFile(info)) refuse();
        error = file->place(targetPath, true);
    }
    if (error != 0) fail("cannot write", error);
}

}  // namespace encengine
