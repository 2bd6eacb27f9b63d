// Staged files on both roads, the unnamed temporary file and the named one: what is in the
// folder at every step (the unnamed road names nothing until the file is in place), what is put
// in place, what a file destroyed before that leaves (nothing), free names and taken ones, and
// which leftovers the start-up clean-up removes: its own pattern only, never a user's file.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "system/StagedFile.h"
#include "tests/textengine/TempDir.h"

namespace {

using ::platform::StagedFile;
using Kind = StagedFile::Kind;
using Step = StagedFile::Step;
using encengine::test::TempDir;

std::set<std::string> namesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(int fd, const std::string& text) {
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

bool fileSystemHasUnnamedFiles(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

std::vector<std::pair<Step, Kind>> observed;
void record(Step step, Kind kind) {
    observed.emplace_back(step, kind);
}

// Each road, forced by the switch, over a fresh folder; the umask as a careful user's.
class StagedFileRoad : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        if (GetParam() == Kind::Unnamed && !fileSystemHasUnnamedFiles(dir.path))
            GTEST_SKIP() << "no unnamed temporary files on this file system";
        StagedFile::setAllowUnnamed(GetParam() == Kind::Unnamed);
        savedMask = ::umask(022);
        observed.clear();
        StagedFile::setStepObserver(record);
    }
    void TearDown() override {
        StagedFile::setStepObserver(nullptr);
        StagedFile::setAllowUnnamed(true);
        ::umask(savedMask);
    }
    // The staging names in the folder.
    std::vector<std::string> staged() const {
        std::vector<std::string> names;
        for (const std::string& name : namesIn(dir.path))
            if (StagedFile::isStagingName(name)) names.push_back(name);
        return names;
    }

    TempDir dir;
    mode_t savedMask = 0;
};

TEST_P(StagedFileRoad, NamesNothingButTheWholeFileInPlace) {
    for (const bool replacing : {false, true}) {
        SCOPED_TRACE(replacing ? "over a file" : "a new file");
        const std::filesystem::path target = dir.path / (replacing ? "over.txt" : "new.txt");
        if (replacing) dir.write("over.txt", "the old text");
        const std::set<std::string> before = namesIn(dir.path);
        observed.clear();
        {
            StagedFile file(target.string(), 0600);
            ASSERT_TRUE(file.ok()) << file.error();
            EXPECT_EQ(file.kind(), GetParam());
            writeAll(file.descriptor(), "the new text");
            // Written, not yet placed: the old file is whole; on the unnamed road nothing else
            // has a name, on the named one only the staging file beside the target.
            EXPECT_EQ(contentsOf(target), replacing ? "the old text" : "");
            const std::vector<std::string> names = staged();
            if (GetParam() == Kind::Unnamed) {
                EXPECT_EQ(namesIn(dir.path), before);
            } else {
                ASSERT_EQ(names.size(), 1u);
                EXPECT_EQ(names[0].rfind("." + target.filename().string() + ".", 0), 0u) << names[0];
            }
            ASSERT_EQ(file.place(target.string(), true), 0);
            EXPECT_EQ(file.descriptor(), -1);
        }
        EXPECT_EQ(contentsOf(target), "the new text");
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        EXPECT_TRUE(staged().empty());
        const std::vector<std::pair<Step, Kind>> steps = {
            {Step::Opened, GetParam()}, {Step::Written, GetParam()}, {Step::Placing, GetParam()}};
        EXPECT_EQ(observed, steps);
    }
}

TEST_P(StagedFileRoad, TheUmaskNarrowsTheMode) {
    ::umask(0277);
    const std::filesystem::path target = dir.path / "narrow.txt";
    StagedFile file(target.string(), 0600);
    ASSERT_TRUE(file.ok());
    ASSERT_EQ(file.place(target.string(), false), 0);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0400u);
}

TEST_P(StagedFileRoad, AFileNeverPlacedLeavesNothing) {
    dir.write("kept.txt", "the old text");
    const std::set<std::string> before = namesIn(dir.path);
    {
        StagedFile file((dir.path / "kept.txt").string(), 0600);
        ASSERT_TRUE(file.ok());
        writeAll(file.descriptor(), "never placed");
    }
    EXPECT_EQ(namesIn(dir.path), before);
    EXPECT_EQ(contentsOf(dir.path / "kept.txt"), "the old text");
}

TEST_P(StagedFileRoad, WithoutReplaceOnlyAFreeNameIsTaken) {
    dir.write("IMG.JPG", "the older picture");
    ASSERT_EQ(::symlink("nowhere", (dir.path / "IMG (1).JPG").c_str()), 0);  // a dangling link takes a name too
    StagedFile file((dir.path / "IMG.JPG").string(), 0600);
    ASSERT_TRUE(file.ok());
    writeAll(file.descriptor(), "the new picture");
    EXPECT_EQ(file.place((dir.path / "IMG.JPG").string(), false), EEXIST);
    EXPECT_EQ(file.place((dir.path / "IMG (1).JPG").string(), false), EEXIST);
    ASSERT_EQ(file.place((dir.path / "IMG (2).JPG").string(), false), 0);
    EXPECT_EQ(contentsOf(dir.path / "IMG.JPG"), "the older picture");
    EXPECT_EQ(contentsOf(dir.path / "IMG (2).JPG"), "the new picture");
    EXPECT_EQ(namesIn(dir.path), (std::set<std::string>{"IMG.JPG", "IMG (1).JPG", "IMG (2).JPG"}));
}

TEST_P(StagedFileRoad, ALongNameKeepsItsStagingNameWithinTheBound) {
    // 84 characters of three bytes each: 252 bytes, near NAME_MAX; the staging name is cut at
    // a character's boundary and stays below 256 bytes.
    std::string name;
    for (int i = 0; i < 84; ++i) name += "\xE6\x96\x87";
    const std::filesystem::path target = dir.path / name;
    StagedFile file(target.string(), 0600);
    ASSERT_TRUE(file.ok()) << file.error();
    if (GetParam() == Kind::Named) {
        const std::vector<std::string> names = staged();
        ASSERT_EQ(names.size(), 1u);
        EXPECT_LT(names[0].size(), 256u);
        EXPECT_EQ((names[0].size() - 1 - 1 - 12 - 4) % 3, 0u) << "cut inside a character";
    }
    ASSERT_EQ(file.place(target.string(), false), 0);
    EXPECT_EQ(namesIn(dir.path), (std::set<std::string>{name}));
}

INSTANTIATE_TEST_SUITE_P(Roads, StagedFileRoad, ::testing::Values(Kind::Unnamed, Kind::Named),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return info.param == Kind::Unnamed ? std::string("Unnamed") : std::string("Named");
                         });

TEST(StagedFile, TheStagingPattern) {
    struct Row {
        const char* name;
        bool staging;
    };
    const Row rows[] = {
        {".notes.txt.0123456789ab.tmp", true},   // this version's and the steganograms' earlier
        {".notes.txt.3k9x2m1qa0b7c.tmp", true},  // the texts' earlier: base 36, 13 places
        {".a.0123456789a.tmp", true},            // 11 places: the shortest taken
        {".notes.txt.tmp", false},               // no suffix
        {".notes.txt.0123456789.tmp", false},    // 10 places: a name a person may give
        {"notes.txt.0123456789ab.tmp", false},   // not hidden
        {".notes.txt.0123456789AB.tmp", false},  // upper case
        {".notes.txt.0123456789abcd.tmp", false},  // 14 places
        {".notes.txt.01234-6789ab.tmp", false},
        {"..0123456789ab.tmp", false},           // no name
        {".notes.txt.0123456789ab.tmp~", false},
        {".notes.txt.0123456789ab.TMP", false},
        {".tmp", false},
        {"", false},
    };
    for (const Row& row : rows) EXPECT_EQ(StagedFile::isStagingName(row.name), row.staging) << row.name;
}

TEST(StagedFile, RemovesItsOwnLeftoversAndNothingElse) {
    TempDir dir;
    const mode_t savedMask = ::umask(0);
    const auto make = [&dir](const std::string& name, mode_t mode) {
        const std::filesystem::path path = dir.write(name, "a text");
        ::chmod(path.c_str(), mode);
        return path;
    };
    // Left by ended runs: removed.
    make(".diary.txt.3k9x2m1qa0b7c.tmp", 0600);
    make(".holiday.jpg.0123456789ab.tmp", 0400);
    // Kept: another pattern, others may read it, a second name, a link, a folder, below.
    make(".mine.txt.tmp", 0600);
    make(".shared.txt.0123456789ab.tmp", 0644);
    make(".run.sh.0123456789ab.tmp", 0700);
    const std::filesystem::path twice = make(".twice.txt.0123456789ab.tmp", 0600);
    ASSERT_EQ(::link(twice.c_str(), (dir.path / "twice.txt").c_str()), 0);
    const std::filesystem::path target = make("target.txt", 0600);
    ASSERT_EQ(::symlink(target.c_str(), (dir.path / ".link.txt.0123456789ab.tmp").c_str()), 0);
    std::filesystem::create_directory(dir.path / ".folder.0123456789ab.tmp");
    make("below/.deep.txt.0123456789ab.tmp", 0600);
    std::set<std::string> kept = {".mine.txt.tmp", ".shared.txt.0123456789ab.tmp", ".run.sh.0123456789ab.tmp",
                                  ".twice.txt.0123456789ab.tmp", "twice.txt", "target.txt",
                                  ".link.txt.0123456789ab.tmp", ".folder.0123456789ab.tmp", "below"};
    if (::geteuid() == 0) {
        // Another user's file of the pattern.
        const std::filesystem::path theirs = make(".theirs.txt.0123456789ab.tmp", 0600);
        ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
        kept.insert(".theirs.txt.0123456789ab.tmp");
    }
    ::umask(savedMask);
    EXPECT_EQ(StagedFile::removeLeftovers(dir.path.string()), 2u);
    EXPECT_EQ(namesIn(dir.path), kept);
    EXPECT_EQ(namesIn(dir.path / "below"), (std::set<std::string>{".deep.txt.0123456789ab.tmp"}));
    EXPECT_EQ(StagedFile::removeLeftovers((dir.path / "missing").string()), 0u);
}

}  // namespace
