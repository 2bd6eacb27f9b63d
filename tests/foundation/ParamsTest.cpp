/*
 * Checks the table lookups that turn an application code, a format version and, for Argon2, an
 * optional parameters byte into three cost values. For Argon2 these are read with getT, getM and
 * getH; for scrypt with getN, getR and getP. Triple and its printer let gtest compare and report
 * all three at once. Default-constructed objects hold -1 in every field, and the custom
 * constructors store their numbers as given, negative ones included. Each refused code or version
 * raises InvalidArgumentError with a message naming the field and the value.
 */
#include <gtest/gtest.h>

#include "encengine/foundation/Argon2Params.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/ScryptParams.h"
#include "tests/common/Expect.h"

namespace encengine {
namespace {

struct Triple {
    int a, b, c;
    // The defaulted equality lets EXPECT_EQ compare all three fields in one check.
    bool operator==(const Triple&) const = default;
};
// Failures print as a/b/c, so a mismatch shows which value differs.
std::ostream& operator<<(std::ostream& os, const Triple& t) {
    return os << t.a << "/" << t.b << "/" << t.c;
}
Triple of(const Argon2Params& p) {
    return {p.getT(), p.getM(), p.getH()};
}
Triple of(const ScryptParams& p) {
    return {p.getN(), p.getR(), p.getP()};
}

// The cast lets bytes above 0x7F, such as 0xFF, fit std::int8_t as negative values.
constexpr std::int8_t byteOf(int v) {
    return static_cast<std::int8_t>(v);
}

TEST(Argon2Params, Table) {
    struct Case {
        int appCode, version;
        std::optional<std::int8_t> paramsByte;
        Triple expected;
    } cases[] = {
        {2, 3, std::nullopt, {3, 30720, 4}},
        {2, 3, byteOf(0xFF), {3, 30720, 4}},  // text encryption ignores the byte
        {3, 3, byteOf(0x00), {10, 10240, 4}},
        {3, 3, byteOf(0x11), {20, 20480, 4}},
        {3, 3, byteOf(0x2A), {10240, 40960, 4}},
        {3, 3, byteOf(0xFF), {327680, 335544320, 4}},
        {3, 3, byteOf(0x80), {10, 2621440, 4}},
    };
    // Application code 2 ignores the byte, as the 0xFF row shows, while code 3 gives a different
    // triple for each byte listed.
    for (const auto& c : cases) {
        EXPECT_EQ(of(Argon2Params::getParameters(c.appCode, c.version, c.paramsByte)), c.expected)
            << c.appCode << " " << c.version;
    }
    EXPECT_EQ(of(Argon2Params()), (Triple{-1, -1, -1}));
    EXPECT_EQ(of(Argon2Params::createCustomParameters(0, -7, 99)), (Triple{0, -7, 99}));
    // Version 3, revision 0 gives the byte 0x11, and feeding it back yields the same triple as the
    // 0x11 row of the table.
    EXPECT_EQ(Argon2Params::getCustomParamsByteFE(3, 0), 0b00010001);
    EXPECT_EQ(of(Argon2Params::getParametersForFE(3, Argon2Params::getCustomParamsByteFE(3, 0))),
              (Triple{20, 20480, 4}));
    EXPECT_EQ(Argon2Params::getMultipliersFromParamsByte(byteOf(0xA5)),
              (std::vector<std::int32_t>{5, 10}));
    // Code 3 requires the byte; leaving it out is a null reference, not a bad argument.
    EXPECT_THROW(Argon2Params::getParameters(3, 3, std::nullopt), NullReferenceError);
}

// The message names the first check that fails. Code 2 with version 2 names the TE version, code 3
// with version 4 the FE version, and codes 1 and -1 the application code.
TEST(Argon2Params, Failures) {
    EXPECT_TRUE(test::raises<InvalidArgumentError>(
        [] { Argon2Params::getParameters(2, 2, std::nullopt); }, "Incorrect Format Version TE: 2"));
    EXPECT_TRUE(test::raises<InvalidArgumentError>(
        [] { Argon2Params::getParameters(3, 4, byteOf(0)); }, "Incorrect Format Version FE: 4"));
    EXPECT_TRUE(test::raises<InvalidArgumentError>(
        [] { Argon2Params::getParameters(1, 3, byteOf(0)); }, "Incorrect Application Code: 1"));
    EXPECT_TRUE(
        test::raises<InvalidArgumentError>([] { Argon2Params::getParameters(-1, 3, std::nullopt); },
                                           "Incorrect Application Code: -1"));
    EXPECT_TRUE(test::raises<InvalidArgumentError>([] { Argon2Params::getParametersForTE(-3); },
                                                   "Incorrect Format Version TE: -3"));
    EXPECT_TRUE(
        test::raises<InvalidArgumentError>([] { Argon2Params::getCustomParamsByteFE(3, 1); },
                                           "Incorrect Revision Version Param FE: 1"));
    EXPECT_TRUE(test::raises<InvalidArgumentError>(
        [] { Argon2Params::getCustomParamsByteFE(2, 0); }, "Incorrect Format Version Param FE: 2"));
}

TEST(ScryptParams, Table) {
    // Codes 1 and 2 with version 2 match the defaults; code 3 differs only in the third value.
    EXPECT_EQ(of(ScryptParams::getParameters(1, 2)), (Triple{2048, 8, 5}));
    EXPECT_EQ(of(ScryptParams::getParameters(2, 2)), (Triple{2048, 8, 5}));
    EXPECT_EQ(of(ScryptParams::getParameters(3, 2)), (Triple{2048, 8, 10}));
    EXPECT_EQ(of(ScryptParams::getDefaultParameters()), (Triple{2048, 8, 5}));
    EXPECT_EQ(of(ScryptParams()), (Triple{-1, -1, -1}));
    EXPECT_EQ(of(ScryptParams::createCustomParameters(16, 1, 1)), (Triple{16, 1, 1}));
    // The FE message comes from code 3, TE from code 2 and PWV from code 1, and version 2 is the
    // only one accepted in these calls.
    EXPECT_TRUE(test::raises<InvalidArgumentError>([] { ScryptParams::getParameters(2, 3); },
                                                   "Incorrect Format Version TE: 3"));
    EXPECT_TRUE(test::raises<InvalidArgumentError>([] { ScryptParams::getParameters(1, 1); },
                                                   "Incorrect Format Version PWV: 1"));
    EXPECT_TRUE(test::raises<InvalidArgumentError>([] { ScryptParams::getParameters(3, 0); },
                                                   "Incorrect Format Version FE: 0"));
    EXPECT_TRUE(test::raises<InvalidArgumentError>([] { ScryptParams::getParameters(4, 2); },
                                                   "Incorrect Application Code: 4"));
}

}  // namespace
}  // namespace encengine
