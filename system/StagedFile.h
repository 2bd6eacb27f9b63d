// A file's new contents written aside and put in place by one rename or link only once they are
// complete and on the disk, so that a program ended at any moment (a crash, a signal, a power
// cut) leaves the old file or the new one, never a half-written one and, where the file system
// allows, no other copy either.
//
// Where the file system offers unnamed files (O_TMPFILE: ext4, xfs, btrfs, tmpfs ...) the
// contents have no name at all until they are linked into place: a program ended before that
// leaves nothing, the kernel frees the file with its last descriptor. A file that replaces
// another needs a name of its own for the moment between the link and the rename over the old
// one, since Linux cannot link over a name. Elsewhere (NFS, FAT, a kernel without O_TMPFILE) the
// contents are written under a hidden name beside the target, ".NAME.SUFFIX.tmp", from the
// start. Both names have the one pattern that removeLeftovers() knows, so a program can clear
// what an ended run left in its own folders when it starts again.
//
// Files are made with the caller's mode, narrowed by the umask as any new file; the folder is
// the target's own, so the rename never crosses file systems.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

class StagedFile {
public:
    // How the contents are kept until they are in place.
    enum class Kind {
        Unnamed,  // O_TMPFILE: no name in the folder until the link
        Named,    // a hidden staging name beside the target from the start
    };
    // What the step observer is told, in this order.
    enum class Step {
        Opened,   // the staging file is there, empty
        Written,  // its contents are complete and on the disk
        Placing,  // the last call before the one that puts it in place
    };

    // Makes the staging file in the folder of target (the target itself is not looked at). An
    // unnamed one where the file system allows it and allowUnnamed() holds, else a named one.
    // ok() says whether it was made; error() is the system's code when not.
    StagedFile(const std::string& target, mode_t mode);
    // Removes the staging file unless it was put in place: an unnamed one goes with its
    // descriptor, a named one is unlinked while its name still holds the file made here.
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    bool ok() const noexcept { return fd >= 0; }
    int error() const noexcept { return failure; }
    Kind kind() const noexcept { return stagingKind; }
    // The staging file, open for reading and writing, until it is placed.
    int descriptor() const noexcept { return fd; }
    // Appends size bytes to the staging file, all of them (a write cut short or interrupted by a
    // signal goes on). 0 when written; else the system's code.
    int write(const void* data, std::size_t size) noexcept;

    // Flushes the contents to the disk and puts them at path (the target, or another name in
    // the same folder). With replace, a file at path is replaced by the rename (whatever it is:
    // the caller decides what may be replaced); without, only a free name is taken and EEXIST
    // says the name is taken. 0 when placed; else the system's code, and the staging file is
    // kept for another try (a free name, or replace after a look at what is there).
    int place(const std::string& path, bool replace);

    // The switch tests use to walk the named road on a file system that has the unnamed one.
    // On by default.
    static void setAllowUnnamed(bool allowed) noexcept;
    static bool allowUnnamed() noexcept;

    // Told of every step of every staged file, on the thread that writes it (tests stop a
    // program there). A plain function, set before any file is staged; none removes it.
    using StepObserver = void (*)(Step step, Kind kind);
    static StepObserver setStepObserver(StepObserver observer) noexcept;

    // Whether name (a file name, no folder) has the staging pattern: a dot, a name, a dot, 11
    // to 13 lowercase letters or digits, ".tmp".
    static bool isStagingName(std::string_view name) noexcept;
    // Removes from folder (not below it) the staging files that an ended run left there: a
    // name of the pattern on a regular file (never a link) of this user's, with one link,
    // that no one but its owner may read or write. Nothing else is touched, so a user's own
    // file is never removed. The number removed.
    static std::size_t removeLeftovers(const std::string& folder);
    // Whether info (an lstat's) is of a file as the staging files are made: a regular file of
    // this user's, with one link, that no one but its owner may read or write.
    static bool isOwnPrivateFile(const struct stat& info) noexcept;

private:
    int stageNamed(mode_t mode);
    std::string freeStagingName();
    int linkUnnamed(const std::string& path) const;
    void removeNamed() noexcept;

    std::string folder;
    std::string baseName;
    std::string stagingPath;  // the named staging file's path
    int fd = -1;
    int failure = 0;
    Kind stagingKind = Kind::Named;
    dev_t device = 0;
    ino_t inode = 0;
    bool flushed = false;
};

}  // namespace platform
