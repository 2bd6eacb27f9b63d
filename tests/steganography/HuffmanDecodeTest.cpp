// The steganogram reader's JPEG decoder: the same coefficients as libjpeg for cjpeg's files of
// every common layout and for the engine's own files at every quality, and a clear error for
// every malformed file.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

#include "encengine/foundation/Arrays.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/OutputStream.h"
#include "encengine/steganography/DCT.h"
#include "encengine/steganography/Huffman.h"
#include "encengine/steganography/HuffmanDecode.h"
#include "encengine/steganography/JpegEncoder.h"
#include "tests/common/TestSupport.h"
#include "tests/steganography/CraftedJpeg.h"
#include "tests/steganography/JpegTestSupport.h"

namespace encengine {
namespace {

struct CjpegCase {
    const char* name;
    const char* arguments;
    bool gray;
    int width;
    int height;
};

class DecoderAgainstLibjpeg : public ::testing::TestWithParam<CjpegCase> {};

// cjpeg makes each layout from the same textured picture. libjpeg's coefficients, arranged in scan
// order and zig-zag order per block, form the reference.
TEST_P(DecoderAgainstLibjpeg, SameCoefficientsAsLibjpeg) {
    const CjpegCase& c = GetParam();
    const ByteArray file =
        test::runCjpeg(test::texturedPicture(c.width, c.height, 5), c.arguments, c.gray);
    const test::LibjpegCoefficients reference = test::readCoefficients(file);
    ASSERT_EQ(reference.error, "");
    const std::vector<std::int32_t> expected = reference.scanOrderZigZag();

    EXPECT_EQ(HuffmanDecode(file).decodeCoefficients(), expected);

    // The flags the extraction reads: zero, or the F5 bit of the value.
    const CoeffWrapper flags = HuffmanDecode(file).decode();
    ASSERT_EQ(flags.getSize(), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // getBit gives -1 for a zero coefficient and the F5 bit otherwise.
        const int bit = expected[i] == 0 ? -1 : CoeffWrapper::f5Bit(expected[i]);
        ASSERT_EQ(flags.getBit(static_cast<int>(i)), bit) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, DecoderAgainstLibjpeg,
    ::testing::Values(CjpegCase{"yuv444", "-sample 1x1", false, 45, 37},
                      CjpegCase{"yuv422", "-sample 2x1", false, 45, 37},
                      CjpegCase{"yuv420", "-sample 2x2 -quality 30", false, 45, 37},
                      CjpegCase{"yuv440", "-sample 1x2", false, 33, 40},
                      CjpegCase{"gray", "-grayscale", true, 45, 37},
                      CjpegCase{"restartRows", "-restart 1", false, 70, 50},
                      CjpegCase{"restartBlocks", "-restart 3B -sample 1x1", false, 70, 50},
                      CjpegCase{"grayRestart", "-restart 2B", true, 30, 20}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HuffmanDecode, ReadsTheEncodersOwnFilesAtEveryQuality) {
    // At low qualities the tables hold 0xFF entries; both tables of the DQT are read by length.
    for (int quality : {1, 5, 20, 50, 90, 100}) {
        // The quality doubles as the picture seed, so each pass encodes a different picture.
        const RawImage image = test::texturedPicture(50, 35, static_cast<std::uint32_t>(quality));
        ByteArrayOutputStream sink;
        JpegEncoder encoder(image, quality, sink, u"");
        const ShortArray natural = encoder.quantizedCoefficients();
        std::vector<std::int32_t> expected(natural.size());
        // Reorders each block from the encoder's natural order into the zig-zag order the decoder
        // returns.
        for (std::size_t b = 0; b < natural.size(); b += 64) {
            for (int z = 0; z < 64; ++z)
                expected[b + z] = natural[b + JpegEncoder::jpegNaturalOrder[z]];
        }

        HuffmanDecode decoder(test::encodePlain(image, quality));
        EXPECT_EQ(decoder.getX(), 50);
        EXPECT_EQ(decoder.getY(), 35);
        EXPECT_EQ(decoder.getPrec(), 8);
        EXPECT_EQ(decoder.getComp(), 3);
        // 50 x 35 pixels need ceil(50 / 16) = 4 by ceil(35 / 16) = 3 MCUs of 16 x 16, each of six
        // blocks.
        EXPECT_EQ(decoder.getBlockCount(), 4 * 3 * 6);
        const DCT dct(quality);
        // The DQT carries tables in zig-zag order, so the decoder's entry z of tables 0 and 1 must
        // equal the DCT's natural-order entry jpegNaturalOrder[z].
        for (int t = 0; t < 2; ++t) {
            for (int z = 0; z < 64; ++z) {
                ASSERT_EQ(decoder.getQNT()[t][z], dct.quantum[t][JpegEncoder::jpegNaturalOrder[z]])
                    << quality;
            }
        }
        EXPECT_EQ(decoder.decodeCoefficients(), expected) << "quality " << quality;
    }
}

TEST(HuffmanDecode, ToleratesAMissingEndMarkerAndSaysSo) {
    const ByteArray file = test::encodePlain(test::texturedPicture(24, 24), 80);
    // The file without its last two bytes, the EOI marker.
    const ByteArray scan(file.begin(), file.end() - 2);
    const auto decodeAndCapture = [](const ByteArray& bytes) {
        ::testing::internal::CaptureStderr();
        // 24 x 24 pixels take 2 x 2 MCUs of six 64-value blocks, hence 4 x 384 flags whatever
        // follows the scan.
        const int size = HuffmanDecode(bytes).decode().getSize();
        EXPECT_EQ(size, 4 * 384);
        return ::testing::internal::GetCapturedStderr();
    };
    EXPECT_EQ(decodeAndCapture(file), "");
    EXPECT_EQ(decodeAndCapture(scan), "file does not end with EOI\n");
    // Per these cases: the lone trailing byte 0x5a is echoed in hex before the warning, the pair
    // 0x12 0x34 is not echoed, and 0xFF before the EOI marker counts as a proper ending.
    EXPECT_EQ(decodeAndCapture(Arrays::concatenate(scan, test::hex("5a"))),
              "5a\nfile does not end with EOI\n");
    EXPECT_EQ(decodeAndCapture(Arrays::concatenate(scan, test::hex("1234"))),
              "file does not end with EOI\n");
    EXPECT_EQ(decodeAndCapture(Arrays::concatenate(scan, test::hex("ffffd9"))), "");
}

// Restart markers after fill bits that made a 0xFF data byte (stuffed as 0xFF 0x00) and after
// other fill: the decoder, which loads data bytes ahead of the bits it has taken, stands at each
// marker as T.81's byte-at-a-time reader would.
TEST(HuffmanDecode, RestartMarkersAfterStuffedFill) {
    for (const int interval : {1, 2, 5}) {
        SCOPED_TRACE(interval);
        // 64 x 48 pixels give 4 x 3 = 12 MCUs, and the five non-zero blocks all fall in the first
        // one. With this EOB each costs 1 + 2 + 1 + 2 = 6 bits and the zero block 3, so 30 + 3 =
        // 33 bits. That is four whole bytes, then a final 1 bit and seven fill ones forming 0xFF.
        const test::CraftedJpeg frame{64, 48, 5, -1, interval, true};
        const ByteArray file = frame.bytes();
        // Four bytes of data, the last a stuffed 0xFF, then the first marker.
        if (interval == 1) {
            // find returns an offset into the hex text, two characters per byte, hence the doubled
            // byte offset.
            EXPECT_EQ(test::toHex(file).find("ff00ffd0"), 2 * (frame.headerLength() + 4));
        }
        const test::LibjpegCoefficients read = test::readCoefficients(file);
        ASSERT_EQ(read.error, "");
        EXPECT_EQ(read.warnings, 0);
        const std::vector<std::int32_t> expected = read.scanOrderZigZag();
        EXPECT_EQ(HuffmanDecode(file).decodeCoefficients(), expected);
        const CoeffWrapper flags = HuffmanDecode(file).decode();
        ASSERT_EQ(flags.getSize(), static_cast<int>(expected.size()));
        for (int i = 0; i < flags.getSize(); ++i) {
            ASSERT_EQ(flags.getBit(i), expected[i] == 0 ? -1 : CoeffWrapper::f5Bit(expected[i]))
                << i;
        }
    }
    // Data between an MCU and its restart marker is read where it stands: a stuffed 0xFF there
    // is taken for a marker of its own, any other byte for a missing marker.
    const ByteArray file = test::CraftedJpeg{64, 48, 5, -1, 1, true}.bytes();
    // Halving the hex offset gives the byte offset of the first RST0 marker.
    const auto firstMarker = static_cast<std::ptrdiff_t>(test::toHex(file).find("ffd0") / 2);
    for (const auto& [inserted, message] :
         {std::pair{"ff00", "JPEG scan ends before its last MCU (marker 0xFF00)"},
          {"ff00ff00", "JPEG scan ends before its last MCU (marker 0xFF00)"},
          {"12", "JPEG restart marker missing"}}) {
        ByteArray damaged = file;
        const ByteArray bytes = test::hex(inserted);
        // The bytes go between the first MCU's fill and its restart marker.
        damaged.insert(damaged.begin() + firstMarker, bytes.begin(), bytes.end());
        try {
            HuffmanDecode(damaged).decode();
            ADD_FAILURE() << inserted;
        } catch (const DataFormatError& e) {
            EXPECT_STREQ(e.what(), message) << inserted;
        }
    }
}

// The engine's 16 x 16 file: header up to the scan at byte 607, then one MCU.
ByteArray sixteen() {
    return test::encodePlain(test::texturedPicture(16, 16), 80);
}

// Overwrites bytes in place from offset at; the file keeps its length.
ByteArray patched(ByteArray bytes, std::size_t at, const std::string& hex) {
    const ByteArray patch = test::hex(hex);
    std::copy(patch.begin(), patch.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
}

// Keeps the 607 header bytes of the 16 x 16 file, tables included, and replaces the scan with bits
// written through the encoder's Huffman coder. flushBuffer pads the last byte before the EOI
// marker is appended.
ByteArray withScan(const std::function<void(Huffman&, OutputStream&)>& bits) {
    const ByteArray file = sixteen();
    ByteArrayOutputStream out;
    out.write(ByteArray(file.begin(), file.begin() + 607));
    Huffman huffman(16, 16);
    bits(huffman, out);
    huffman.flushBuffer(out);
    out.write(test::hex("ffd9"));
    return out.toByteArray();
}

// Cuts a file with a restart interval at its first RST0 (0xFF 0xD0) and appends EOI, so the
// decoder meets EOI where it expects a restart marker.
ByteArray restartFileEndingAtItsFirstMarker() {
    ByteArray file = test::runCjpeg(test::texturedPicture(64, 48), "-restart 1");
    for (std::size_t i = 0; i + 1 < file.size(); ++i) {
        if (u8(file[i]) == 0xFF && u8(file[i + 1]) == 0xD0) {
            file.resize(i);
            break;
        }
    }
    return Arrays::concatenate(file, test::hex("ffd9"));
}

struct Malformed {
    const char* name;
    std::function<ByteArray()> file;
    std::function<void(const std::function<void()>&)> expectError;
    const char* message;  // null: any message
};

template <typename E>
std::function<void(const std::function<void()>&)> raises() {
    // Wraps a decode call so that each case can expect its own exception type.
    return [](const std::function<void()>& run) { EXPECT_THROW(run(), E); };
}

TEST(HuffmanDecode, MalformedFilesEndInAClearError) {
    // Patching offset 159 with four 0xFF bytes gives 65535 x 65535, and with "0000" gives 16 x 0.
    // The two-byte field there is therefore the height, followed by the width.
    const std::vector<Malformed> cases{
        {"empty", [] { return ByteArray(); }, raises<DataFormatError>(),
         "JPEG has no baseline frame header (SOF0)"},
        {"only SOI", [] { return test::hex("ffd8"); }, raises<DataFormatError>(),
         "JPEG has no baseline frame header (SOF0)"},
        {"truncated in DQT",
         [] {
             ByteArray f = sixteen();
             f.resize(60);
             return f;
         },
         raises<DataFormatError>(), "JPEG data ends early"},
        {"truncated in DHT",
         [] {
             ByteArray f = sixteen();
             f.resize(300);
             return f;
         },
         raises<DataFormatError>(), nullptr},
        {"truncated in scan",
         [] {
             ByteArray f = sixteen();
             f.resize(620);
             return f;
         },
         raises<DataFormatError>(), "JPEG data ends early"},
        {"truncated big file",
         [] {
             ByteArray f = test::encodePlain(test::texturedPicture(200, 100), 90);
             f.resize(f.size() / 2);
             return f;
         },
         raises<DataFormatError>(), "JPEG data ends early"},
        {"no SOS",
         [] {
             ByteArray f = sixteen();
             f.resize(593);
             return Arrays::concatenate(f, test::hex("ffd9"));
         },
         raises<DataFormatError>(), "JPEG has no scan (SOS)"},
        {"progressive",
         [] { return test::runCjpeg(test::texturedPicture(40, 30), "-progressive"); },
         raises<DataFormatError>(),
         "Not a baseline JPEG: frame marker 0xFFC2 (progressive Huffman)"},
        {"arithmetic", [] { return test::runCjpeg(test::texturedPicture(40, 30), "-arithmetic"); },
         raises<DataFormatError>(),
         "Not a baseline JPEG: frame marker 0xFFC9 (extended sequential arithmetic)"},
        {"CMYK", [] { return test::cmykJpeg(32, 16); }, raises<DataFormatError>(),
         "JPEG with 4 components is not supported"},
        {"65535 x 65535", [] { return patched(sixteen(), 159, "ffffffff"); },
         raises<DataFormatError>(), "JPEG frame of 65535 x 65535 pixels is larger than its data"},
        {"zero height", [] { return patched(sixteen(), 159, "0000"); }, raises<DataFormatError>(),
         "JPEG frame of 16 x 0 pixels"},
        {"sampling 0", [] { return patched(sixteen(), 165, "00"); }, raises<DataFormatError>(),
         "JPEG component 1 has sampling factors 0x0"},
        {"more than 256 Huffman values", [] { return patched(sixteen(), 193, "ff"); },
         raises<IndexError>(), "Huffman table with 267 values (at most 256)"},
        {"no Huffman tables",
         [] {
             ByteArray f = sixteen();
             f.erase(f.begin() + 173, f.begin() + 593);
             return f;
         },
         raises<NullReferenceError>(),
         "JPEG scan uses Huffman table slot 0, which no DHT segment defines"},
        {"table number 2", [] { return patched(sixteen(), 599, "20"); }, raises<IndexError>(),
         "Huffman table slot 4 out of range"},
        {"scan with one of three components", [] { return patched(sixteen(), 597, "01"); },
         raises<IndexError>(), "JPEG scan codes 1 of the frame's 3 components"},
        {"AC run past 63",
         [] {
             // After the category 0 DC code, each 0xF1 symbol (run 15, size 1) plus one value bit
             // advances 16 positions. Coefficients land at 16, 32 and 48, and the fourth would
             // need position 64.
             return withScan([](Huffman& h, OutputStream& out) {
                 h.bufferIt(out, h.DC_matrix0[0].code, h.DC_matrix0[0].length);
                 for (int i = 0; i < 4; ++i) {
                     h.bufferIt(out, h.AC_matrix0[0xF1].code, h.AC_matrix0[0xF1].length);
                     h.bufferIt(out, 1, 1);
                 }
             });
         },
         raises<IndexError>(), "AC coefficient run past position 63"},
        {"no Huffman code within 16 bits",
         [] {
             // Thirty-two one bits: no code in these tables is a run of up to sixteen ones, so the
             // lookup gives up after 16 bits.
             return withScan([](Huffman& h, OutputStream& out) {
                 h.bufferIt(out, 0xFFFF, 16);
                 h.bufferIt(out, 0xFFFF, 16);
             });
         },
         raises<IndexError>(), "Huffman code not found within 16 bits"},
        {"garbage after EOI",
         [] { return Arrays::concatenate(sixteen(), test::bytesOf("trailing garbage")); },
         raises<DataFormatError>(), "JPEG data continues after the end-of-image marker"},
        {"another segment after the scan",
         [] {
             ByteArray f = sixteen();
             f.resize(f.size() - 2);
             // Drops EOI and appends a COM segment (marker 0xFFFE) and a new EOI, so a segment
             // follows the scan.
             return Arrays::concatenate(f, test::hex("fffe000461626364ffd9"));
         },
         raises<DataFormatError>(),
         "JPEG scan is followed by data other than the end-of-image marker"},
        {"EOI in place of a restart marker", restartFileEndingAtItsFirstMarker,
         raises<DataFormatError>(), "JPEG scan ends before its last MCU (marker 0xFFD9)"},
        {"bad segment length", [] { return test::hex("ffd8ffe00001"); }, raises<DataFormatError>(),
         "JPEG marker segment of 1 bytes"},
        {"DQT past its segment", [] { return patched(sixteen(), 22, "0083"); },
         raises<DataFormatError>(), "Quantisation table runs past the end of its DQT segment"},
    };
    // The flags of decode are made block by block apart from the coefficients of
    // decodeCoefficients: both raise the same error at the same point.
    const auto messageOf = [](const std::function<void()>& run) {
        try {
            run();
        } catch (const Exception& e) {
            return std::string(typeid(e).name()) + ": " + e.what();
        }
        return std::string("no error");
    };
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.name);
        const ByteArray file = c.file();
        // Every case must fail through both decode and decodeCoefficients.
        c.expectError([&file] { HuffmanDecode(file).decode(); });
        c.expectError([&file] { HuffmanDecode(file).decodeCoefficients(); });
        if (c.message != nullptr) {
            try {
                HuffmanDecode(file).decode();
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), c.message);
            }
        }
        EXPECT_EQ(messageOf([&file] { HuffmanDecode(file).decode(); }),
                  messageOf([&file] { HuffmanDecode(file).decodeCoefficients(); }));
    }
}

// One 8 x 8 gray block whose AC codes are `zeroRuns` runs of sixteen zeros (ZRL) and then either
// the end of the block or a coefficient +1 (and the end). The AC table makes ZRL the one-bit code
// "0", so the scan is almost all zero bytes: 2^27 runs, enough to carry a 32-bit position past
// its range, take 16 MiB.
ByteArray zeroRunFile(std::int64_t zeroRuns, bool coefficient) {
    ByteArray out = test::hex(
        "ffd8"
        "ffc0000b08000800080101" "1100"                        // SOF0: 8 x 8, one component
        "ffc40028"
        "00" "01000000000000000000000000000000" "00"           // DC: category 0 is "0"
        "10" "01020000000000000000000000000000" "f00001"       // AC: ZRL "0", EOB "10", (0,1) "11"
        "ffda000801010000" "3f00");
    int current = 0;
    int filled = 0;
    const auto put = [&](int bits, int count) {
        for (int i = count - 1; i >= 0; --i) {
            current = current << 1 | ((bits >> i) & 1);
            if (++filled < 8) continue;
            out.push_back(static_cast<std::int8_t>(current));
            if (current == 0xFF) out.push_back(0);  // byte stuffing
            current = 0;
            filled = 0;
        }
    };
    // The count of zero bits still to write: one for the DC code, then one per ZRL code.
    std::int64_t zeros = 1 + zeroRuns;  // the DC code "0", then the runs
    // Writes single zero bits until the bit buffer is byte-aligned, so the rest can go in as whole
    // zero bytes, which never need stuffing.
    while (zeros > 0 && filled != 0) {
        put(0, 1);
        --zeros;
    }
    // With 2^27 runs, zeros is 2^27 + 1, giving 2^24 zero bytes (16 MiB) and then one zero bit.
    out.insert(out.end(), static_cast<std::size_t>(zeros / 8), 0);
    put(0, static_cast<int>(zeros % 8));
    if (coefficient) put(0b111, 3);  // (0,1), then the value bit of +1
    put(0b10, 2);                    // EOB
    while (filled != 0)
        put(1, 1);  // fill bits
    return Arrays::concatenate(out, test::hex("ffd9"));
}

// A run of zeros that ends past the block's last position is ended by the end-of-block code
// and makes any further coefficient an error, however many runs there are: a block of 2^27 runs
// once took the position past the int range, back into the block from below, and wrote a
// coefficient far before the block (a flag shifted by a negative count on the reader's path).
TEST(HuffmanDecode, ZeroRunsPastTheBlockEndItWhateverTheirNumber) {
    // Each run steps 16 positions, so 2^27 runs step 2^31, one past the largest int.
    constexpr std::int64_t kPastIntRange = std::int64_t{1} << 27;
    const struct {
        std::int64_t zeroRuns;
        bool coefficient;
        int nonZeroAt;  // the zig-zag position of the +1; -1 for none, 64 for the error
    } cases[] = {
        {3, true, 49}, {3, false, -1}, {4, false, -1}, {4, true, 64},
        {kPastIntRange, false, -1}, {kPastIntRange, true, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zeroRuns << " runs, coefficient " << c.coefficient);
        const ByteArray file = zeroRunFile(c.zeroRuns, c.coefficient);
        if (c.nonZeroAt == 64) {
            for (const auto& decode : std::initializer_list<std::function<void()>>{
                     [&file] { HuffmanDecode(file).decode(); },
                     [&file] { HuffmanDecode(file).decodeCoefficients(); }}) {
                try {
                    decode();
                    ADD_FAILURE() << "no error";
                } catch (const IndexError& e) {
                    EXPECT_STREQ(e.what(), "AC coefficient run past position 63");
                }
            }
            continue;
        }
        std::vector<std::int32_t> expected(64, 0);
        if (c.nonZeroAt >= 0) expected[static_cast<std::size_t>(c.nonZeroAt)] = 1;
        EXPECT_EQ(HuffmanDecode(file).decodeCoefficients(), expected);
        const CoeffWrapper flags = HuffmanDecode(file).decode();
        ASSERT_EQ(flags.getSize(), 64);
        // Every flag is -1 except the one non-zero position, whose flag is the F5 bit of +1.
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ(flags.getBit(i), i == c.nonZeroAt ? CoeffWrapper::f5Bit(1) : -1) << i;
    }
}

TEST(HuffmanDecode, DecodesTheScanOnce) {
    HuffmanDecode decoder(sixteen());
    decoder.decode();
    // The first decode consumes the scan, so a second call on the same decoder raises
    // InvalidStateError.
    EXPECT_THROW(decoder.decode(), InvalidStateError);
}

TEST(HuffmanDecode, FurtherDecodersFillBlockArrays) {
    // A one-component scan: getBlockCount() / 6 blocks, dequantised by table 0.
    const ByteArray gray = test::runCjpeg(test::texturedPicture(48, 48), "-grayscale", true);
    const test::LibjpegCoefficients reference = test::readCoefficients(gray);
    HuffmanDecode::BlockBuffer blocks(6);
    HuffmanDecode(gray).HuffDecode(blocks);
    for (int b = 0; b < 6; ++b) {
        for (int i = 0; i < 64; ++i) {
            // HuffDecode dequantises: each value is the libjpeg coefficient times its table-0
            // entry, laid out row-major as [i / 8][i % 8].
            ASSERT_EQ(blocks[b][i / 8][i % 8], reference.blocks[0][b][i] * reference.quant[0][i])
                << b;
        }
    }
    HuffmanDecode::BlockBuffer raw(6);
    ::testing::internal::CaptureStdout();
    HuffmanDecode(gray).rawDecode(raw);
    // rawDecode prints each block's index as it fills it.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "0 1 2 3 4 5 ");
    EXPECT_EQ(raw[5][0][1], reference.blocks[0][5][1]);
    HuffmanDecode::BlockBuffer small(5);
    // A buffer one block short raises IndexError instead of being overrun.
    EXPECT_THROW(HuffmanDecode(gray).HuffDecode(small), IndexError);

    // Thirty-two by thirty-two MCUs of 4:2:0 blocks.
    const ByteArray colour = test::runCjpeg(test::texturedPicture(512, 512), "-sample 2x2");
    const test::LibjpegCoefficients ref = test::readCoefficients(colour);
    // 512 x 512 with 2 x 2 sampling is 32 x 32 MCUs: four luma blocks each (4096), and one each
    // for Cb and Cr (1024).
    HuffmanDecode::BlockBuffer luma(4096);
    auto cb = std::make_shared<HuffmanDecode::BlockBuffer>(1024);
    auto cr = std::make_shared<HuffmanDecode::BlockBuffer>(1024);
    HuffmanDecode decoder(colour);
    // RGBdecode needs the Cb and Cr buffers set first and raises NullReferenceError without them.
    EXPECT_THROW(decoder.RGBdecode(luma), NullReferenceError);
    decoder.setCb(cb);
    decoder.setCr(cr);
    decoder.RGBdecode(luma);
    // With 64 luma blocks per block row, indices 64 and 65 begin the second row, and 4095 is the
    // last block.
    for (int index : {0, 1, 64, 65, 4095}) {
        for (int i = 0; i < 64; ++i) {
            ASSERT_EQ(luma[index][i / 8][i % 8], ref.blocks[0][index][i] * ref.quant[0][i])
                << index;
        }
    }
    for (int index : {0, 33, 1023}) {
        for (int i = 0; i < 64; ++i) {
            // Both chroma components are checked against quantisation table 1.
            ASSERT_EQ((*cb)[index][i / 8][i % 8], ref.blocks[1][index][i] * ref.quant[1][i])
                << index;
            ASSERT_EQ((*cr)[index][i / 8][i % 8], ref.blocks[2][index][i] * ref.quant[1][i])
                << index;
        }
    }
}

}  // namespace
}  // namespace encengine
