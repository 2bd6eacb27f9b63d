#include <gtest/gtest.h>

#include "encengine/foundation/Exceptions.h"
#include "encengine/textengine/Helpers.h"
#include "encengine/textengine/NativeHelpers.h"
#include "tests/textengine/TempDir.h"

namespace encengine {
namespace {

namespace fs = std::filesystem;

TEST(NativeHelpers, PasswordStrength) {
    struct Case {
        std::u16string password;
        int score, weight;
    } cases[] = {
        {u"", 0, 0},
        {u"Ab1!xyz", 0, 0},   // seven characters of any kind
        {u"aaaabbbb", 1, 1},  // eight or more, at most three distinct
        {u"abcabcabcabc", 1, 1},
        {u"abcdefgh", 24, 1},      // eight distinct lower-case letters
        {u"12345678", 19, 1},      // eight distinct digits
        {u"ABab12!@", 48, 2},      // two of each kind
        {u"ABCabc123!@#", 72, 4},  // three of each kind
        {u"ABCDabcd1234!@#$", 97, 5},
        {u"a1212121!@!@!@!@2", 56, 3},  // 57 in exact arithmetic; doubles give 56
        {u"abcdefg\U0001F600", 38, 2},  // the surrogate pair counts as two other units
        {u"ABCDEFGHIJ", 30, 2},
        {u"abcdefghij1", 43, 2},
        {u"abcdefghijklmn", 42, 2},
        {u"abcdefghijklmnopqrstuvw", 69, 3},
        {u"abcdefghijklmnopqrstuvwx", 72, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.password.begin(), c.password.end()));
        EXPECT_EQ(NativeHelpers::checkPasswordStrength(c.password), c.score);
        EXPECT_EQ(NativeHelpers::checkPasswordStrengthWeight(c.password), c.weight);
    }
    // Megabytes of password take one linear pass.
    EXPECT_EQ(NativeHelpers::checkPasswordStrengthWeight(std::u16string(8 << 20, u'a') + u"bcdE"),
              5);
}

TEST(NativeHelpers, MatchesAndDuplicates) {
    EXPECT_EQ(NativeHelpers::matches(u"aBcD\u00c9", u"[A-Z]"), 2);
    EXPECT_EQ(NativeHelpers::matches(u"a1b22", u"[0-9]+"), 2);
    EXPECT_EQ(NativeHelpers::matches(u"", u"[a-z]"), 0);
    EXPECT_THROW(NativeHelpers::matches(u"x", u"[a-"), InvalidArgumentError);

    EXPECT_EQ(NativeHelpers::removeDuplicatesChar(u"abracadabra"), u"abrcd");
    EXPECT_EQ(NativeHelpers::removeDuplicatesChar(u""), u"");
    EXPECT_EQ(NativeHelpers::removeDuplicatesChar(u"\U0001F600\U0001F601"), u"\xD83D\xDE00\xDE01");
}

TEST(NativeHelpers, SteganogramFileNames) {
    const test::TempDir dir;
    const std::u16string d = Helpers::toText(dir.path);
    auto make = [&](const std::u16string& name) {
        return NativeHelpers::makeNewFileForSteganogram(d, name);
    };
    EXPECT_EQ(make(u"photo.jpg"), dir.path / "photo.f5.jpg");
    EXPECT_EQ(make(u"shot.png"), dir.path / "shot.f5.jpg");
    EXPECT_EQ(make(u"a.b.jpg"), dir.path / "a.b.f5.jpg");
    dir.write("photo.f5.jpg", "x");
    EXPECT_EQ(make(u"photo.jpg"), dir.path / "photo.f5(1).jpg");
    dir.write("photo.f5(1).jpg", "x");
    dir.write("photo.f5(2).jpg", "x");
    EXPECT_EQ(make(u"photo.jpg"), dir.path / "photo.f5(3).jpg");
    // A free name that holds ".f5" stays; a taken one gets ".f5" once more.
    EXPECT_EQ(make(u"my.f5.png"), dir.path / "my.f5.png");
    EXPECT_EQ(make(u"photo.f5.jpg"), dir.path / "photo.f5.f5.jpg");
    // A dangling link is a taken name: writing there would create the link's target.
    fs::create_symlink(dir.path / "nowhere", dir.path / "link.f5.jpg");
    EXPECT_EQ(make(u"link.jpg"), dir.path / "link.f5(1).jpg");
    EXPECT_THROW(make(u"noextension"), IndexError);
    EXPECT_EQ(NativeHelpers::makeNewFileForSteganogram(d + u"/dot.dir", u"x.jpg"),
              dir.path / "dot.dir" / "x.f5.jpg");
}

}  // namespace
}  // namespace encengine
