// Writes the fuzz targets' seed corpora from the engine itself: valid inputs of every kind a
// target reads, small enough that the fuzzer mutates them quickly. The data is fixed
// pseudo-random data, so a re-run reproduces the committed files, except the session's envelopes
// and steganograms, which carry fresh random salts.
//
// Usage: fuzz_make_seeds <corpus directory> [group ...]; the seeds of every target of the groups
// named (default: all of codecs, jpeg, compression, envelopes, compact-envelopes (of the
// envelopes there), steganograms, texts, older) are rewritten. A target's regressions/ folder, the
// inputs that once made it fail, stays as it is.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "encengine/foundation/Arrays.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Strings.h"
#include "encengine/steganography/Embed.h"
#include "encengine/steganography/Extract.h"
#include "encengine/textengine/Base32EAM.h"
#include "encengine/textengine/Base64.h"
#include "encengine/textengine/Encryptor.h"
#include "encengine/textengine/EncryptorPI.h"
#include "encengine/textengine/Hex.h"
#include "encengine/textengine/LzmaStream.h"
#include "encengine/textengine/ZinBase10.h"
#include "encengine/textengine/ZinBase64.h"
#include "encengine/textengine/ZlibStream.h"
#include "fuzz/FuzzKeys.h"
#include "fuzz/FuzzText.h"
#include "tests/common/TestSupport.h"
#include "tests/steganography/JpegTestSupport.h"

#include <zlib.h>

using namespace encengine;
namespace fs = std::filesystem;

namespace {

class Corpus {
public:
    Corpus(const fs::path& root, const std::string& target) : dir(root / target) {
        fs::create_directories(dir);
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.is_regular_file()) fs::remove(entry.path());
        }
    }
    void add(const std::string& name, const ByteArray& bytes) const {
        std::ofstream file(dir / name, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    void add(const std::string& name, const std::u16string& text) const {
        add(name, Strings::toByteArray(text));
    }
    void add(const std::string& name, const std::string& bytes) const {
        add(name, ByteArray(bytes.begin(), bytes.end()));
    }

private:
    fs::path dir;
};

ByteArray randomBytes(std::mt19937& random, std::size_t length) {
    ByteArray bytes(length);
    for (auto& b : bytes)
        b = static_cast<std::int8_t>(random() & 0xFF);
    return bytes;
}

// Payload lengths of the codec seeds: the empty array, every remainder modulo 3 and 5, a few
// blocks of a cipher, and one longer text.
const std::vector<std::size_t> codecLengths{0, 1, 2, 3, 4, 5, 7, 16, 33, 200};

void codecSeeds(const fs::path& root) {
    std::mt19937 random(13);
    const Corpus hex(root, "codec_hex"), zin64(root, "codec_zinbase64"),
        zin10(root, "codec_zinbase10"), base32(root, "codec_base32"), base64(root, "codec_base64");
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
    for (const Shape s :
         {Shape{16, 16, 100}, Shape{17, 13, 50}, Shape{40, 24, 90}, Shape{64, 48, 100}}) {
        const RawImage image =
            test::texturedPicture(s.width, s.height, static_cast<std::uint32_t>(s.width));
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
        std::printf("steganogram %dx%d q%d: %zu payload bytes\n", s.width, s.height, s.quality,
                    length);
        jpeg.add(std::to_string(s.width) + "x" + std::to_string(s.height) + "-q" +
                     std::to_string(s.quality),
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

// A text that compresses well, with characters outside ASCII.
std::u16string repetitiveText() {
    std::u16string text;
    for (int i = 0; i < 12; ++i)
        text += u"na\u00efve caf\u00e9 \u20ac" + std::u16string(1, u'0' + i) + u" \U0001F600 ";
    text.pop_back();  // no trailing blank, which encryption would trim
    return text;
}

// Streams of the engine's compressors over short, empty, repetitive and random data; for LZMA
// also one with an end marker and unknown length, as `xz --format=lzma` writes it; for zlib the
// other levels and window sizes and a stream that needs a preset dictionary.
void compressionSeeds(const fs::path& root) {
    const Corpus lzma(root, "lzma_decompress"), zlib(root, "zlib_inflate");
    std::mt19937 random(19);
    const std::vector<std::pair<std::string, ByteArray>> inputs{
        {"empty", ByteArray()},
        {"short", test::bytesOf("Hello")},
        {"text", Strings::toUTF8ByteArray(repetitiveText())},
        {"random", randomBytes(random, 300)},
    };
    for (const auto& [name, data] : inputs) {
        lzma.add(name, LzmaStream::compress(data));
        zlib.add(name, ZlibStream::deflate(data));
    }
    const std::string text = test::tempPath("seed.txt");
    {
        const ByteArray plain = Strings::toUTF8ByteArray(repetitiveText());
        std::ofstream(text, std::ios::binary)
            .write(reinterpret_cast<const char*>(plain.data()),
                   static_cast<std::streamsize>(plain.size()));
    }
    if (std::system(("xz --format=lzma -6 -k -c '" + text + "' > '" + text + ".lzma'").c_str()) ==
        0) {
        lzma.add("xz-end-marker", test::readFile(text + ".lzma"));
    } else {
        std::printf("xz not found: no end-marker LZMA seed\n");
    }
    fs::remove(text);
    fs::remove(text + ".lzma");

    const ByteArray plain = Strings::toUTF8ByteArray(repetitiveText());
    const auto deflated = [&](int level, int windowBits, bool dictionary) {
        z_stream z{};
        if (deflateInit2(&z, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            throw std::runtime_error("deflateInit2");
        }
        if (dictionary) {
            static const char words[] = "na\xc3\xafve caf\xc3\xa9";
            deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(words), sizeof words - 1);
        }
        ByteArray out(deflateBound(&z, static_cast<uLong>(plain.size())));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<std::int8_t*>(plain.data()));
        z.avail_in = static_cast<uInt>(plain.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, Z_FINISH);
        out.resize(z.total_out);
        deflateEnd(&z);
        return out;
    };
    zlib.add("stored", deflated(0, 15, false));
    zlib.add("fast-window9", deflated(1, 9, false));
    zlib.add("dictionary", deflated(6, 15, true));
}

// The printable forms of an envelope: base-64 with its "!", base-32, decimal.
std::u16string printed(const ByteArray& envelope, int encoding) {
    if (encoding == 1) return Base32EAM::encode(envelope);
    if (encoding == 2) return ZinBase10::encode(envelope);
    return Strings::fromByteArray(ZinBase64::encode(envelope)) + u"!";
}

// A version-2 envelope, which nothing writes any more: salt, EAX without associated data under
// scrypt keys over the session's Skein password hash (a nonce as long as the salt), the header.
ByteArray version2Envelope(const Encryptor& session, std::int32_t code, const ByteArray& text,
                           bool deflate) {
    const Encryptor::Row row = Encryptor::getAlgorithmBean(code);
    const int saltLength = std::min(row->getBlockSize(), 256) / 8;
    ByteArray envelope = Encryptor::getRandomBA(saltLength);
    const auto keys =
        session.deriveParamsScrypt(envelope, row->getKeySize() / 8, saltLength, 2, 2, nullptr);
    const ByteArray body = EncryptorPI().encryptByteArrayEAX(
        keys.nonce, keys.key, deflate ? ZlibStream::deflate(text) : text, nullptr, row.get());
    envelope.insert(envelope.end(), body.begin(), body.end());
    envelope.push_back(static_cast<std::int8_t>((deflate ? 0x80 : 0) | 0x20 | code));
    return envelope;
}

// A text of the oldest form: an 8-byte prefix holding the short hash's bytes 0 and 2 at 1 and 3,
// then the text, CBC under the vault (Deflate first when compressed), in URL-safe base 64 with
// "!" for "-", closed by the algorithm's letter.
std::u16string version1Text(Encryptor& session, std::int32_t code, const ByteArray& text,
                            bool deflate) {
    const ByteArray hash = Encryptor::getShortHash(text);
    ByteArray plain{0x11, hash[0], 0x22, hash[2], 0x33, 0x44, 0x55, 0x66};
    plain.insert(plain.end(), text.begin(), text.end());
    session.changeCurrentAlgorithm(code);
    std::u16string printed = Base64(true).encodeToString(session.encrypt(plain, deflate));
    std::replace(printed.begin(), printed.end(), u'-', u'!');
    return printed + Encryptor::getOneCharCode(code, deflate);
}

// Texts of the fuzz session (fuzz::sessionPassword): version-3 envelopes of every algorithm code
// in every printable form, compressed ones in base 64; version-2 envelopes and texts of the
// oldest form of every code that format can carry, plain and deflated.
void envelopeSeeds(const fs::path& root) {
    const Corpus decrypt(root, "decrypt_string");
    Encryptor session(fuzz::sessionPassword(), 0, 2, true);
    const char* const forms[] = {"base64", "base32", "decimal"};
    const ByteArray shortText = Strings::toUTF8ByteArray(u"Hi \u00e9");
    const ByteArray longText = Strings::toUTF8ByteArray(repetitiveText());
    for (std::int32_t code = 0; code <= 9; ++code) {
        const std::string name = std::to_string(code);
        session.changeCurrentAlgorithm(code);
        for (int encoding = 0; encoding <= 2; ++encoding) {
            decrypt.add(
                "v3-" + name + "-" + forms[encoding],
                session.encryptString(u"Hi \u00e9", encoding, encoding == 1 ? 8 : 0, false));
        }
        decrypt.add("v3-" + name + "-base64-lzma",
                    session.encryptString(repetitiveText(), 0, 0, true));
        // The cascade cuts more nonce than version 2 derives, and has no key in the vault.
        if (code == 9) continue;
        for (int encoding = 0; encoding <= 2; ++encoding) {
            decrypt.add("v2-" + name + "-" + forms[encoding],
                        printed(version2Envelope(session, code, shortText, false), encoding));
        }
        decrypt.add("v2-" + name + "-base64-deflate",
                    printed(version2Envelope(session, code, longText, true), 0));
        decrypt.add("v1-" + name, version1Text(session, code, shortText, false));
        decrypt.add("v1-" + name + "-deflate", version1Text(session, code, longText, true));
    }
    // Every seed must open: a seed that does not is no valid envelope.
    for (const auto& entry : fs::directory_iterator(root / "decrypt_string")) {
        const ByteArray bytes = test::readFile(entry.path().string());
        const std::u16string plain = session.decryptString(Strings::fromByteArray(bytes));
        if (plain != u"Hi \u00e9" && plain != repetitiveText()) {
            throw std::runtime_error("seed " + entry.path().string() + " does not decrypt");
        }
    }
}

// The compact texts of decrypt_compact_text (fuzz/FuzzText.h), whose ASCII reads as itself: one
// envelope of each kind of decrypt_string's seeds; one of a text past the 64 KiB up to which a
// derivation borrows the work area; the base-64 and base-32 ones behind a run of "A" (zero bits)
// of three items: "A", "\xEF\xFF" (32,767 times more), then "\xE1\x00" (the run twice more,
// 98,304 units, 72 KiB of base 64) or "\xE2\x00" (four times more, 163,840 units, 100 KiB of
// base 32), so that the envelope passes 64 KiB, though its tag no longer holds.
void compactEnvelopeSeeds(const fs::path& root) {
    Encryptor session(fuzz::sessionPassword(), 0, 2, true);
    const Corpus compact(root, "decrypt_compact_text");
    const auto textOf = [](const ByteArray& bytes) {
        return fuzz::compactTextOf(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                   bytes.size(), std::size_t{1} << 18);
    };
    std::vector<std::pair<std::string, ByteArray>> envelopes;
    for (const char* name : {"v3-0-base64", "v3-0-base32", "v3-0-decimal", "v3-0-base64-lzma",
                             "v2-0-base64", "v2-0-base64-deflate", "v1-0", "v1-0-deflate"}) {
        envelopes.emplace_back(name, test::readFile((root / "decrypt_string" / name).string()));
    }
    std::u16string large;  // past Encryptor::kWorkAreaText (64 KiB) bytes
    for (int i = 0; large.size() < (std::size_t{64} << 10) + 1000; ++i) {
        large += u"line ";
        for (const char digit : std::to_string(i))
            large.push_back(static_cast<char16_t>(digit));
        large.push_back(u'\n');
    }
    large.pop_back();  // no trailing blank, which encryption would trim
    session.changeCurrentAlgorithm(0);
    envelopes.emplace_back("v3-0-base64-past-64KiB",
                           Strings::toByteArray(session.encryptString(large, 0, 0, false)));
    // Every envelope must open as a compact text too.
    for (const auto& [name, bytes] : envelopes) {
        const std::u16string plain = session.decryptString(textOf(bytes));
        if (plain != u"Hi \u00e9" && plain != repetitiveText() && plain != large)
            throw std::runtime_error("seed " + name + " does not decrypt");
        compact.add(name, bytes);
    }
    const struct {
        std::size_t envelope;
        const char* run;
        std::size_t units;
    } runs[] = {{0, "A\xEF\xFF\xE1\x00", 98'304}, {1, "A\xEF\xFF\xE2\x00", 163'840}};
    for (const auto& r : runs) {
        const auto& [name, bytes] = envelopes[r.envelope];
        const ByteArray seed = Arrays::concatenate(ByteArray(r.run, r.run + 5), bytes);
        if (textOf(seed).size() != r.units + bytes.size())
            throw std::runtime_error("seed " + name + "-after-a-run is no long text");
        compact.add(name + "-after-a-run", seed);
    }
}

// Steganograms of the fuzz session at a few sizes and qualities, for the import.
void steganogramSeeds(const fs::path& root) {
    const Corpus import(root, "stego_import");
    Encryptor session(fuzz::sessionPassword(), 0, 2, true);
    struct Shape {
        int width, height, quality, code;
    };
    for (const Shape s : {Shape{48, 48, 100, 0}, Shape{64, 40, 80, 3}, Shape{96, 64, 60, 9}}) {
        session.changeCurrentAlgorithm(s.code);
        const std::string path = test::tempPath("seed.jpg");
        session.exportTextToSteganogram(u"Hi \u00e9", test::texturedPicture(s.width, s.height, 3),
                                        path, s.quality);
        import.add(std::to_string(s.width) + "x" + std::to_string(s.height) + "-q" +
                       std::to_string(s.quality) + "-code" + std::to_string(s.code),
                   test::readFile(path));
        fs::remove(path);
    }
}

// The compact texts of the text targets (fuzz/FuzzText.h): "\xEn" followed by a signed byte d
// repeats the item before 2^n + d times, so these seeds hold texts of thousands of units of every
// UTF-8 length in a few bytes, none of them placed on a piece boundary on purpose.
template <std::size_t N>
std::string bytes(const char (&literal)[N]) {
    return std::string(literal, N - 1);  // zero bytes included
}

void textSeeds(const fs::path& root) {
    const Corpus base64(root, "text_base64_reader"), other(root, "text_other_forms"),
        encode(root, "text_utf16_to_utf8"), decode(root, "text_utf8_to_utf16");
    std::mt19937 random(19);
    // Mixed forms: runs of ASCII, two-, three- and four-byte units and a few single ones.
    const std::string mixed = bytes(
        "A\xEC\x10\x85\xEB\xF0\xAA\xEC\x21\xD5\xEA\x05"
        "b\xA3\x91\xD0"
        "c\xAA\xE9\x00");
    for (const std::size_t length : {std::size_t{3}, std::size_t{48}, std::size_t{5000}}) {
        const std::string n = std::to_string(length);
        const ByteArray envelope = randomBytes(random, length);
        const ByteArray printed = ZinBase64::encode(envelope);
        // The first byte picks the cut and the dashes: none and none here.
        const std::string text = "\x02" + std::string(printed.begin(), printed.end()) + "!";
        base64.add("envelope-" + n, text);
        std::string dashed = "\x06";
        for (std::size_t i = 0; i < printed.size(); ++i) {
            const char c = static_cast<char>(printed[i]);
            dashed += c == ']' ? '~' : c == ')' ? '.' : c;
            if (i % 50 == 49) dashed += "-\n";
        }
        base64.add("envelope-" + n + "-dashed", dashed + "!");
        const std::u16string base32 = Base32EAM::encode(envelope);
        other.add("base32-" + n, "\x01" + std::string(base32.begin(), base32.end()));
        const std::u16string decimal = ZinBase10::encode(envelope);
        other.add("decimal-" + n, "\x02" + std::string(decimal.begin(), decimal.end()));
    }
    // A run of one form just over a piece of 2,048 or 4,096 units, a pair, a run of another
    // form: the pieces' edges are a few mutations of the repeat counts away.
    const char* const forms[] = {"A", "\x85", "\xAA", "\xD5"};
    for (int a = 0; a < 4; ++a) {
        for (int b = 0; b < 4; ++b) {
            for (const char piece : {'\xEB', '\xEC'}) {
                const std::string text =
                    std::string(forms[a]) + piece + '\x01' + "\xD5" + forms[b] + piece + '\x01';
                const std::string name = "forms-" + std::to_string(a + 1) + "-" +
                                         std::to_string(b + 1) + (piece == '\xEB' ? "-2k" : "-4k");
                if (piece == '\xEC') base64.add(name, "\x02" + text + "!");
                encode.add(name, text);
                decode.add(name, bytes("\x01\x00\x00") + text);
            }
        }
    }
    base64.add("older-prefix", bytes("\x00"
                                     "abc=QUJDREVGR0g\xEB\x00!"));
    base64.add("mixed", "\x02" + mixed + "!");
    other.add("spaced-base32", bytes("\x03 MFRG G\xED\x00 \t\xF8\x03"));
    other.add("digits", bytes("\x00"
                              "1234567890\xF4\xFF"
                              "7"));
    encode.add("mixed", mixed);
    encode.add("ascii", bytes("Hello, world. \xF6\x02"));
    encode.add("lone-surrogates", bytes("ab\xC1"
                                        "cd\xCA"
                                        "ef\xD3"));
    // The bytes as they are (first byte even), or the UTF-8 of a compact text (odd).
    decode.add("mixed", bytes("\x01\x00\x00") + mixed);
    decode.add("utf8", bytes("\x00"
                             "Gr\xC3\xBC\xC3\x9F"
                             "e \xE4\xB8\xAD\xF0\x9F\x98\x80"));
    decode.add("cut", bytes("\x03\x00\x00\x85\xEC\x00\xD0"));
}

// Payloads for the older formats (fuzz/older_formats.cpp): the first byte picks the format, the
// compression and the algorithm, the rest is the payload, here a short text with its 8-byte
// prefix.
void olderFormatSeeds(const fs::path& root) {
    const Corpus older(root, "older_formats");
    const std::string prefix = bytes("\x11\x00\x22\x00\x33\x44\x55\x66");
    const std::string text = "Hi \xC3\xA9, a text of the older formats";
    for (const int code : {0, 3, 8}) {
        const std::string n = std::to_string(code);
        const auto mode = [code](int bits) {
            return std::string(1, static_cast<char>(code << 4 | bits));
        };
        older.add("v1-" + n, mode(0) + prefix + text);
        older.add("v1-" + n + "-deflated", mode(2 | 4) + prefix + text);
        older.add("v2-" + n, mode(1) + text);
        older.add("v2-" + n + "-deflated", mode(1 | 2 | 4) + text);
    }
    older.add("v2-not-utf8", bytes("\x01\xC0\x80\xED\xA0\x80"));
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus directory> [group ...]\n", argv[0]);
        return 2;
    }
    const fs::path root(argv[1]);
    const std::vector<std::pair<std::string, void (*)(const fs::path&)>> groups{
        {"codecs", codecSeeds},
        {"jpeg", jpegSeeds},
        {"compression", compressionSeeds},
        {"envelopes", envelopeSeeds},
        {"compact-envelopes", compactEnvelopeSeeds},
        {"steganograms", steganogramSeeds},
        {"texts", textSeeds},
        {"older", olderFormatSeeds}};
    const std::vector<std::string> wanted(argv + 2, argv + argc);
    try {
        for (const auto& [name, write] : groups) {
            if (wanted.empty() || std::find(wanted.begin(), wanted.end(), name) != wanted.end())
                write(root);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_make_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
