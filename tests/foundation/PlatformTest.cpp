// The engine's side of the platform's services: each failure the platform reports in its own
// terms arrives as the engine's exception, with the platform's report as its cause.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/ParametersWithRandom.h"
#include "encengine/foundation/Platform.h"
#include "tests/common/Expect.h"
#include "tests/common/TestSupport.h"

namespace encengine {
namespace {

using test::raises;

// Whether the exception's cause is of the class Cause.
template <typename Cause>
bool causedBy(const Exception& e) {
    if (!e.getCause()) return false;
    try {
        std::rethrow_exception(e.getCause());
    } catch (const Cause&) {
        return true;
    } catch (const std::exception&) {
    }
    return false;
}

// Runs fn, expects exactly the engine's class E, and returns whether its cause is a Cause.
template <typename E, typename Cause, typename Fn>
bool raisesFrom(Fn&& fn) {
    try {
        fn();
    } catch (const E& e) {
        EXPECT_EQ(typeid(e), typeid(E));
        return causedBy<Cause>(e);
    }
    ADD_FAILURE() << "nothing raised";
    return false;
}

TEST(Platform, RandomFailuresAreTheEnginesRuntimeErrors) {
    platform::SecureRandom random;
    // The kernel refuses a null buffer (EFAULT).
    EXPECT_TRUE(
        raises<RuntimeError>([&] { random.nextBytes(nullptr, 16); },
                             "getrandom failed: " + std::generic_category().message(EFAULT)));
    EXPECT_TRUE(
        (raisesFrom<RuntimeError, std::system_error>([&] { random.nextBytes(nullptr, 16); })));
    EXPECT_TRUE(raises<InvalidArgumentError>([&] { random.nextInt(0); }, "bound must be positive"));
    EXPECT_TRUE(raises<InvalidArgumentError>([&] { random.nextInt(-5); }));
    EXPECT_EQ(random.nextInt(1), 0);
}

TEST(Platform, ParametersWithRandomDrawThroughTheEnginesSide) {
    // The source a padding draws from when none is given is the engine's, so its failures are
    // the engine's too.
    const ParametersWithRandom params(nullptr);
    ASSERT_TRUE(params.getRandom());
    EXPECT_TRUE(raises<RuntimeError>([&] { params.getRandom()->nextBytes(nullptr, 1); }));
    ByteArray bytes(32);
    params.getRandom()->nextBytes(bytes);
    EXPECT_NE(bytes, ByteArray(32));
}

TEST(Platform, ImageSizeFailuresAreTheEnginesIOAndFormatErrors) {
    const std::filesystem::path data = test::dataPath("");
    EXPECT_TRUE((raisesFrom<IOError, std::system_error>(
        [&] { platform::ImageSize::ofJpegFile(data / "no such picture.jpg"); })));
    EXPECT_TRUE(
        (raisesFrom<IOError, std::system_error>([&] { platform::ImageSize::ofJpegFile(data); })));
    EXPECT_TRUE((raisesFrom<DataFormatError, ::platform::ImageFormatError>(
        [&] { platform::ImageSize::ofJpeg(test::hex("ffd8 ffd9")); })));
    const platform::ImageSize size =
        platform::ImageSize::ofJpeg(test::hex("ffd8 ffc0 0008 08 0002 0003 01"));
    EXPECT_EQ(size.width, 3);
    EXPECT_EQ(size.height, 2);
}

}  // namespace
}  // namespace encengine
