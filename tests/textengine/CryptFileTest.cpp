/*
 * Checks CryptFile, a file entry as a file browser lists it: detection of encrypted files by name
 * and leading content, path normalisation, parsing of file URIs with their exact error messages,
 * and the order compareTo gives. Temporary directories hold the real files that isEncrypted reads
 * and the entries that are ordered.
 */
#include <gtest/gtest.h>

#include "encengine/foundation/Exceptions.h"
#include "encengine/textengine/CryptFile.h"
#include "encengine/textengine/Helpers.h"
#include "tests/textengine/TempDir.h"

namespace encengine {
namespace {

TEST(CryptFile, EncryptedMarker) {
    const test::TempDir dir;
    // A file counts as encrypted only with the lowercase .enc suffix and content that starts with
    // the three letters Zin in any case; content that is too short, other letters, another suffix
    // or an uppercase suffix all fail.
    struct Case {
        const char* name;
        const char* content;
        bool encrypted;
    } cases[] = {
        {"a.enc", "Zin and more", true},  {"b.enc", "zIN", true},  {"c.enc", "Zi", false},
        {"d.enc", "Zap", false},          {"e.txt", "Zin", false}, {"f.ENC", "Zin", false},
        {"g.enc", "\xf0\x9f\x98", false},
    };
    for (const auto& c : cases) {
        dir.write(c.name, c.content);
        EXPECT_EQ(CryptFile(dir.path / c.name).isEncrypted(), c.encrypted) << c.name;
    }
    // A file that does not exist reads as not encrypted rather than raising an error.
    EXPECT_FALSE(CryptFile(dir.path / "missing.enc").isEncrypted());
    // The parent-and-name form finds the same file as the full path, and both getName and toString
    // give only the name.
    const CryptFile fromParent(Helpers::toText(dir.path), u"a.enc");
    EXPECT_TRUE(fromParent.isEncrypted());
    EXPECT_EQ(fromParent.getName(), u"a.enc");
    EXPECT_EQ(fromParent.toString(), u"a.enc");
    EXPECT_FALSE(fromParent.isSelected());
    EXPECT_FALSE(fromParent.isBackDir());
}

TEST(CryptFile, PathsAndIdentifiers) {
    // Repeated separators collapse, a trailing one is dropped, and an empty parent resolves
    // against the root.
    EXPECT_EQ(CryptFile(u"/a//b/").getPath(), u"/a/b");
    EXPECT_EQ(CryptFile(u"", u"x").getPath(), u"/x");
    EXPECT_EQ(CryptFile(u"/a/", u"x").getPath(), u"/a/x");
    EXPECT_EQ(CryptFile(std::filesystem::path("/a"), u"x/").getPath(), u"/a/x");
    // Percent escapes decode as UTF-8, so %20 becomes a blank and %C3%A9 becomes é; the scheme
    // matches in any case, and an empty authority is accepted.
    EXPECT_EQ(CryptFile(CryptFile::URI{u"file:/tmp/a%20b%C3%A9.enc"}).getPath(),
              u"/tmp/a b\u00e9.enc");
    EXPECT_EQ(CryptFile(CryptFile::URI{u"FILE:///tmp/x"}).getPath(), u"/tmp/x");
    struct Bad {
        const char16_t* uri;
        const char* message;
    } bad[] = {
        {u"http://h/x", "URI scheme is not \"file\""},
        {u"relative/x", "URI is not absolute"},
        {u"file:x", "URI is not hierarchical"},
        {u"file://host/x", "URI has an authority component"},
        {u"file:/x#top", "URI has a fragment component"},
        {u"file:/x?q=1", "URI has a query component"},
        {u"file:/x%2", "Malformed escape pair at index 2"},
        {u"file:/x%", "Malformed escape pair at index 2"},
        {u"file:/x%zz", "Malformed escape pair at index 2"},
    };
    // Escape indexes count within the path after the scheme: in file:/x%2 the percent sign is at
    // index 2, whether the pair is short, missing or not hex.
    for (const auto& b : bad) {
        try {
            CryptFile{CryptFile::URI{b.uri}};
            ADD_FAILURE() << b.message;
        } catch (const InvalidArgumentError& e) {
            EXPECT_EQ(e.getMessage(), b.message);
        }
    }
}

TEST(CryptFile, BrowserOrder) {
    const test::TempDir dir;
    std::filesystem::create_directory(dir.path / "zdir");
    dir.write("Apple", "");
    dir.write("banana", "");
    CryptFile back(dir.path / "zz"), folder(dir.path / "zdir"), apple(dir.path / "Apple"),
        banana(dir.path / "banana");
    // The back entry sorts first even though its path is never created, then directories, then
    // files by name ignoring case, with results of -1, 0 and 1.
    back.setBackDir(true);
    EXPECT_EQ(back.compareTo(folder), -1);
    EXPECT_EQ(folder.compareTo(back), 1);
    EXPECT_EQ(folder.compareTo(apple), -1);
    EXPECT_EQ(apple.compareTo(folder), 1);
    EXPECT_EQ(apple.compareTo(banana), -1);
    EXPECT_EQ(banana.compareTo(apple), 1);
    EXPECT_EQ(apple.compareTo(CryptFile(dir.path / "APPLE")), 0);
    apple.setSelected(true);
    EXPECT_TRUE(apple.isSelected());
}

}  // namespace
}  // namespace encengine
