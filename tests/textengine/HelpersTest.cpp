/*
 * Exercises the static helpers: xor, concatenation, sub-arrays and hex; periodic insertion; file
 * sizes under locales with custom numpunct facets; name and path utilities; last-match replacement
 * and regex counts; UTF-8 text files; directory size and deletion; date patterns; and memory
 * limits. File tests work in TempDir directories. The HelpersDates fixture sets TZ to UTC for each
 * date test and restores the previous value afterwards. The last test lowers RLIMIT_AS and
 * restores it before checking.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Platform.h"
#include "encengine/foundation/Strings.h"
#include "encengine/textengine/Helpers.h"
#include "encengine/textengine/InterruptedError.h"
#include "tests/common/Expect.h"
#include "tests/common/TestSupport.h"
#include "tests/textengine/TempDir.h"

namespace encengine {
namespace {

namespace fs = std::filesystem;
using test::hex;

TEST(Helpers, ByteHelpers) {
    // The key repeats over the data: 00^01, ff^02, 00^01, ff^02, 0f^01 give 01 fd 01 fd 0e.
    EXPECT_EQ(Helpers::xorit(hex("00ff00ff0f"), hex("0102")), hex("01fd01fd0e"));
    EXPECT_EQ(Helpers::xorit({}, hex("01")), ByteArray{});
    // The result follows the data's length; key bytes past it are unused.
    EXPECT_EQ(Helpers::xorit(hex("aa"), hex("0102030405")), hex("ab"));
    // An empty key used to fall back to a fixed built-in key byte; now it is refused.
    EXPECT_TRUE(test::raises<InvalidArgumentError>([] { Helpers::xorit(hex("00"), {}); },
                                                   "xor key is empty"));

    EXPECT_EQ(Helpers::concat(hex("01"), ByteArray{}, hex("0203")), hex("010203"));
    EXPECT_EQ(Helpers::concat(std::vector<ByteArray>{hex("0a"), hex("0b0c")}), hex("0a0b0c"));
    EXPECT_EQ(Helpers::concat(std::vector<ByteArray>{}), ByteArray{});

    // Arguments are start and length: bytes 1 and 2.
    EXPECT_EQ(Helpers::getSubarray(hex("00010203"), 1, 2), hex("0102"));
    // A start equal to the size with length 0 is allowed and gives an empty array.
    EXPECT_EQ(Helpers::getSubarray(hex("00010203"), 4, 0), ByteArray{});
    // 1 + 2 runs past the two bytes.
    EXPECT_THROW(Helpers::getSubarray(hex("0001"), 1, 2), IndexError);
    EXPECT_THROW(Helpers::getSubarray(hex("0001"), -1, 1), IndexError);
    // A negative length raises its own error type rather than IndexError.
    EXPECT_THROW(Helpers::getSubarray(hex("0001"), 0, -1), NegativeArraySizeError);

    // Two uppercase digits per byte; 80 and ff show that signed bytes print as their unsigned
    // values.
    EXPECT_EQ(Helpers::byteArrayToHexString(hex("007f80ff1a")), u"007F80FF1A");
    EXPECT_EQ(Helpers::byteArrayToHexString({}), u"");
}

TEST(Helpers, HexStringToByteArray) {
    // Lower- and uppercase digits are both read.
    EXPECT_EQ(Helpers::hexStringToByteArray(u"0aFf7c"), hex("0aff7c"));
    EXPECT_EQ(Helpers::hexStringToByteArray(u""), ByteArray{});
    // A character that is no hex digit used to turn silently into a wrong byte.
    EXPECT_TRUE(test::raises<DataFormatError>([] { Helpers::hexStringToByteArray(u"0g"); },
                                              "not a hex digit at index 1"));
    // A fullwidth digit is refused too; only ASCII hex digits count.
    EXPECT_TRUE(test::raises<DataFormatError>([] { Helpers::hexStringToByteArray(u"\uff10a"); },
                                              "not a hex digit at index 0"));
    EXPECT_TRUE(test::raises<DataFormatError>([] { Helpers::hexStringToByteArray(u"-1"); },
                                              "not a hex digit at index 0"));
    // An odd count leaves the last digit without a partner; its pair is read at index 3 of 3.
    EXPECT_TRUE(test::raises<IndexError>([] { Helpers::hexStringToByteArray(u"abc"); },
                                         "Index 3 out of bounds for length 3"));
}

TEST(Helpers, InsertTextPeriodically) {
    struct Case {
        std::u16string text, insert;
        int period;
        std::u16string expected;
    } cases[] = {
        {u"abcdefg", u" ", 3, u"abc def g"},  {u"abcdefg", u" ", 7, u"abcdefg"},
        {u"abcdefg", u" ", 8, u"abcdefg"},    {u"abcdefg", u" ", 0, u"abcdefg"},
        {u"abcdefg", u" ", -2, u"abcdefg"},   {u"", u" ", 3, u""},
        {u"abcdef", u"--", 2, u"ab--cd--ef"}, {u"a\U0001F600b", u"|", 1, u"a|\xD83D|\xDE00|b"},
    };
    // Inserts go only between groups, never at the end. A period of zero or less, or at least the
    // text's length, changes nothing. The period counts UTF-16 units, so the last case splits a
    // surrogate pair.
    for (const auto& c : cases) {
        EXPECT_EQ(Helpers::insertTextPeriodically(c.text, c.insert, c.period), c.expected);
    }
}

// Decimal comma, a point between thousands, like many European locales.
struct CommaDecimals : std::numpunct<wchar_t> {
    // A decimal comma, a chosen group separator and groups of three digits.
    explicit CommaDecimals(wchar_t separator) : separator(separator) {}
    wchar_t do_decimal_point() const override { return L','; }
    wchar_t do_thousands_sep() const override { return separator; }
    std::string do_grouping() const override { return "\3"; }
    wchar_t separator;
};

TEST(Helpers, FormatedFileSize) {
    const std::locale classic = std::locale::classic();
    // Each locale takes the new facet and manages its lifetime.
    const std::locale comma(classic, new CommaDecimals(L'.'));
    const std::locale narrowSpace(classic, new CommaDecimals(L'\u202F'));
    struct Case {
        std::int64_t size;
        const char16_t* classic;
        const char16_t* comma;
    } cases[] = {
        {0, u"0 B", u"0 B"},
        {1023, u"1023 B", u"1023 B"},
        {-5, u"-5 B", u"-5 B"},
        {1024, u"1.00 kB", u"1,00 kB"},
        {1536, u"1.50 kB", u"1,50 kB"},
        {1152, u"1.12 kB", u"1,12 kB"},            // 1.125: a tie, rounded to even
        {1408, u"1.38 kB", u"1,38 kB"},            // 1.375
        {1048575, u"1024.00 kB", u"1.024,00 kB"},  // the unit is chosen before rounding
        {1048576, u"1.00 MB", u"1,00 MB"},
        {1073741824, u"1.00 GB", u"1,00 GB"},
        {1099511627776, u"1.00 TB", u"1,00 TB"},
        {1125899906842624, u"1.00 PB", u"1,00 PB"},
        {1152921504606846976, u"1.00 EB", u"1,00 EB"},
        {INT64_MAX, u"8.00 EB", u"8,00 EB"},
    };
    // Units step by 1024. Below 1024 the size prints as whole bytes, negatives included; above,
    // with two decimals and ties rounded to even. 1048575 / 1024 = 1023.999, so kB is chosen first
    // and it rounds to 1024.00.
    for (const auto& c : cases) {
        EXPECT_EQ(Helpers::getFormatedFileSize(c.size, classic), c.classic) << c.size;
        EXPECT_EQ(Helpers::getFormatedFileSize(c.size, comma), c.comma) << c.size;
    }
    // Grouping uses whatever separator the facet gives, here a narrow no-break space.
    EXPECT_EQ(Helpers::getFormatedFileSize(1048575, narrowSpace), u"1\u202F024,00 kB");
    // Without a locale argument the global locale is used.
    EXPECT_EQ(Helpers::getFormatedFileSize(1024), u"1.00 kB");  // the global locale, "C" here
}

TEST(Helpers, NamesAndPaths) {
    // Only a trailing "." + ext is removed; a name ending in ext with no dot before it stays.
    EXPECT_EQ(Helpers::removeExt(u"photo.jpg", u"jpg"), u"photo");
    EXPECT_EQ(Helpers::removeExt(u"a.b.jpg", u"jpg"), u"a.b");
    EXPECT_EQ(Helpers::removeExt(u"photo.png", u"jpg"), u"photo.png");
    EXPECT_EQ(Helpers::removeExt(u"photojpg", u"jpg"), u"photojpg");

    const fs::path archive = "dir/a.tar.gz", plain = "dir/noext";
    // A null path gives no value; a name with no dot gives the whole name.
    EXPECT_EQ(Helpers::getFileExt(nullptr), std::nullopt);
    EXPECT_EQ(Helpers::getFileExt(&archive), u"gz");
    EXPECT_EQ(Helpers::getFileExt(&plain), u"noext");

    struct Case {
        std::u16string path, first, withLfs;
    } cases[] = {
        {u"/a/b", u"a", u"/a"}, {u"a/b/c", u"a", u"/a"}, {u"/a", u"a", u"/a"},
        {u"a/b", u"a", u"a/b"}, {u"a", u"a", u"/a"},     {u"", u"", u"/"},
        {u"//a", u"", u"/"},
    };
    // One leading slash is dropped, then the text up to the next slash is taken, so "//a" gives an
    // empty name. The LFS form's results are those in the table.
    for (const auto& c : cases) {
        EXPECT_EQ(Helpers::getFirstDirFromFilepath(c.path), c.first);
        EXPECT_EQ(Helpers::getFirstDirFromFilepathWithLFS(c.path), c.withLfs);
    }
    // A path of slashes only has no first name and throws.
    EXPECT_THROW(Helpers::getFirstDirFromFilepath(u"/"), IndexError);
    EXPECT_THROW(Helpers::getFirstDirFromFilepath(u"///"), IndexError);

    // On this platform backslashes become slashes here, while the Unix form leaves them as they
    // are.
    EXPECT_EQ(Helpers::convertToCurrentFileSeparator(u"a\\b/c"), u"a/b/c");
    EXPECT_EQ(Helpers::convertToUnixFileSeparator(u"a/b\\c"), u"a/b\\c");
    // The last component is kept; a trailing slash leaves it empty.
    EXPECT_EQ(Helpers::fileListToNameStringArray({"/x/a.jpg", "b", "/c/"}),
              (std::vector<std::u16string>{u"a.jpg", u"b", u""}));

    // The filter wants the name to end in a dot and the extension.
    const Helpers::OnlyExt filter = Helpers().getOnlyExtFF(u"enc");
    EXPECT_TRUE(filter.accept("/", u"x.enc"));
    EXPECT_FALSE(filter.accept("/", u"xenc"));
    EXPECT_FALSE(Helpers::getOnlyExtFilenameFilter(u"enc").accept("/", u"x.enc.txt"));

    auto list = Strings::newList();
    list->add(u"one");
    list->add(u"two");
    EXPECT_EQ(Helpers::listToStringArray(*list), (std::vector<std::u16string>{u"one", u"two"}));
}

TEST(Helpers, TextReplacements) {
    // In each line of the text, the last dot is replaced; lines without a dot stay.
    EXPECT_EQ(Helpers::replaceLastDot(u"a.b.c", u"_"), u"a.b_c");
    EXPECT_EQ(Helpers::replaceLastDot(u"photo.jpg", u".f5."), u"photo.f5.jpg");
    EXPECT_EQ(Helpers::replaceLastDot(u"a.b\nc.d.e\r\nf", u"!"), u"a!b\nc.d!e\r\nf");
    EXPECT_EQ(Helpers::replaceLastDot(u"none", u"!"), u"none");
    EXPECT_EQ(Helpers::replaceLastDot(u"", u"!"), u"");
    // "$1" is inserted as plain text, not as a group reference.
    EXPECT_EQ(Helpers::replaceLastDot(u".\n.", u"$1"), u"$1\n$1");

    EXPECT_EQ(Helpers::replaceLast(u"a-b-c", u"-", u"+"), u"a-b+c");
    EXPECT_EQ(Helpers::replaceLast(u"a-b-c", u"b-c", u""), u"a-");
    EXPECT_EQ(Helpers::replaceLast(u"abc", u"x", u"+"), u"abc");
    // An empty target matches at the very end, so the replacement is appended.
    EXPECT_EQ(Helpers::replaceLast(u"abc", u"", u"+"), u"abc+");

    // The pattern is a regex; the byte overload reads its bytes as UTF-8, so the two é are
    // counted.
    EXPECT_EQ(Helpers::regexGetCountOf(u"/a/b/c", u"/"), 3);
    EXPECT_EQ(Helpers::regexGetCountOf(test::bytesOf("\xc3\xa9t\xc3\xa9"), u"\u00e9"), 2);
    EXPECT_EQ(Helpers::regexGetCountOf(u"aXbYc", u"[A-Z]"), 2);
}

TEST(Helpers, SaveAndLoadText) {
    const test::TempDir dir;
    const fs::path file = dir.path / "t.txt";
    // Saving and loading trims each line, turns CR LF and lone CR into LF, keeps empty lines and
    // ends the text with one LF.
    Helpers::saveStringToFile(file, u"  caf\u00e9 \r\nb\rc\n\n\t d\U0001F600 ");
    EXPECT_EQ(Helpers::loadStringFromFile(file), u"caf\u00e9\nb\nc\n\nd\U0001F600\n");
    Helpers::saveStringToFile(file, u"x\n");
    EXPECT_EQ(Helpers::loadStringFromFile(file), u"x\n");
    Helpers::saveStringToFile(file, u"");
    EXPECT_EQ(Helpers::loadStringFromFile(file), u"");

    // A text UTF-8 cannot carry is refused before the file is touched.
    Helpers::saveStringToFile(file, u"kept");
    // The lone surrogate is refused before writing, so the file still holds "kept".
    EXPECT_THROW(Helpers::saveStringToFile(file, u"a\xD800"), InvalidStateError);
    EXPECT_EQ(Helpers::loadStringFromFile(file), u"kept\n");

    EXPECT_THROW(Helpers::loadStringFromFile(dir.path / "missing"), IOError);
    EXPECT_THROW(Helpers::saveStringToFile(dir.path / "no" / "such" / "dir", u"x"), IOError);
    // A cut UTF-8 sequence makes the load fail with IOError.
    EXPECT_THROW(Helpers::loadStringFromFile(dir.write("cut.txt", "ab\xe2\x82")), IOError);
}

TEST(Helpers, DirectorySizeAndDeletion) {
    // outside holds the link targets, so the deletion check can find them afterwards.
    const test::TempDir dir, outside;
    dir.write("a.bin", std::string(100, 'a'));
    dir.write("sub/b.bin", std::string(20, 'b'));
    dir.write("sub/deeper/c.bin", std::string(3, 'c'));
    fs::create_directory(dir.path / "empty");
    outside.write("big.bin", std::string(5000, 'x'));
    fs::create_directory_symlink(outside.path, dir.path / "link");
    fs::create_symlink(outside.path / "big.bin", dir.path / "filelink");

    // A link to a directory is not followed; a link to a file counts the file.
    EXPECT_EQ(Helpers::getDirectorySize(dir.path), 100 + 20 + 3 + 5000);
    EXPECT_EQ(Helpers::getDirectorySizeWithInterruptionCheck(dir.path), 5123);
    // A regular file or a missing path gives -1 here; the interruptible form raises instead.
    EXPECT_EQ(Helpers::getDirectorySize(dir.path / "a.bin"), -1);
    EXPECT_EQ(Helpers::getDirectorySize(dir.path / "missing"), -1);
    EXPECT_TRUE(test::raises<InterruptedError>(
        [&] { Helpers::getDirectorySizeWithInterruptionCheck(dir.path / "missing"); },
        "DirectorySize: FileList is NULL"));

    // Asked from another thread to stop: the flag is read and cleared.
    const auto self = platform::ThreadInterruption::current();
    // The flag is set from another thread and the thread is joined, so it is set before the call
    // below.
    std::thread([self] { self->interrupt(); }).join();
    EXPECT_TRUE(test::raises<InterruptedError>(
        [&] { Helpers::getDirectorySizeWithInterruptionCheck(dir.path); },
        "DirectorySize: Thread Interrupted"));
    // The raising call cleared the flag, so the next call runs to the end.
    EXPECT_FALSE(self->isInterrupted());
    EXPECT_EQ(Helpers::getDirectorySizeWithInterruptionCheck(dir.path), 5123);

    // The root user bypasses the permission check, so this case runs only without it.
    if (geteuid() != 0) {
        fs::permissions(dir.path / "sub", fs::perms::owner_all, fs::perm_options::remove);
        // One unreadable subdirectory makes the whole size -1.
        EXPECT_EQ(Helpers::getDirectorySize(dir.path), -1);
        fs::permissions(dir.path / "sub", fs::perms::owner_all, fs::perm_options::add);
    }

    const fs::path file = dir.path / "a.bin", missing = dir.path / "missing";
    // Null gives false, a missing path true, a regular file false; a directory is removed with all
    // it holds.
    EXPECT_FALSE(Helpers::deleteDirectory(nullptr));
    EXPECT_TRUE(Helpers::deleteDirectory(&missing));
    EXPECT_FALSE(Helpers::deleteDirectory(&file));
    EXPECT_TRUE(Helpers::deleteDirectory(&dir.path));
    EXPECT_FALSE(fs::exists(dir.path));
    // The link went, what it pointed to stayed.
    EXPECT_TRUE(fs::exists(outside.path / "big.bin"));
}

class HelpersDates : public ::testing::Test {
protected:
    // The old TZ is kept so TearDown can restore or unset it; tzset makes the library reread the
    // zone.
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        if (tz != nullptr) savedTz = tz;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override {
        if (savedTz)
            setenv("TZ", savedTz->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    std::optional<std::string> savedTz;
};

TEST_F(HelpersDates, Patterns) {
    const std::int64_t t = 1234567890123;  // 2009-02-13 23:31:30.123 UTC, a Friday
    struct Case {
        const char16_t* pattern;
        std::int64_t millis;
        const char16_t* expected;
    } cases[] = {
        {u"yyyy-MM-dd'T'HH:mm:ss.SSS Z", t, u"2009-02-13T23:31:30.123 +0000"},
        {u"EEE, d MMM yy h:mm a", t, u"Fri, 13 Feb 09 11:31 PM"},
        {u"EEEE MMMM D k K u G XXX", t, u"Friday February 44 23 11 5 AD Z"},
        {u"'It''s' H 'o''clock' ''", t, u"It's 23 o'clock '"},
        {u"dd/MM/yyyy HH:mm", -1, u"31/12/1969 23:59"},
        {u"y M d H m s S", 0, u"1970 1 1 0 0 0 0"},
        {u"z", 0, u"UTC"},
    };
    // Quoted text is literal and '' is one quote. D is the day of the year (31 + 13 = 44), u the
    // weekday number (Friday 5), K the 0–11 hour and k the 1–24 hour. Minus one millisecond falls
    // in the minute before midnight of the day before the epoch.
    for (const auto& c : cases) {
        const std::u16string pattern = c.pattern;
        EXPECT_EQ(Helpers::getFormatedDateCustom(c.millis, &pattern), c.expected);
    }
    // A null pattern uses the day/month/year hour:minute form.
    EXPECT_EQ(Helpers::getFormatedDateCustom(t, nullptr), u"13/02/2009 23:31");
    const std::u16string bad = u"yyyy q", open = u"'abc";
    EXPECT_TRUE(test::raises<InvalidArgumentError>([&] { Helpers::getFormatedDateCustom(t, &bad); },
                                                   "Illegal pattern character 'q'"));
    // An unclosed quote is refused like an unknown letter.
    EXPECT_THROW(Helpers::getFormatedDateCustom(t, &open), InvalidArgumentError);

    const std::locale classic = std::locale::classic();
    EXPECT_EQ(Helpers::getFormatedDate(t, &classic), u"02/13/09 23:31:30");
    // A null locale formats as the classic locale does.
    EXPECT_EQ(Helpers::getFormatedDate(t, nullptr), u"02/13/09 23:31:30");
}

TEST(Helpers, Memory) {
    EXPECT_GE(Helpers::getUsedMemInMB(), 0);
    EXPECT_GT(Helpers::getMaxHeapSizeInMB(), 0);
}

TEST(Helpers, MaxHeapSizeIsTheAddressSpaceLimitElseThePhysicalMemory) {
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
    // With no address-space limit, the result is the physical memory in whole MiB.
    if (old.rlim_cur == RLIM_INFINITY) {
        EXPECT_EQ(Helpers::getMaxHeapSizeInMB(),
                  static_cast<std::int64_t>(*platform::SystemState::physicalMemory() >> 20));
    }
    // 1 PiB and a half MiB: far above what this process maps, and cut to whole MiB.
    rlimit changed = old;
    // 2^50 + 2^19 bytes, capped by the hard limit; shifting right by 20 drops the half MiB.
    changed.rlim_cur = std::min<rlim_t>((rlim_t{1} << 50) + (rlim_t{1} << 19), old.rlim_max);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &changed), 0);
    const std::int64_t limited = Helpers::getMaxHeapSizeInMB();
    // The old limit is restored before the comparison, so a failed check cannot leave the process
    // limited.
    setrlimit(RLIMIT_AS, &old);
    EXPECT_EQ(limited, static_cast<std::int64_t>(changed.rlim_cur >> 20));
}

}  // namespace
}  // namespace encengine
