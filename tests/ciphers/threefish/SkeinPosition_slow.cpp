// The UBI position counts bytes up to 2^96: past 2^63 it carries from t0 into the low half of t1,
// keeping the type and the flags in t1's high half. Reaching there takes about 2^33 advances.
#include <gtest/gtest.h>

#include <climits>

#include "encengine/ciphers/threefish/SkeinEngine.h"

namespace encengine {
namespace {

TEST(SkeinEngineSlow, PositionCarriesIntoTheSecondTweakWord) {
    SkeinEngine::UbiTweak tweak;
    tweak.setType(SkeinEngine::PARAM_TYPE_MESSAGE);
    const std::uint64_t highHalf =
        static_cast<std::uint64_t>(tweak.getWords()[1]) & 0xFFFFFFFF00000000ULL;
    std::uint64_t low = 0, high = 0;  // the expected position, 128 bits wide
    const auto advance = [&](int n) {
        tweak.advancePosition(n);
        low += static_cast<std::uint64_t>(n);
        if (low < static_cast<std::uint64_t>(n)) ++high;
    };
    const auto check = [&] {
        ASSERT_EQ(static_cast<std::uint64_t>(tweak.getWords()[0]), low);
        const auto t1 = static_cast<std::uint64_t>(tweak.getWords()[1]);
        ASSERT_EQ(t1 & 0xFFFFFFFFULL, high);
        ASSERT_EQ(t1 & 0xFFFFFFFF00000000ULL, highHalf);
    };
    // Up to and past 2^64, where the count first reaches t1; checked now and then on the way.
    for (std::uint64_t i = 1; high == 0 || low < 3ULL * INT_MAX; ++i) {
        advance(INT_MAX);
        if (i % (1u << 28) == 0) check();
    }
    check();
    advance(1);
    check();
    EXPECT_EQ(tweak.toString(), "48 first: true, final: false");
}

}  // namespace
}  // namespace encengine
