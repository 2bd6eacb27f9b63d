// Texts hidden in steganograms by the session object and read back; the F5 key against
// python3's hashlib.scrypt; the frame-header reader that gives a file's pixel size.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Platform.h"
#include "encengine/foundation/Strings.h"
#include "encengine/steganography/Embed.h"
#include "encengine/steganography/Extract.h"
#include "encengine/textengine/Encryptor.h"
#include "tests/common/Expect.h"
#include "tests/common/TestSupport.h"
#include "tests/steganography/JpegTestSupport.h"
#include "tests/textengine/EncryptorTestAccess.h"
#include "tests/textengine/EnvelopeTestSupport.h"

namespace encengine {
namespace {

using envelope_test::failsWithoutText;
using test::raises;

const RawImage& photograph() {
    static const RawImage photo = test::forestPhotograph();
    return photo;
}

// The F5 key of python3's hashlib.scrypt for the session password and picture size.
ByteArray independentKey(const std::string& passwordHex, int width, int height) {
    for (const auto& r : test::readVectorFile("textengine/steganogram_keys.vec")) {
        if (r.text("password") == passwordHex && r.number("width") == width &&
            r.number("height") == height) {
            return r.bytes("key");
        }
    }
    throw std::runtime_error("no steganogram key for that size");
}

TEST(SteganogramBridge, F5KeyMatchesIndependentValues) {
    for (const auto& r : test::readVectorFile("textengine/steganogram_keys.vec")) {
        SCOPED_TRACE("line " + std::to_string(r.line));
        const Encryptor e(Strings::fromUTF8ByteArray(r.bytes("password")), 0, 2, true);
        EXPECT_EQ(EncryptorTestAccess::steganogramKey(e, static_cast<int>(r.number("width")),
                                                      static_cast<int>(r.number("height"))),
                  r.bytes("key"));
    }
    // No separator between the numbers: 7 x 12345 and 71 x 2345 share the salt "712345".
    const Encryptor e(u"p\u00e4ssword", 0, 2, true);
    EXPECT_EQ(EncryptorTestAccess::steganogramKey(e, 71, 2345),
              independentKey("70c3a47373776f7264", 7, 12345));
}

TEST(SteganogramBridge, RoundTripOnThePhotograph) {
    Encryptor e(u"abc", 4, 2, true);
    const std::string path = test::tempPath("path.f5.jpg");
    e.exportTextToSteganogram(u" \tHidden in the path, \u00e9t\u00e9 \U0001F600\n", photograph(),
                              path, 80);
    const std::u16string trimmed = u"Hidden in the path, \u00e9t\u00e9 \U0001F600";
    // The export's check decrypted what it wrote.
    EXPECT_EQ(e.getDecryptAlgorithmCode(), 4);
    EXPECT_EQ(platform::ImageSize::ofJpegFile(path).width, 320);
    EXPECT_EQ(e.importTextFromSteganogram(path, 320, 200), trimmed);
    EXPECT_EQ(e.importTextFromSteganogram(path, -1, -1), trimmed);
    EXPECT_EQ(e.importTextFromSteganogram(path, 320, -1), trimmed);
    EXPECT_TRUE(failsWithoutText([&] { return e.importTextFromSteganogram(path, 200, 320); }));
    // The payload is found under the independently derived key, and is a version-3 envelope.
    const ByteArray envelope = Extract::go(independentKey("616263", 320, 200), path);
    EXPECT_EQ((envelope.back() >> 4) & 7, 3);
    EXPECT_EQ(e.decryptStringFromBytesVerX(envelope), trimmed);
    // Another session with the same password reads it; another password does not.
    Encryptor same(u"abc", 0, 2, true), other(u"abd", 0, 2, true);
    EXPECT_EQ(same.importTextFromSteganogram(path, -1, -1), trimmed);
    EXPECT_TRUE(failsWithoutText([&] { return other.importTextFromSteganogram(path, -1, -1); }));
}

TEST(SteganogramBridge, RoundTripOnASmallGeneratedCarrier) {
    Encryptor e(u"correct horse", 0, 2, true);
    const RawImage carrier = test::texturedPicture(120, 72, 5);
    const std::string path = test::tempPath("small.f5.jpg");
    e.exportTextToSteganogram(u"small", carrier, path, 90);
    EXPECT_EQ(e.importTextFromSteganogram(path, -1, -1), u"small");
    EXPECT_EQ(e.importTextFromSteganogram(path, 120, 72), u"small");
    EXPECT_TRUE(failsWithoutText([&] { return e.importTextFromSteganogram(path, 72, 120); }));
}

// A steganogram may carry an envelope of the older version 2 (from older_formats.vec), hidden
// under the independently derived key.
TEST(SteganogramBridge, ImportReadsAVersion2Envelope) {
    for (const auto& r : test::readVectorFile("textengine/older_formats.vec")) {
        if (r.text("format") != "2" || r.text("password") != "616263") continue;
        SCOPED_TRACE("line " + std::to_string(r.line));
        const std::string path = test::tempPath("version2.f5.jpg");
        Embed::go(independentKey("616263", 320, 200), r.bytes("envelope"), photograph(), path, 80);
        Encryptor e(u"abc", 0, 2, true);
        EXPECT_EQ(e.importTextFromSteganogram(path, -1, -1),
                  Strings::fromUTF8ByteArray(r.bytes("text")));
    }
}

// The file is gone after a failure once the export has opened it, whatever was there before.
TEST(SteganogramBridge, ACarrierTooSmallFailsAndLeavesNoFile) {
    Encryptor e(u"abc", 0, 2, true);
    for (const RawImage& carrier :
         {test::uniformPicture(16, 16, 0x336699), test::texturedPicture(24, 16, 2)}) {
        const std::string path = test::tempPath("too-small.f5.jpg");
        test::writeFile(path, test::bytesOf("an older file"));
        try {
            e.exportTextToSteganogram(u"a text that does not fit into so few coefficients", carrier,
                                      path, 80);
            ADD_FAILURE() << "exported into " << carrier.getWidth() << "x" << carrier.getHeight();
        } catch (const IndexError&) {
            // Too few usable coefficients for the status word.
        } catch (const InvalidStateError& error) {
            EXPECT_EQ(error.getMessage().rfind("1000::Incomplete file: only ", 0), 0u)
                << error.getMessage();
        }
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

// A failure before the file is opened for writing leaves whatever is at the path.
TEST(SteganogramBridge, FailuresBeforeWritingLeaveThePathAlone) {
    const std::string path = test::tempPath("kept.jpg");
    test::writeFile(path, test::bytesOf("precious"));
    Encryptor e(u"abc", 0, 2, true);
    // A picture the frame header cannot describe.
    EXPECT_TRUE(raises<InvalidArgumentError>([&] {
        e.exportTextToSteganogram(u"text", RawImage(IntArray(65536, 7), 65536, 1), path, 80);
    }));
    // A text without UTF-8 form.
    EXPECT_TRUE(raises<InvalidStateError>(
        [&] { e.exportTextToSteganogram(std::u16string(1, u'\xDC00'), photograph(), path, 80); },
        "invalid UTF-16 codepoint"));
    // A directory that does not exist.
    const std::string nowhere = test::tempPath("missing-dir") + "/out.jpg";
    EXPECT_TRUE(
        raises<IOError>([&] { e.exportTextToSteganogram(u"text", photograph(), nowhere, 80); }));
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    // Wiped master keys stop the export and the import.
    e.wipeMasterKeys();
    for (auto step :
         {+[](Encryptor&s, const std::string&p) {
              s.exportTextToSteganogram(u"text", photograph(), p, 80);
          },
          +[](Encryptor&s, const std::string&p) { s.importTextFromSteganogram(p, 320, 200); }}) {
        try {
            step(e, path);
            ADD_FAILURE() << "ran without master keys";
        } catch (const FatalError& f) {
            EXPECT_EQ(f.getMessage(), "MKE Error: Master Key is NULL");
        }
    }
    EXPECT_EQ(test::readFile(path), test::bytesOf("precious"));
}

TEST(SteganogramBridge, ImportFailures) {
    Encryptor e(u"abc", 0, 2, true);
    const std::string missing = test::tempPath("missing.jpg");
    EXPECT_TRUE(raises<IOError>([&] { e.importTextFromSteganogram(missing, -1, -1); }));
    EXPECT_TRUE(raises<IOError>([&] { e.importTextFromSteganogram(missing, 320, 200); }));
    const std::string notJpeg = test::tempPath("text.jpg");
    test::writeFile(notJpeg, test::bytesOf("plain text, no picture"));
    EXPECT_TRUE(raises<DataFormatError>([&] { e.importTextFromSteganogram(notJpeg, -1, -1); }));
    // A photograph without steganogram: the status word is noise.
    const std::string plain = test::tempPath("plain.jpg");
    Embed::go(ByteArray(64), nullptr, photograph(), plain, 80);
    EXPECT_TRUE(failsWithoutText([&] { return e.importTextFromSteganogram(plain, -1, -1); }));
}

// --- the frame-header reader -----------------------------------------------------------------

TEST(ImageSize, SizesOfRealFiles) {
    const ByteArray photo = test::readFile(test::dataPath("steganography/path-320x200.jpg"));
    const test::LibjpegPixels decoded = test::decodePixels(photo);
    const platform::ImageSize size = platform::ImageSize::ofJpeg(photo);
    EXPECT_EQ(size.width, decoded.width);
    EXPECT_EQ(size.height, decoded.height);
    const RawImage picture = test::texturedPicture(37, 91);
    for (const char* arguments :
         {"-quality 75", "-progressive", "-arithmetic", "-restart 1 -optimize"}) {
        const platform::ImageSize made =
            platform::ImageSize::ofJpeg(test::runCjpeg(picture, arguments));
        EXPECT_EQ(made.width, 37) << arguments;
        EXPECT_EQ(made.height, 91) << arguments;
    }
    const std::string path = test::tempPath("plain-size.jpg");
    test::writeFile(path, test::encodePlain(picture, 80));
    EXPECT_EQ(platform::ImageSize::ofJpegFile(path).height, 91);
}

TEST(ImageSize, SegmentsBeforeTheFrame) {
    // SOI; an APP1 segment whose contents hold a frame marker of a thumbnail; fill bytes; a
    // stray byte between segments; then the frame: 0x1234 lines of 0x0567 samples.
    const ByteArray file = test::hex(
        "ffd8 ffe1 000b ffc0 0011 08 0001 0001 ff ff ff 00 12 ffdb 0004 0000 ffc2 000b 08 1234 "
        "0567 01 0111 00 ffda");
    const platform::ImageSize size = platform::ImageSize::ofJpeg(file);
    EXPECT_EQ(size.width, 0x567);
    EXPECT_EQ(size.height, 0x1234);
    // Restart and other standalone markers carry no length.
    EXPECT_EQ(
        platform::ImageSize::ofJpeg(test::hex("ffd8 ffd0 ff01 ffc1 0008 08 0002 0003 01")).width,
        3);
}

TEST(ImageSize, MalformedFilesEndInAClearError) {
    struct Case {
        const char* bytes;
        const char* message;
    };
    for (const Case& c : std::vector<Case>{
             {"", "not a JPEG file (no start-of-image marker)"},
             {"4749463839", "not a JPEG file (no start-of-image marker)"},
             {"ffd8", "JPEG data ends before its frame header"},
             {"ffd8 ffd9", "JPEG image ends before its frame header"},
             {"ffd8 ffda 0008", "JPEG scan comes before any frame header"},
             {"ffd8 ffe0 0001", "JPEG marker segment of 1 bytes"},
             {"ffd8 ffe0 0010 0000", "JPEG data ends inside a marker segment"},
             {"ffd8 ffc0 00", "JPEG data ends inside a marker segment"},
             {"ffd8 ffc0 0007 08 0001 0001", "JPEG frame header of 7 bytes"},
             {"ffd8 ffc0 0008 08 00", "JPEG data ends inside the frame header"},
             {"ffd8 ffc0 0008 08 0000 0010 01", "JPEG frame leaves its height to a DNL segment"},
             {"ffd8 ffc0 0008 08 0010 0000 01", "JPEG frame of width 0"},
         }) {
        EXPECT_TRUE(raises<DataFormatError>(
            [&] { platform::ImageSize::ofJpeg(test::hex(c.bytes)); }, c.message))
            << c.bytes;
    }
    EXPECT_TRUE(
        raises<IOError>([] { platform::ImageSize::ofJpegFile(test::tempPath("absent.jpg")); }));
    EXPECT_TRUE(raises<IOError>([] {
        platform::ImageSize::ofJpegFile(std::filesystem::path(test::tempPath("x")).parent_path());
    }));
}

}  // namespace
}  // namespace encengine
