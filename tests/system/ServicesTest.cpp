// The platform's services on their own: what they return, and the failures they report in the
// standard library's terms (std::system_error, std::invalid_argument) or their own
// (ImageFormatError). The engine's side of them is tested in tests/foundation/PlatformTest.cpp.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include "system/ImageSize.h"
#include "system/SecureRandom.h"
#include "system/SystemState.h"
#include "tests/common/TestSupport.h"

namespace {

using ::platform::ImageFormatError;
using ::platform::ImageSize;
using ::platform::SecureRandom;
using ::platform::SystemState;

// The errno a call reports through std::system_error; 0 when it raises nothing.
template <typename Fn>
int errnoOf(Fn&& fn) {
    try {
        fn();
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().category(), std::generic_category()) << e.what();
        return e.code().value();
    }
    return 0;
}

TEST(PlatformSecureRandom, KernelRefusalIsASystemError) {
    SecureRandom random;
    // The kernel refuses to write through a null pointer (EFAULT) rather than crash.
    EXPECT_EQ(errnoOf([&] { random.nextBytes(nullptr, 16); }), EFAULT);
    try {
        random.nextBytes(nullptr, 16);
    } catch (const std::system_error& e) {
        EXPECT_EQ(std::string(e.what()), "getrandom failed: " + e.code().message());
    }
}

TEST(PlatformSecureRandom, BoundMustBePositive) {
    SecureRandom random;
    for (std::int32_t bound : {0, -1, INT32_MIN})
        EXPECT_THROW(random.nextInt(bound), std::invalid_argument) << bound;
    for (int i = 0; i < 100; ++i) {
        const std::int32_t v = random.nextInt(3);
        EXPECT_TRUE(v >= 0 && v < 3) << v;
    }
    EXPECT_EQ(random.nextInt(1), 0);
}

// /proc/meminfo's figure, in bytes: the kernel's own account of what sysconf reads.
std::uint64_t memTotal() {
    std::ifstream in("/proc/meminfo");
    std::string name, unit;
    std::uint64_t kib = 0;
    while (in >> name >> kib >> unit) {
        if (name == "MemTotal:") return kib * 1024;
    }
    ADD_FAILURE() << "no MemTotal in /proc/meminfo";
    return 0;
}

TEST(PlatformSystemState, PhysicalAndFreeMemory) {
    const auto physical = SystemState::physicalMemory();
    ASSERT_TRUE(physical.has_value());
    EXPECT_EQ(*physical, memTotal());
    const std::int64_t free = SystemState::freeMemory();
    EXPECT_GT(free, 0);
    EXPECT_LE(static_cast<std::uint64_t>(free), *physical);
}

// Sets the soft address-space limit for the life of the object, then puts the old one back.
class SoftAddressSpaceLimit {
public:
    explicit SoftAddressSpaceLimit(rlim_t soft) {
        EXPECT_EQ(getrlimit(RLIMIT_AS, &old), 0);
        rlimit changed = old;
        changed.rlim_cur = soft;
        EXPECT_EQ(setrlimit(RLIMIT_AS, &changed), 0);
    }
    ~SoftAddressSpaceLimit() { setrlimit(RLIMIT_AS, &old); }

private:
    rlimit old{};
};

TEST(PlatformSystemState, AddressSpaceLimit) {
    rlimit now{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &now), 0);
    {
        // 1 PiB: far above what this process maps, sanitizer shadow included.
        const rlim_t soft = std::min<rlim_t>(rlim_t{1} << 50, now.rlim_max);
        ASSERT_NE(soft, RLIM_INFINITY) << "the hard limit is below 1 PiB and unlimited?";
        SoftAddressSpaceLimit limit(soft);
        EXPECT_EQ(SystemState::addressSpaceLimit(), std::optional<std::uint64_t>(soft));
    }
    if (now.rlim_cur == RLIM_INFINITY) {
        EXPECT_FALSE(SystemState::addressSpaceLimit().has_value());
    }
}

#if !defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's allocator keeps its own books, so the C library's figures mean nothing there.
TEST(PlatformSystemState, HeapInUseFollowsAllocations) {
    constexpr std::size_t kSize = 32 << 20;
    const std::uint64_t before = SystemState::heapInUse();
    void* block = std::malloc(kSize);
    ASSERT_NE(block, nullptr);
    const std::uint64_t during = SystemState::heapInUse();
    std::free(block);
    const std::uint64_t after = SystemState::heapInUse();
    EXPECT_GE(during, before + kSize);
    EXPECT_LT(after, during - kSize / 2);
}
#endif

TEST(PlatformImageSize, FormatFaultsAreImageFormatErrors) {
    const std::vector<std::int8_t> gif{0x47, 0x49, 0x46, 0x38, 0x39};
    try {
        ImageSize::ofJpeg(gif);
        ADD_FAILURE();
    } catch (const ImageFormatError& e) {
        EXPECT_STREQ(e.what(), "not a JPEG file (no start-of-image marker)");
    }
    const ImageSize size =
        ImageSize::ofJpeg(encengine::test::hex("ffd8 ffc0 0008 08 0002 0003 01"));
    EXPECT_EQ(size.width, 3);
    EXPECT_EQ(size.height, 2);
}

TEST(PlatformImageSize, FilesThatCannotBeReadAreSystemErrors) {
    const std::filesystem::path data = encengine::test::dataPath("");
    EXPECT_EQ(errnoOf([&] { ImageSize::ofJpegFile(data / "no such picture.jpg"); }), ENOENT);
    // A directory is refused before it is opened.
    EXPECT_EQ(errnoOf([&] { ImageSize::ofJpegFile(data); }), EISDIR);
    try {
        ImageSize::ofJpegFile(data / "absent.jpg");
    } catch (const std::system_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "cannot open " + (data / "absent.jpg").string() + ": No such file or directory");
    }
}

}  // namespace
