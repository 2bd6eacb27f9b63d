// Steganograms made to cost the reader: frames whose header announces far more coefficients
// than a picture of that file size would hold (all-zero blocks take two bits each), broken
// scans, and the reader and writer under a limit on the process's memory. Each ends in a clear
// engine error; the memory a frame needs is checked before it is allocated.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "encengine/foundation/Exceptions.h"
#include "encengine/steganography/Embed.h"
#include "encengine/steganography/Extract.h"
#include "encengine/steganography/F5RandomPW.h"
#include "encengine/steganography/KeyedPermutation.h"
#include "encengine/steganography/Permutation.h"
#include "encengine/textengine/Encryptor.h"
#include "tests/common/Expect.h"
#include "tests/common/TestSupport.h"
#include "tests/steganography/CraftedJpeg.h"
#include "tests/steganography/JpegTestSupport.h"

namespace encengine {
namespace {

using test::CraftedJpeg;
using test::raises;

std::string written(const ByteArray& bytes) {
    const std::string path = test::tempPath("crafted.jpg");
    test::writeFile(path, bytes);
    return path;
}

TEST(SteganogramLimits, CraftedFramesEndInTheirErrors) {
    struct Case {
        const char* name;
        CraftedJpeg frame;
        std::function<void(ByteArray&)> damage;
        std::function<::testing::AssertionResult(const std::function<void()>&)> expect;
    };
    const auto none = [](ByteArray&) {};
    const std::vector<Case> cases{
        // 67 million coefficients in 262 KB, none usable: the status word runs out, as it would
        // in any order.
        {"6688 x 6688, all zero",
         {6688, 6688, 0, -1},
         none,
         [](const auto& run) {
             return raises<IndexError>(run, "Index 67094016 out of bounds for length 67094016");
         }},
        {"31 usable coefficients",
         {64, 64, 31, -1},
         none,
         [](const auto& run) {
             return raises<IndexError>(run, "Index 6144 out of bounds for length 6144");
         }},
        // 32 usable coefficients hold a status word, and nothing after it.
        {"32 usable coefficients",
         {64, 64, 32, -1},
         none,
         [](const auto& run) -> ::testing::AssertionResult {
             try {
                 run();
             } catch (const InvalidStateError& e) {
                 if (e.getMessage().rfind("1000::Incomplete file: only 0 of ", 0) == 0)
                     return ::testing::AssertionSuccess();
                 return ::testing::AssertionFailure() << e.getMessage();
             }
             return ::testing::AssertionFailure() << "no error";
         }},
        {"6688 x 6688, broken at its first scan byte",
         {6688, 6688, 0, -1},
         [](ByteArray& file) {
             file[CraftedJpeg{6688, 6688}.headerLength()] = static_cast<std::int8_t>(0xFF);
         },
         [](const auto& run) {
             return raises<IndexError>(run, "Huffman code not found within 16 bits");
         }},
        // Blocks of five bits, so that 60 % of them pass for a whole frame's data.
        {"6688 x 6688, cut after 60 % of its blocks",
         {6688, 6688, 1048344, 629006},
         none,
         [](const auto& run) {
             return raises<DataFormatError>(run, "JPEG scan data ends early (marker 0xFFD9)");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteArray file = c.frame.bytes();
        c.damage(file);
        const std::string path = written(file);
        EXPECT_TRUE(c.expect([&] { Extract::go(test::bytesOf("k"), path); }));
        Encryptor session(u"abc", 0, 2, true);
        EXPECT_TRUE(c.expect([&] { session.importTextFromSteganogram(path, -1, -1); }));
    }
}

// --- under a memory limit (in a child process; the address sanitizer reserves far more
// address space than any limit would leave) ---------------------------------------------------

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// Lets the address space of this process grow by only `headroom` bytes more.
void limitAddressSpace(std::int64_t headroom) {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const auto size = static_cast<rlim_t>(pages * ::sysconf(_SC_PAGESIZE) + headroom);
    const rlimit limit{size, size};
    ::setrlimit(RLIMIT_AS, &limit);
}

::testing::AssertionResult outOfMemory(const std::function<void()>& run, const std::string& start) {
    try {
        run();
    } catch (const RuntimeError& e) {
        if (typeid(e) == typeid(RuntimeError) && e.getMessage().rfind(start, 0) == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << typeid(e).name() << ": " << e.getMessage();
    }
    return ::testing::AssertionFailure() << "no RuntimeError";
}

void readAFrameTooLargeForTheMemory(const std::string& path) {
    Encryptor session(u"abc", 0, 2, true);
    limitAddressSpace(96 << 20);
    // 1048344 blocks: 256 MiB of permutation and 16 MiB of flags.
    const std::string start =
        "Not enough memory for a JPEG frame of 6688 x 6688 pixels: its coefficients need 271 MiB, ";
    EXPECT_TRUE(outOfMemory([&] { Extract::go(test::bytesOf("k"), path); }, start));
    EXPECT_TRUE(outOfMemory([&] { session.importTextFromSteganogram(path, -1, -1); }, start));
    test::endChildProcess();
}

TEST(SteganogramLimits, AFrameThatDoesNotFitIntoTheMemoryIsRefused) {
    if (kAddressSanitizer) GTEST_SKIP() << "address-space limits do not work with ASan";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path = written(CraftedJpeg{6688, 6688, 40, -1}.bytes());
    EXPECT_EXIT(readAFrameTooLargeForTheMemory(path), ::testing::ExitedWithCode(0), "");
}

void allocateBeyondTheLimit(const RawImage& large) {
    limitAddressSpace(64 << 20);
    const ByteArray key = test::bytesOf("k");
    EXPECT_TRUE(outOfMemory(
        [&] {
            F5RandomPW stream(key);
            Permutation(50'000'000, stream);
        },
        "Not enough memory for the F5 permutation of 50000000 coefficients (190 MiB)"));
    EXPECT_TRUE(outOfMemory([&] { KeyedPermutation(key, 50'000'000).finish(); },
                            "Not enough memory for the F5 permutation of 50000000 coefficients"));
    const std::string path = test::tempPath("large.jpg");
    EXPECT_TRUE(outOfMemory([&] { Embed::go(key, test::bytesOf("payload"), large, path, 80); },
                            "Not enough memory "));
    test::endChildProcess();
}

TEST(SteganogramLimits, AllocationsBeyondAMemoryLimitFailAsEngineErrors) {
    if (kAddressSanitizer) GTEST_SKIP() << "address-space limits do not work with ASan";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const RawImage large = test::uniformPicture(4000, 3000, 0x808080);
    EXPECT_EXIT(allocateBeyondTheLimit(large), ::testing::ExitedWithCode(0), "");
}

// Whatever allocation fails first (the threads' stacks count too), writing and reading a
// steganogram ends in an engine error or succeeds, never in a foreign exception or a crash.
// (The session's operations also run libargon2, whose threads outlive a failed start of one of
// them, so they are left out here.)
void embedAndExtractUnderShrinkingLimits(const RawImage& picture, const std::string& stored) {
    const ByteArray key = test::bytesOf("k");
    for (const int megabytes : {48, 24, 12, 6, 3, 1}) {
        SCOPED_TRACE(std::to_string(megabytes) + " MiB");
        limitAddressSpace(static_cast<std::int64_t>(megabytes) << 20);
        const std::vector<std::function<void()>> steps{
            [&] { Embed::go(key, test::bytesOf("payload"), picture, test::tempPath("x.jpg"), 80); },
            [&] { EXPECT_EQ(Extract::go(key, stored), test::bytesOf("payload")); },
        };
        for (const auto& step : steps) {
            try {
                step();
            } catch (const Exception&) {
                // an engine error: what is asked for
            } catch (const std::exception& e) {
                ADD_FAILURE() << typeid(e).name() << ": " << e.what();
            }
        }
    }
    test::endChildProcess();
}

TEST(SteganogramLimits, SteganogramsUnderShrinkingMemoryLimitsFailAsEngineErrors) {
    if (kAddressSanitizer) GTEST_SKIP() << "address-space limits do not work with ASan";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const RawImage picture = test::texturedPicture(1200, 900, 3);
    const std::string stored = test::tempPath("stored.jpg");
    Embed::go(test::bytesOf("k"), test::bytesOf("payload"), picture, stored, 80);
    EXPECT_EXIT(embedAndExtractUnderShrinkingLimits(picture, stored), ::testing::ExitedWithCode(0),
                "");
}

}  // namespace
}  // namespace encengine
