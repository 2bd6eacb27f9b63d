// Writes the fuzz targets' seed corpora from the engine itself: valid inputs of every kind a
// target reads, small enough that the fuzzer mutates them quickly. The output is deterministic
// (fixed pseudo-random data), so a re-run reproduces the committed files.
//
// Usage: fuzz_make_seeds <corpus directory>; one sub-directory per target is (re)written.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Strings.h"
#include "encengine/steganography/Embed.h"
#include "encengine/steganography/Extract.h"
#include "encengine/textengine/Base32EAM.h"
#include "encengine/textengine/Base64.h"
#include "encengine/textengine/Hex.h"
#include "encengine/textengine/ZinBase10.h"
#include "encengine/textengine/ZinBase64.h"
#include "fuzz/FuzzKeys.h"
#include "tests/common/TestSupport.h"
#include "tests/steganography/JpegTestSupport.h"

using namespace encengine;
namespace fs = std::filesystem;

namespace {

class Corpus {
public:
    Corpus(const fs::path& root, const std::string& target) : dir(root / target) {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void add(const std::string& name, const ByteArray& bytes) const {
        std::ofstream file(dir / name, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void add(const std::string& name, const std::u16string& text) const { add(name, Strings::toByteArray(text)); }

private:
    fs::path dir;
};

ByteArray randomBytes(std::mt19937& random, std::size_t length) {
    ByteArray bytes(length);
    for (auto& b : bytes) b = static_cast<std::int8_t>(random() & 0xFF);
    return bytes;
}

// Payload lengths of the codec seeds: the empty array, every remainder modulo 3 and 5, a few
// blocks of a cipher, and one longer text.
const std::vector<std::size_t> codecLengths{0, 1, 2, 3, 4, 5, 7, 16, 33, 200};

void codecSeeds(const fs::path& root) {
    std::mt19937 random(13);
    const Corpus hex(root, "codec_hex"), zin64(root, "codec_zinbase64"), zin10(root, "codec_zinbase10"),
        base32(root, "codec_base32"), base64(root, "codec_base64");
    for (const std::size_t length : codecLengths) {
        const ByteArray data = randomBytes(random, length);
        const std::string n = std::to_string(length);
        hex.add(n, Hex::toHexString(data));
        if (length > 0) zin64.add(n, ZinBase64::encode(data));
        zin10.add(n, ZinBase10::encode(data));
        base32.add(n, Base32EAM::encode(data));
        base64.add(n, Base64(false).encode(data));
        base64.add(n + "-url", Base64(true).encode(data));
    }
    // The forms users paste: upper-case hex, line breaks and blanks, "=" padding after base 32.
    hex.add("upper-spaced", u"FB FF 00\r\n12 ab\t");
    ByteArray spaced = ZinBase64::encode(test::bytesOf("trailing white space"));
    spaced.insert(spaced.end(), {'\r', '\n', ' '});
    zin64.add("spaced", spaced);
    base32.add("padded", u"MFRGG===");
    base64.add("lines", u"QUJD\nREVG\r\nR0g=\n");
}

// Steganograms of the engine's writer at a few sizes and qualities, each carrying as much of a
// payload as it holds, and plain JPEGs of cjpeg in the layouts the reader meets elsewhere.
void jpegSeeds(const fs::path& root) {
    const Corpus jpeg(root, "jpeg_extract");
    const ByteArray key = fuzz::stegoKey();
    std::mt19937 random(17);
    struct Shape {
        int width, height, quality;
    };
    for (const Shape s : {Shape{16, 16, 100}, Shape{17, 13, 50}, Shape{40, 24, 90}, Shape{64, 48, 100}}) {
        const RawImage image = test::texturedPicture(s.width, s.height, static_cast<std::uint32_t>(s.width));
        const std::string path = test::tempPath("seed.jpg");
        // The largest payload, halving from a generous start, that reads back whole.
        std::size_t length = static_cast<std::size_t>(s.width * s.height) / 4;
        for (;; length /= 2) {
            if (length == 0) throw std::runtime_error("no payload reads back from " + path);
            const ByteArray payload = randomBytes(random, length);
            Embed::go(key, payload, image, path, s.quality);
            try {
                if (Extract::go(key, path) == payload) break;
            } catch (const Exception&) {
            }
        }
        std::printf("steganogram %dx%d q%d: %zu payload bytes\n", s.width, s.height, s.quality, length);
        jpeg.add(std::to_string(s.width) + "x" + std::to_string(s.height) + "-q" + std::to_string(s.quality),
                 test::readFile(path));
        fs::remove(path);
    }
    const RawImage picture = test::texturedPicture(24, 16, 5);
    jpeg.add("cjpeg-420", test::runCjpeg(picture, "-quality 80"));
    jpeg.add("cjpeg-444-optimized", test::runCjpeg(picture, "-quality 60 -sample 1x1 -optimize"));
    jpeg.add("cjpeg-gray", test::runCjpeg(picture, "-quality 70 -grayscale", true));
    jpeg.add("cjpeg-restart", test::runCjpeg(picture, "-quality 75 -restart 1B"));
    jpeg.add("cjpeg-progressive", test::runCjpeg(picture, "-quality 75 -progressive"));
    jpeg.add("cmyk", test::cmykJpeg(16, 8));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        return 2;
    }
    const fs::path root(argv[1]);
    try {
        codecSeeds(root);
        jpegSeeds(root);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_make_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
