#include "system/StagedFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace platform {

namespace {

// Names stay below NAME_MAX (255 bytes) with the dot, the suffix and ".tmp" around them.
constexpr std::size_t kNamePrefix = 200;
// The suffixes of the pattern: these files take 12 hexadecimal digits; the texts' staging files
// of earlier versions took a random 64-bit number in base 36, 13 characters or, rarely, fewer
// (11 or more for all but 2 in 10 000). A shorter suffix is not taken for one: ".notes.txt.tmp"
// is a name a person gives.
constexpr std::size_t kShortestSuffix = 11;
constexpr std::size_t kLongestSuffix = 13;
constexpr std::string_view kExtension = ".tmp";

std::atomic<bool> unnamedAllowed{true};
std::atomic<StagedFile::StepObserver> stepObserver{nullptr};

void tell(StagedFile::Step step, StagedFile::Kind kind) {
    if (StagedFile::StepObserver observer = stepObserver.load()) observer(step, kind);
}

// At most kNamePrefix bytes of name, never cut inside a UTF-8 sequence.
std::string namePrefix(const std::string& name) {
    if (name.size() <= kNamePrefix) return name;
    std::size_t end = kNamePrefix;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return name.substr(0, end);
}

// Unpredictable where the kernel gives random bytes at once, else from the clock and a count:
// the name need only be new (O_EXCL refuses one that is taken, and another is tried), so this
// never fails.
std::string randomSuffix() {
    unsigned char bytes[6];
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        static std::atomic<std::uint64_t> count{0};
        timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        std::uint64_t mixed = (static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
                               (static_cast<std::uint64_t>(::getpid()) << 40)) + 0x9E3779B97F4A7C15u * ++count;
        for (unsigned char& b : bytes) {
            b = static_cast<unsigned char>(mixed);
            mixed >>= 8;
        }
    }
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

std::string procPath(int fd) {
    char path[40];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    return path;
}

}  // namespace

StagedFile::StagedFile(const std::string& target, mode_t mode) {
    const std::size_t slash = target.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    baseName = namePrefix(slash == std::string::npos ? target : target.substr(slash + 1));
    if (allowUnnamed()) {
        // O_TMPFILE: a regular file in the folder's file system without a name in it; mode is
        // narrowed by the umask as for any new file. It can be put in place only through
        // /proc (linking by the descriptor itself needs a privilege): without /proc the named
        // road is taken from the start.
        fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        struct stat linkable {};
        if (fd >= 0 && ::stat(procPath(fd).c_str(), &linkable) != 0) {
            ::close(fd);
            fd = -1;
        }
        if (fd >= 0) stagingKind = Kind::Unnamed;
    }
    // A file system or a kernel without unnamed files says so in several ways (EOPNOTSUPP,
    // EISDIR from a kernel that takes the flag for O_DIRECTORY, EINVAL): whatever it said, the
    // named road is tried, and its failure is the one reported.
    if (fd < 0) {
        failure = stageNamed(mode);
        if (failure != 0) return;
    }
    struct stat created {};
    if (::fstat(fd, &created) != 0) {
        failure = errno;
        removeNamed();
        ::close(fd);
        fd = -1;
        return;
    }
    device = created.st_dev;
    inode = created.st_ino;
    tell(Step::Opened, stagingKind);
}

StagedFile::~StagedFile() {
    removeNamed();
    if (fd >= 0) ::close(fd);
}

int StagedFile::stageNamed(mode_t mode) {
    stagingKind = Kind::Named;
    for (int attempt = 0;; ++attempt) {
        stagingPath = freeStagingName();
        // O_EXCL: a fresh file of this program's, never one that was there nor a link's target.
        fd = ::open(stagingPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) return 0;
        const int error = errno;
        stagingPath.clear();
        if (error != EEXIST || attempt == 16) return error;
    }
}

std::string StagedFile::freeStagingName() {
    return folder + "/." + baseName + "." + randomSuffix() + std::string(kExtension);
}

int StagedFile::linkUnnamed(const std::string& path) const {
    // AT_SYMLINK_FOLLOW: the link in /proc leads to the open file itself.
    if (::linkat(AT_FDCWD, procPath(fd).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    return errno;
}

void StagedFile::removeNamed() noexcept {
    if (stagingPath.empty()) return;
    // Only while the name still holds the file made here.
    struct stat info {};
    if (::lstat(stagingPath.c_str(), &info) == 0 && info.st_dev == device && info.st_ino == inode)
        ::unlink(stagingPath.c_str());
    stagingPath.clear();
}

int StagedFile::write(const void* data, std::size_t size) noexcept {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // At most 1 GiB a call: Linux writes no more than about 2 GiB at once anyway.
        const ssize_t n = ::write(fd, bytes, std::min<std::size_t>(size, std::size_t{1} << 30));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

int StagedFile::place(const std::string& path, bool replace) {
    if (fd < 0) return EBADF;
    if (!flushed) {
        // The new contents reach the disk before any name leads to them: a crash right after
        // the rename must not leave an empty file where the old one was.
        if (::fsync(fd) != 0) return errno;
        flushed = true;
        tell(Step::Written, stagingKind);
    }
    const auto placed = [this] {
        stagingPath.clear();
        ::close(fd);
        fd = -1;
        return 0;
    };
    if (stagingKind == Kind::Unnamed) {
        struct stat seen {};
        if (!replace || ::lstat(path.c_str(), &seen) != 0) {
            // A free name is taken by the link alone: until then the file has no name at all.
            tell(Step::Placing, stagingKind);
            const int linked = linkUnnamed(path);
            if (linked == 0) return placed();
            if (linked != EEXIST || !replace) return linked;
        }
        // Linux links only to a free name: the file gets a staging name for the moment before
        // the rename over the old one.
        int linked = EEXIST;
        for (int attempt = 0; linked == EEXIST && attempt <= 16; ++attempt) {
            stagingPath = freeStagingName();
            linked = linkUnnamed(stagingPath);
        }
        if (linked != 0) {
            stagingPath.clear();
            return linked;
        }
        tell(Step::Placing, stagingKind);
        if (::rename(stagingPath.c_str(), path.c_str()) != 0) {
            const int error = errno;
            removeNamed();
            return error;
        }
        return placed();
    }
    tell(Step::Placing, stagingKind);
    if (replace) {
        if (::rename(stagingPath.c_str(), path.c_str()) != 0) return errno;
        return placed();
    }
    if (::renameat2(AT_FDCWD, stagingPath.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return placed();
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system that cannot rename without replacing: a hard link takes only a free name.
    if (::link(stagingPath.c_str(), path.c_str()) == 0) {
        ::unlink(stagingPath.c_str());
        return placed();
    }
    if (errno == EEXIST) return EEXIST;
    // Nor hard links (FAT): the name is looked at, then the rename.
    struct stat seen {};
    if (::lstat(path.c_str(), &seen) == 0) return EEXIST;
    if (::rename(stagingPath.c_str(), path.c_str()) != 0) return errno;
    return placed();
}

void StagedFile::setAllowUnnamed(bool allowed) noexcept {
    unnamedAllowed.store(allowed);
}

bool StagedFile::allowUnnamed() noexcept {
    return unnamedAllowed.load();
}

StagedFile::StepObserver StagedFile::setStepObserver(StepObserver observer) noexcept {
    return stepObserver.exchange(observer);
}

bool StagedFile::isStagingName(std::string_view name) noexcept {
    // ".", a name of at least one byte, ".", the suffix, ".tmp".
    if (name.size() < 1 + 1 + 1 + 1 + kExtension.size() || name.front() != '.' ||
        name.substr(name.size() - kExtension.size()) != kExtension)
        return false;
    const std::string_view middle = name.substr(1, name.size() - 1 - kExtension.size());
    const std::size_t dot = middle.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view suffix = middle.substr(dot + 1);
    if (suffix.size() < kShortestSuffix || suffix.size() > kLongestSuffix) return false;
    for (char c : suffix) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
    }
    return true;
}

bool StagedFile::isOwnPrivateFile(const struct stat& info) noexcept {
    // 0600 or narrower (the umask may take more), no other name.
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_nlink == 1 &&
           (info.st_mode & 0177) == 0;
}

std::size_t StagedFile::removeLeftovers(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return 0;
    const int dirFd = ::dirfd(dir);
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isStagingName(entry->d_name)) continue;
        struct stat info {};
        if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // Anything else of that name is someone's own file and stays.
        if (isOwnPrivateFile(info) && ::unlinkat(dirFd, entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

}  // namespace platform
