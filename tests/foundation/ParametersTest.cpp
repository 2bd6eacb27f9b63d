/*
 * Checks which parameter objects copy the caller's data and which keep the caller's shared
 * pointers. KeyParameter, ParametersWithIV and the tweak of TweakableBlockCipherParameters copy at
 * construction, so later edits to the source do not show. AEADParameters, ParametersWithSBox and
 * ParametersWithRandom return the very pointers they were given, so edits through those pointers
 * do show. Range constructors take an offset and a length and refuse ranges that run past the
 * source.
 */
#include <gtest/gtest.h>

#include "encengine/foundation/AEADParameters.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/ParametersWithIV.h"
#include "encengine/foundation/ParametersWithRandom.h"
#include "encengine/foundation/ParametersWithSBox.h"
#include "encengine/foundation/TweakableBlockCipherParameters.h"

namespace encengine {
namespace {

// Distinct known bytes, so a copy or a slice can be told from the source at a glance.
const ByteArray eight{0, 1, 2, 3, 4, 5, 6, 7};

TEST(KeyParameter, CopiesTheCallersKeyAndSharesItsOwn) {
    ByteArray key = eight;
    KeyParameter param(key);
    key[0] = 99;
    EXPECT_EQ(param.getKey(), eight);
    // getKey returns a writable reference to the parameter's own array, and writes through it
    // persist.
    param.getKey()[1] = 42;
    EXPECT_EQ(param.getKey()[1], 42);
}

TEST(KeyParameter, Range) {
    EXPECT_EQ(KeyParameter(eight, 2, 3).getKey(), (ByteArray{2, 3, 4}));
    // Offset 8 with length 0 sits exactly at the end and gives an empty key.
    EXPECT_EQ(KeyParameter(eight, 8, 0).getKey(), ByteArray{});
    // 6 + 3 = 9 runs past the 8 bytes.
    EXPECT_THROW(KeyParameter(eight, 6, 3), IndexError);
    EXPECT_THROW(KeyParameter(eight, -1, 2), IndexError);
    // A negative length is reported as a negative size, not as an index error.
    EXPECT_THROW(KeyParameter(eight, 0, -1), NegativeArraySizeError);
}

TEST(ParametersWithIV, CopiesTheIVAndKeepsTheInnerParameters) {
    auto key = std::make_shared<KeyParameter>(eight);
    ByteArray iv(16, 7);
    ParametersWithIV withKey(key, iv);
    iv[0] = 0;
    EXPECT_EQ(withKey.getIV(), ByteArray(16, 7));
    EXPECT_EQ(withKey.getParameters(), key);

    // Inner parameters may be null when only an IV is carried.
    ParametersWithIV ivOnly(nullptr, ByteArray(16, 1));
    EXPECT_EQ(ivOnly.getParameters(), nullptr);
    EXPECT_EQ(ivOnly.getIV().size(), 16u);

    EXPECT_EQ(ParametersWithIV(nullptr, eight, 4, 4).getIV(), (ByteArray{4, 5, 6, 7}));
    // 5 + 4 = 9 runs past the 8 bytes.
    EXPECT_THROW(ParametersWithIV(nullptr, eight, 5, 4), IndexError);
}

TEST(AEADParameters, KeepsTheCallersArrays) {
    auto key = std::make_shared<KeyParameter>(eight);
    auto nonce = std::make_shared<ByteArray>(eight);
    AEADParameters noText(key, 128, nonce);
    EXPECT_EQ(noText.getAssociatedText(), nullptr);
    EXPECT_EQ(noText.getMacSize(), 128);
    EXPECT_EQ(noText.getKey(), key);
    (*nonce)[0] = 9;
    EXPECT_EQ((*noText.getNonce())[0], 9);

    auto text = std::make_shared<ByteArray>(3, 1);
    AEADParameters withText(key, 64, nonce, text);
    EXPECT_EQ(withText.getAssociatedText(), text);
}

TEST(OtherParameters, KeepOrCopyAsDocumented) {
    auto sBox = std::make_shared<ByteArray>(128, 1);
    ParametersWithSBox withSBox(nullptr, sBox);
    EXPECT_EQ(withSBox.getSBox(), sBox);

    auto random = std::make_shared<platform::SecureRandom>();
    ParametersWithRandom withRandom(nullptr, random);
    EXPECT_EQ(withRandom.getRandom(), random);
    // Without a random source given, a non-null one is supplied.
    EXPECT_NE(ParametersWithRandom(nullptr).getRandom(), nullptr);

    auto key = std::make_shared<KeyParameter>(eight);
    // An empty tweak pointer is kept as null rather than copied.
    EXPECT_EQ(TweakableBlockCipherParameters(key, ByteArrayPtr{}).getTweak(), nullptr);
    auto tweak = std::make_shared<ByteArray>(16, 3);
    TweakableBlockCipherParameters tweakable(key, tweak);
    (*tweak)[0] = 0;
    EXPECT_EQ(*tweakable.getTweak(), ByteArray(16, 3));
    EXPECT_EQ(tweakable.getKey(), key);
}

TEST(Parameters, ClassNames) {
    EXPECT_EQ(KeyParameter(eight).getClassName(), "KeyParameter");
    EXPECT_EQ(ParametersWithIV(nullptr, eight).getClassName(), "ParametersWithIV");
    EXPECT_EQ(AEADParameters(nullptr, 0, nullptr).getClassName(), "AEADParameters");
}

}  // namespace
}  // namespace encengine
