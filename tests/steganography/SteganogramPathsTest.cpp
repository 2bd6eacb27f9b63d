// What a steganogram is written to and read from: every kind of thing that can be at the path
// (nothing, a file, links, a directory, a named pipe, a device, a file in a read-only
// directory), against the writers (Embed::go, the session's export, failing and succeeding) and
// the readers (Extract::go, the session's import, the frame-header reader). A writer replaces
// only a regular file, and only once it has succeeded; a failure leaves the directory exactly as
// it was; a reader refuses anything but a regular file without opening it, so nothing blocks.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Platform.h"
#include "encengine/steganography/Embed.h"
#include "encengine/steganography/Extract.h"
#include "encengine/steganography/FileOutputStream.h"
#include "encengine/textengine/Encryptor.h"
#include "tests/common/Expect.h"
#include "tests/common/TestSupport.h"
#include "tests/steganography/JpegTestSupport.h"
#include "tests/textengine/TempDir.h"

namespace encengine {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Everything in a directory tree: per entry its type, mode and contents (a file's bytes, a
// link's target), and for regular files the inode, so that a file replaced by one with equal
// contents still shows.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) != 0) continue;
        std::string what = std::to_string(info.st_mode) + " ";
        if (S_ISREG(info.st_mode)) {
            const ByteArray bytes = test::readFile(entry.path().string());
            what += std::to_string(info.st_ino) + " " + std::string(bytes.begin(), bytes.end());
        } else if (S_ISLNK(info.st_mode)) {
            what += fs::read_symlink(entry.path()).string();
        } else if (S_ISCHR(info.st_mode)) {
            what += std::to_string(info.st_rdev);
        }
        out[fs::relative(entry.path(), dir).string()] = what;
    }
    return out;
}

const RawImage& carrier() {
    static const RawImage picture = test::texturedPicture(160, 96, 4);
    return picture;
}

// A steganogram of "hidden" under the session password "abc", for the readers.
const ByteArray& steganogram() {
    static const ByteArray file = [] {
        TempDir dir;
        const std::string path = (dir.path / "made.jpg").string();
        Encryptor(u"abc", 0, 2, true).exportTextToSteganogram(u"hidden", carrier(), path, 85);
        return test::readFile(path);
    }();
    return file;
}

struct PathKind {
    const char* name;
    // Puts the thing at `path` (a regular file holds `contents`); false when the system does
    // not allow it here (a device node needs the privilege and a file system that takes it).
    std::function<bool(const fs::path& path, const ByteArray& contents)> make;
    // Writers replace it; otherwise they refuse it before any work.
    bool writable;
    // Readers read it as the file it is or leads to.
    bool readable;
};

const std::vector<PathKind>& pathKinds() {
    static const std::vector<PathKind> kinds{
        {"nothing", [](const fs::path&, const ByteArray&) { return true; }, true, false},
        {"regular file",
         [](const fs::path& p, const ByteArray& c) {
             test::writeFile(p.string(), c);
             fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write);
             return true;
         },
         true, true},
        {"hard link",
         [](const fs::path& p, const ByteArray& c) {
             test::writeFile(p.string() + ".other", c);
             return ::link((p.string() + ".other").c_str(), p.c_str()) == 0;
         },
         true, true},
        {"symbolic link to a file",
         [](const fs::path& p, const ByteArray& c) {
             test::writeFile(p.string() + ".target", c);
             fs::create_symlink(p.filename().string() + ".target", p);
             return true;
         },
         false, true},
        {"dangling symbolic link",
         [](const fs::path& p, const ByteArray&) {
             fs::create_symlink(p.filename().string() + ".nowhere", p);
             return true;
         },
         false, false},
        {"directory", [](const fs::path& p, const ByteArray&) { return fs::create_directory(p); },
         false, false},
        {"named pipe",
         [](const fs::path& p, const ByteArray&) { return ::mkfifo(p.c_str(), 0644) == 0; }, false,
         false},
        {"character device (the numbers of /dev/null)",
         [](const fs::path& p, const ByteArray&) {
             return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
         },
         false, false},
    };
    return kinds;
}

// A fresh directory holding one thing at "out.jpg".
struct Scene {
    TempDir dir;
    fs::path path = dir.path / "out.jpg";
    bool made;
    Scene(const PathKind& kind, const ByteArray& contents) : made(kind.make(path, contents)) {}
};

// Writers: each either fails (and must leave the directory as it was) or succeeds (and must
// change only the path, to a regular file that reads back).
using Writer = std::function<void(const std::string& path)>;

void expectWriterRespectsThePath(const char* writerName, const Writer& write, bool fails) {
    for (const PathKind& kind : pathKinds()) {
        SCOPED_TRACE(std::string(writerName) + " to " + kind.name);
        Scene scene(kind, test::bytesOf("precious"));
        if (!scene.made) continue;  // not allowed on this system
        const auto before = snapshot(scene.dir.path);
        bool failed = false;
        try {
            write(scene.path.string());
        } catch (const Exception& e) {
            failed = true;
            if (!kind.writable) {
                EXPECT_STREQ(
                    e.what(),
                    ("cannot write " + scene.path.string() + ": not a regular file").c_str());
            }
        }
        EXPECT_EQ(failed, fails || !kind.writable);
        const auto after = snapshot(scene.dir.path);
        if (failed) {
            EXPECT_EQ(after, before) << "a failed write changes nothing";
            continue;
        }
        // Only the path changed, and it holds a new regular file with the old one's mode.
        auto rest = after;
        rest.erase("out.jpg");
        auto restBefore = before;
        restBefore.erase("out.jpg");
        EXPECT_EQ(rest, restBefore);
        struct stat info {};
        ASSERT_EQ(::lstat(scene.path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        if (std::string(kind.name) == "regular file") {
            EXPECT_EQ(info.st_mode & 0777, 0600u);
        }
        if (std::string(kind.name) == "hard link") {
            EXPECT_EQ(test::readFile(scene.path.string() + ".other"), test::bytesOf("precious"));
        }
        EXPECT_EQ(test::decodePixels(test::readFile(scene.path.string())).error, "");
    }
}

TEST(SteganogramPaths, EmbedReplacesOnlyRegularFiles) {
    expectWriterRespectsThePath(
        "Embed::go",
        [](const std::string& path) {
            Embed::go(test::bytesOf("k"), test::bytesOf("payload"), carrier(), path, 80);
        },
        false);
}

// A write that fails in the middle of the picture (the file-size limit of the process stops
// it): the temporary file goes, the path stays as it was.
void embedPastTheFileSizeLimit(const RawImage& picture) {
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    expectWriterRespectsThePath(
        "Embed::go past the file-size limit",
        [&picture](const std::string& path) {
            Embed::go(test::bytesOf("k"), test::bytesOf("payload"), picture, path, 80);
        },
        true);
    test::endChildProcess();
}

// A steganogram holds a secret: a new one is readable by its owner alone (0600, narrowed
// further by a stricter umask), and one that replaces a file is never wider than 0600 nor than
// the file it replaces.
TEST(SteganogramPaths, WrittenSteganogramsAreForTheOwnerAlone) {
    struct Case {
        const char* name;
        mode_t umask;
        mode_t before;  // 0: nothing at the path
        mode_t after;
    };
    const Case cases[] = {
        {"new, umask 022", 022, 0, 0600},
        {"new, umask 277", 0277, 0, 0400},
        {"replacing 0644", 022, 0644, 0600},
        {"replacing 0400", 022, 0400, 0400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path path = dir.path / "out.jpg";
        if (c.before != 0) {
            test::writeFile(path.string(), test::bytesOf("older"));
            ASSERT_EQ(::chmod(path.c_str(), c.before), 0);
        }
        const mode_t saved = ::umask(c.umask);
        Embed::go(test::bytesOf("k"), test::bytesOf("payload"), carrier(), path.string(), 80);
        ::umask(saved);
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.after);
    }
}

TEST(SteganogramPaths, AnEmbedThatCannotWriteLeavesThePathAsItWas) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const RawImage picture = test::texturedPicture(400, 300, 7);
    EXPECT_EXIT(embedPastTheFileSizeLimit(picture), ::testing::ExitedWithCode(0), "");
}

TEST(SteganogramPaths, ExportReplacesOnlyRegularFilesAndOnlyOnceVerified) {
    Encryptor session(u"abc", 0, 2, true);
    expectWriterRespectsThePath(
        "a verified export",
        [&](const std::string& path) {
            session.exportTextToSteganogram(u"hidden", carrier(), path, 85);
            EXPECT_EQ(session.importTextFromSteganogram(path, -1, -1), u"hidden");
        },
        false);
    expectWriterRespectsThePath(
        "an export into a carrier too small",
        [&](const std::string& path) {
            session.exportTextToSteganogram(u"no room for this",
                                            test::uniformPicture(16, 16, 0x808080), path, 85);
        },
        true);
}

// A file in a directory that takes no new files: the export cannot write beside it, or (for a
// privileged user, whom the mode does not stop) fails its verification; either way the file
// keeps its contents and nothing else appears.
TEST(SteganogramPaths, AFailedExportLeavesAFileInAReadOnlyDirectory) {
    TempDir dir;
    const fs::path locked = dir.path / "locked";
    fs::create_directory(locked);
    test::writeFile((locked / "out.jpg").string(), test::bytesOf("precious"));
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const auto before = snapshot(dir.path);
    Encryptor session(u"abc", 0, 2, true);
    EXPECT_ANY_THROW(session.exportTextToSteganogram(u"no room for this",
                                                     test::uniformPicture(16, 16, 0x808080),
                                                     (locked / "out.jpg").string(), 85));
    EXPECT_EQ(snapshot(dir.path), before);
}

TEST(SteganogramPaths, ReadersRefuseAnythingButARegularFileWithoutOpeningIt) {
    Encryptor session(u"abc", 0, 2, true);
    for (const PathKind& kind : pathKinds()) {
        SCOPED_TRACE(kind.name);
        Scene scene(kind, steganogram());
        if (!scene.made) continue;
        const std::string path = scene.path.string();
        const auto before = snapshot(scene.dir.path);
        const std::vector<std::pair<const char*, std::function<void()>>> readers{
            {"import, size from the file",
             [&] { EXPECT_EQ(session.importTextFromSteganogram(path, -1, -1), u"hidden"); }},
            {"import, size given",
             [&] { EXPECT_EQ(session.importTextFromSteganogram(path, 160, 96), u"hidden"); }},
            {"frame header", [&] { EXPECT_EQ(platform::ImageSize::ofJpegFile(path).width, 160); }},
            {"Extract::go", [&] { Extract::go(test::bytesOf("k"), path); }},
        };
        for (const auto& [name, read] : readers) {
            SCOPED_TRACE(name);
            if (kind.readable) {
                try {
                    read();
                } catch (const Exception& e) {
                    // Extract::go under another key reads noise, which it may report.
                    EXPECT_EQ(std::string(name), "Extract::go") << e.what();
                }
                continue;
            }
            try {
                read();
                ADD_FAILURE() << "read";
            } catch (const IOError& e) {
                const std::string message = e.what();
                if (std::string(kind.name) == "nothing" ||
                    std::string(kind.name) == "dangling symbolic link") {
                    EXPECT_EQ(message, "cannot open " + path + ": No such file or directory");
                } else {
                    EXPECT_EQ(message, "cannot read " + path + ": not a regular file");
                }
            }
        }
        EXPECT_EQ(snapshot(scene.dir.path), before);
    }
}

// The stream onto a path that Embed::go no longer uses itself refuses the same things: it
// truncates a regular file, and opens neither a pipe nor a device nor a link.
TEST(SteganogramPaths, FileOutputStreamOpensOnlyRegularFiles) {
    for (const PathKind& kind : pathKinds()) {
        SCOPED_TRACE(kind.name);
        Scene scene(kind, test::bytesOf("precious"));
        if (!scene.made) continue;
        const auto before = snapshot(scene.dir.path);
        const bool regular = kind.writable;
        try {
            FileOutputStream out(scene.path.string());
            out.write(test::bytesOf("new"));
            out.close();
            EXPECT_TRUE(regular);
            EXPECT_EQ(test::readFile(scene.path.string()), test::bytesOf("new"));
        } catch (const IOError& e) {
            EXPECT_FALSE(regular) << e.what();
            EXPECT_STREQ(e.what(),
                         ("cannot write " + scene.path.string() + ": not a regular file").c_str());
            EXPECT_EQ(snapshot(scene.dir.path), before);
        }
    }
}

}  // namespace
}  // namespace encengine
