// The steganogram JPEG writer, checked against libjpeg: every file decodes there without a
// warning to exactly the coefficients the encoder computed, with the tables cjpeg writes.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/OutputStream.h"
#include "encengine/steganography/DCT.h"
#include "encengine/steganography/Embed.h"
#include "encengine/steganography/Huffman.h"
#include "encengine/steganography/JpegEncoder.h"
#include "encengine/steganography/JpegInfo.h"
#include "tests/common/TestSupport.h"
#include "tests/steganography/JpegTestSupport.h"

namespace encengine {
namespace {

using test::LibjpegCoefficients;

// The encoder's coefficients, natural order per block, as the decoder's zig-zag scan order.
std::vector<std::int32_t> toZigZag(const ShortArray& natural) {
    std::vector<std::int32_t> out(natural.size());
    for (std::size_t b = 0; b < natural.size(); b += 64) {
        for (int z = 0; z < 64; ++z)
            out[b + z] = natural[b + JpegEncoder::jpegNaturalOrder[z]];
    }
    return out;
}

ShortArray coefficientsOf(const RawImage& image, int quality) {
    ByteArrayOutputStream sink;
    JpegEncoder encoder(image, quality, sink, u"");
    return encoder.quantizedCoefficients();
}

void expectSameTables(const LibjpegCoefficients& ours, const LibjpegCoefficients& reference) {
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(ours.quant[t], reference.quant[t]) << "quantisation table " << t;
        EXPECT_EQ(ours.dcBits[t], reference.dcBits[t]) << "DC table " << t;
        EXPECT_EQ(ours.dcValues[t], reference.dcValues[t]) << "DC table " << t;
        EXPECT_EQ(ours.acBits[t], reference.acBits[t]) << "AC table " << t;
        EXPECT_EQ(ours.acValues[t], reference.acValues[t]) << "AC table " << t;
    }
}

struct SizeAndQuality {
    int width;
    int height;
    int quality;
};

class JpegEncoderOracle : public ::testing::TestWithParam<SizeAndQuality> {};

TEST_P(JpegEncoderOracle, LibjpegReadsExactlyTheEncodersCoefficientsAndCjpegsTables) {
    const auto [width, height, quality] = GetParam();
    // The seed is derived from the size and quality, so each case gets its own picture. For
    // example, width 17 at quality 90 gives 17 * 31 + 90 = 617.
    const RawImage image =
        test::texturedPicture(width, height, static_cast<std::uint32_t>(width * 31 + quality));
    const ByteArray file = test::encodePlain(image, quality);

    const LibjpegCoefficients read = test::readCoefficients(file);
    // ASSERT rather than EXPECT, so that nothing below compares the fields of a decode that
    // failed.
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.warnings, 0);
    EXPECT_EQ(read.width, width);
    EXPECT_EQ(read.height, height);
    ASSERT_EQ(read.components, 3);
    // Sampling factors 2x2 for luma and 1x1 for both chroma components give a 16x16 MCU of four
    // luma blocks plus one block each of Cb and Cr, which is 6 * 64 = 384 coefficients per MCU.
    EXPECT_EQ(read.h, (std::vector<int>{2, 1, 1}));
    EXPECT_EQ(read.v, (std::vector<int>{2, 1, 1}));
    const ShortArray coefficients = coefficientsOf(image, quality);
    EXPECT_EQ(coefficients.size(),
              static_cast<std::size_t>((width + 15) / 16) * ((height + 15) / 16) * 384);
    // libjpeg hands back each block in zig-zag order, so the encoder's natural-order blocks are
    // remapped before the two are compared block for block.
    EXPECT_EQ(read.scanOrderZigZag(), toZigZag(coefficients));

    // cjpeg clamps its tables to 8 bits, as ours are, only when asked for baseline tables.
    const std::string args =
        "-quality " + std::to_string(quality) + (quality < 25 ? " -baseline" : "");
    // The cjpeg file is read back through the same reader, so its tables arrive in the same
    // LibjpegCoefficients form as ours.
    expectSameTables(read, test::readCoefficients(test::runCjpeg(image, args)));
}

// Five sizes times four qualities make 20 cases. 2x2 is smaller than one block, 17x9 and 33x31 lie
// just past multiples of 16, and quality 1 is the only one below 25 that needs the baseline flag.
INSTANTIATE_TEST_SUITE_P(
    SizesAndQualities, JpegEncoderOracle, ::testing::ValuesIn([] {
        std::vector<SizeAndQuality> cases;
        for (auto [w, h] : {std::pair{2, 2}, {16, 16}, {17, 9}, {33, 31}, {640, 480}}) {
            for (int q : {1, 50, 90, 100})
                cases.push_back({w, h, q});
        }
        return cases;
    }()));

// The encoder's definition computed the plain way, one scalar step after the other: the three
// planes at full size with zeros past the picture (a side of 1 repeats its only line), the
// chroma planes downsampled, then each block read from them by the edge rule and transformed by
// forwardDCT and quantizeBlock.
ShortArray modelCoefficients(const RawImage& image, int quality) {
    // w8 and h8 round the picture up to whole 8-sample blocks. For example, w = 17 gives w8 = 24,
    // whose chroma plane is then 12 wide.
    const int w = image.getWidth();
    const int h = image.getHeight();
    const int w8 = (w + 7) / 8 * 8;
    const int h8 = (h + 7) / 8 * 8;
    // Row-major access into a plane that is w8 wide. It returns a reference, so the same lambda
    // both reads and writes samples.
    const auto at = [w8](std::vector<float>& plane, int row, int column) -> float& {
        return plane[static_cast<std::size_t>(row) * w8 + column];
    };
    std::array<std::vector<float>, 3> full;
    for (auto& plane : full)
        plane.assign(static_cast<std::size_t>(w8) * h8, 0.0f);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Only the low 24 bits of the pixel are read, 8 each for red, green and blue. The
            // alpha byte never enters the sum.
            const std::int32_t p = image.getPixels()[static_cast<std::size_t>(y) * w + x];
            const double r = (p >> 16) & 0xFF;
            const double g = (p >> 8) & 0xFF;
            const double b = p & 0xFF;
            // The parentheses fix the order of the double additions. The test compares floats for
            // exact equality, so a different grouping could change the last bit.
            at(full[0], y, x) = static_cast<float>((0.299 * r + 0.587 * g) + 0.114 * b);
            // For chroma, the 128 is added after the conversion to float, not inside the double
            // expression.
            at(full[1], y, x) =
                static_cast<float>((-0.16874 * r - 0.33126 * g) + 0.5 * b) + 128.0f;
            at(full[2], y, x) =
                static_cast<float>((0.5 * r - 0.41869 * g) - 0.08131 * b) + 128.0f;
        }
    }
    // w8 and h8 are at least 8, so column 1 and row 1 always exist. The loop conditions act as
    // ifs, and the row copy runs after the column copy. For a 1x1 picture, (0,1) takes (0,0), and
    // then row 1 takes row 0, so the whole 2x2 corner feeding the first chroma sample holds the
    // one pixel.
    for (auto& plane : full) {
        for (int y = 0; y < h && w == 1; ++y)
            at(plane, y, 1) = at(plane, y, 0);
        for (int x = 0; x < w8 && h == 1; ++x)
            at(plane, 1, x) = at(plane, 0, x);
    }
    struct Plane {
        int width;
        std::vector<float> samples;
        float sample(int row, int column) const {
            return samples[static_cast<std::size_t>(row) * width + column];
        }
    };
    // The luma plane is the full plane as it stands. The chroma planes start empty, are half as
    // wide, and are filled row by row by push_back below.
    std::array<Plane, 3> planes{Plane{w8, full[0]}, Plane{w8 / 2, {}}, Plane{w8 / 2, {}}};
    for (int c = 1; c < 3; ++c) {
        for (int r = 0; r < h8 / 2; ++r) {
            for (int k = 0; k < w8 / 2; ++k) {
                // The bias alternates by output column: 1 on even columns and 2 on odd ones, that
                // is, 0.25 or 0.5 after the scaling. Four samples of 128 give (512 + 1) * 0.25 =
                // 128.25 on even columns and 128.5 on odd ones.
                const float bias = k % 2 == 0 ? 1.0f : 2.0f;
                // The sum is grouped as ((a + b) + c) + (d + bias), which fixes the float rounding
                // order that the exact comparison depends on.
                planes[c].samples.push_back(
                    (((at(full[c], 2 * r, 2 * k) + at(full[c], 2 * r, 2 * k + 1)) +
                      at(full[c], 2 * r + 1, 2 * k)) +
                     (at(full[c], 2 * r + 1, 2 * k + 1) + bias)) *
                    0.25f);
            }
        }
    }
    const DCT dct(quality);
    ShortArray out;
    // MCU counts round up to 16 in each direction, the same expressions as the size check in the
    // oracle test.
    for (int mr = 0; mr < (h + 15) / 16; ++mr) {
        for (int mc = 0; mc < (w + 15) / 16; ++mc) {
            // Within each MCU the components come in the order Y, Cb, Cr. Luma contributes a 2x2
            // grid of blocks and each chroma component contributes one block.
            for (int c = 0; c < 3; ++c) {
                const int factor = c == 0 ? 2 : 1;
                // The edge rule clamps to the last row or column of an even-sized region. For h =
                // 9, luma clamps at 4 * 2 - 1 = 7, so row 8 is replaced by row 7, and chroma
                // clamps at 3. For h = 1, both give 0. Luma then reads only row 0, while chroma
                // row 0 already averages rows 0 and 1.
                const int lastRow = std::max(1, (h / 2) * factor) - 1;
                const int lastColumn = std::max(1, (w / 2) * factor) - 1;
                for (int i = 0; i < factor; ++i) {
                    for (int j = 0; j < factor; ++j) {
                        DCT::Samples block;
                        for (int a = 0; a < 8; ++a) {
                            for (int b = 0; b < 8; ++b) {
                                // With these clamps, luma never reads past the picture. Chroma
                                // column k averages full columns 2k and 2k + 1, which are at most
                                // w - 1, or column 1 copied above when w = 1. So the zero padding
                                // never reaches a block.
                                block[8 * a + b] = planes[c].sample(
                                    std::min(8 * factor * mr + 8 * i + a, lastRow),
                                    std::min(8 * factor * mc + 8 * j + b, lastColumn));
                            }
                        }
                        std::array<std::int32_t, 64> q;
                        // Table 0 is used for luma and table 1 for both chroma components.
                        dct.quantizeBlock(dct.forwardDCT(block), c == 0 ? 0 : 1, q.data());
                        // Blocks are appended in MCU order and each stays in natural order, the
                        // layout the encoder's quantizedCoefficients is compared against.
                        out.insert(out.end(), q.begin(), q.end());
                    }
                }
            }
        }
    }
    return out;
}

// Random pixels over the whole 24-bit range, with random alpha bytes.
RawImage noisePicture(int width, int height, std::uint32_t seed) {
    std::mt19937 random(seed);
    IntArray pixels(static_cast<std::size_t>(width) * height);
    for (auto& p : pixels)
        p = static_cast<std::int32_t>(random());
    return RawImage(std::move(pixels), width, height);
}

// The encoder converts one MCU row at a time, on the processor's vector units: its coefficients
// are those of the plain computation for every size (sides of 1, odd sides, sides just past a
// multiple of 16, widths that leave vector tails) and for pixels over the whole range.
TEST(JpegEncoder, CoefficientsAreThoseOfThePlainComputation) {
    int seed = 0;
    for (auto [w, h] : {std::pair{1, 1}, {1, 2}, {2, 1}, {1, 17}, {33, 1}, {2, 2}, {3, 3}, {7, 9},
                        {16, 16}, {17, 17}, {31, 18}, {48, 33}, {130, 70}, {257, 31}, {64, 129}}) {
        // Every size is tried with a textured picture, random noise, all white and all black, so
        // that the extremes of the sample range are included.
        for (const RawImage& image :
             {test::texturedPicture(w, h, static_cast<std::uint32_t>(++seed)),
              noisePicture(w, h, static_cast<std::uint32_t>(++seed)),
              test::uniformPicture(w, h, 0xFFFFFF), test::uniformPicture(w, h, 0)}) {
            const int quality = std::array{50, 90, 100, 75}[static_cast<std::size_t>(seed % 4)];
            // ASSERT stops at the first mismatch, and the message names the size and quality that
            // produced it.
            ASSERT_EQ(coefficientsOf(image, quality), modelCoefficients(image, quality))
                << w << "x" << h << " quality " << quality;
        }
    }
}

// The planes JpegInfo builds at once hold the plain computation's samples too.
TEST(JpegEncoder, PlanesHoldThePlainSamples) {
    const RawImage image = noisePicture(37, 21, 5);
    // JpegInfo is built on its own, without an encoder, so its Components planes can be inspected
    // directly.
    const JpegInfo info(image, u"");
    for (int y = 0; y < 21; ++y) {
        for (int x = 0; x < 37; ++x) {
            const std::int32_t p = image.getPixels()[static_cast<std::size_t>(y) * 37 + x];
            const double r = (p >> 16) & 0xFF;
            const double g = (p >> 8) & 0xFF;
            const double b = p & 0xFF;
            // The luma plane must match the double formula cast to float bit for bit at every
            // pixel of the 37x21 picture.
            ASSERT_EQ(info.Components[0].at(y, x),
                      static_cast<float>((0.299 * r + 0.587 * g) + 0.114 * b))
                << x << ", " << y;
        }
    }
    const ShortArray fromPlanes = [&] {
        // The same blocks as the encoder takes, read from the planes by the edge rule.
        ShortArray out;
        const DCT dct(85);
        // For 21 rows and 37 columns there are (21 + 15) / 16 = 2 MCU rows and (37 + 15) / 16 = 3
        // MCU columns.
        for (int mr = 0; mr < 2; ++mr) {
            for (int mc = 0; mc < 3; ++mc) {
                for (int c = 0; c < 3; ++c) {
                    const int factor = c == 0 ? 2 : 1;
                    // i / 2 selects the block row and i % 2 the block column within the MCU.
                    // Chroma has a factor of 1, so only i = 0 runs.
                    for (int i = 0; i < factor * factor; ++i) {
                        DCT::Samples block;
                        for (int a = 0; a < 8; ++a) {
                            for (int b = 0; b < 8; ++b) {
                                block[8 * a + b] = info.Components[c].at(
                                    std::min(8 * factor * mr + 8 * (i / 2) + a, 10 * factor - 1),
                                    std::min(8 * factor * mc + 8 * (i % 2) + b, 18 * factor - 1));
                            }
                        }
                        std::array<std::int32_t, 64> q;
                        dct.quantizeBlock(dct.forwardDCT(block), c == 0 ? 0 : 1, q.data());
                        out.insert(out.end(), q.begin(), q.end());
                    }
                }
            }
        }
        return out;
    }();
    // The encoder's coefficients must equal those computed from JpegInfo's planes through the two
    // scalar steps, at quality 85.
    EXPECT_EQ(fromPlanes, coefficientsOf(image, 85));
}

// The vector forms of the transform give forwardDCT's and quantizeBlock's results, also for
// samples with the chroma filter's fractions, at the ends of the range, and for blocks whose
// scaled coefficients fall on halves.
TEST(JpegEncoder, TransformBlockGivesTheResultsOfTheTwoSteps) {
    std::mt19937 random(11);
    std::vector<std::vector<float>> blocks;
    // 400 random blocks. Every third block uses quarter steps like the chroma filter's output, and
    // the others use integers 0 to 255.
    for (int n = 0; n < 400; ++n) {
        std::vector<float> block(64);
        for (float& s : block) {
            // random() % 1023 is 0 to 1022, and times 0.25 that gives quarter steps up to 255.5.
            const auto v = static_cast<float>(random() % 1023) * 0.25f;  // 0 ... 255.5
            s = n % 3 == 0 ? v : static_cast<float>(random() % 256);
        }
        blocks.push_back(block);
    }
    for (int v = 0; v < 256; ++v)
        blocks.emplace_back(64, static_cast<float>(v));  // DC / 16 = (v - 128) / 2
    // 255.5 is the largest value the chroma filter can produce, which is (4 * 255 + 2) / 4.
    blocks.emplace_back(64, 255.5f);
    for (int quality : {1, 50, 80, 100}) {
        const DCT dct(quality);
        for (const auto& samples : blocks) {
            for (int table = 0; table < 2; ++table) {
                DCT::Samples input;
                std::copy(samples.begin(), samples.end(), input.begin());
                std::array<std::int32_t, 64> expected;
                dct.quantizeBlock(dct.forwardDCT(input), table, expected.data());
                // Rows 11 samples apart, as in a band.
                std::vector<float> strided(8 * 11, -1.0f);
                for (int a = 0; a < 8; ++a)
                    std::copy(samples.begin() + 8 * a, samples.begin() + 8 * a + 8,
                              strided.begin() + 11 * a);
                std::array<std::int16_t, 64> actual;
                // The vector path takes a pointer, a stride of 11, and a table index, and writes
                // 16-bit results. Both sides are widened to int32 vectors below for comparison.
                dct.transformBlock(strided.data(), 11, table, actual.data());
                ASSERT_EQ(std::vector<std::int32_t>(actual.begin(), actual.end()),
                          std::vector<std::int32_t>(expected.begin(), expected.end()))
                    << "quality " << quality << ", table " << table << ", DC sample "
                    << samples[0];
            }
        }
    }
}

TEST(JpegEncoder, DecodedPicturesAreAsFaithfulAsCjpegFloatDct) {
    for (const RawImage& image : {test::forestPhotograph(), test::texturedPicture(97, 61)}) {
        for (int quality : {50, 90}) {
            // The mean absolute difference per channel between the source pixels and libjpeg's
            // decoded RGB samples.
            const auto meanError = [&image](const ByteArray& file) {
                const test::LibjpegPixels pixels = test::decodePixels(file);
                EXPECT_EQ(pixels.error, "");
                double sum = 0;
                for (std::size_t i = 0; i < image.getPixels().size(); ++i) {
                    const std::int32_t p = image.getPixels()[i];
                    for (int c = 0; c < 3; ++c) {
                        // Channel c takes the byte at shift 16 - 8c, which is red, green and then
                        // blue, matching the interleaved RGB order of the decoded samples.
                        sum += std::abs(((p >> (16 - 8 * c)) & 0xFF) - pixels.samples[3 * i + c]);
                    }
                }
                return sum / (3.0 * image.getPixels().size());
            };
            const double ours = meanError(test::encodePlain(image, quality));
            const double reference =
                meanError(test::runCjpeg(image, "-dct float -quality " + std::to_string(quality)));
            // Our error may be at most 10% above cjpeg's float-DCT error, plus 0.2 of slack.
            EXPECT_LT(ours, reference * 1.1 + 0.2) << "quality " << quality;
        }
    }
}

TEST(JpegEncoder, QualityScalesTheAnnexKTables) {
    const DCT k50(50);
    EXPECT_EQ(k50.quantum[0][0], 16);
    EXPECT_EQ(k50.quantum[0][63], 99);
    EXPECT_EQ(k50.quantum[1][3], 47);
    EXPECT_EQ(DCT(90).quantum[0][0], 3);  // (16 * 20 + 50) / 100
    // Qualities of 0 and below give the same tables as quality 1.
    for (int q : {0, -5})
        EXPECT_EQ(DCT(q).quantum, DCT(1).quantum);
    EXPECT_EQ(DCT(1).quantum[0][0], 255);  // 16 * 5000 clamped
    // Qualities above 100 give the same tables as 100, where every quantum is 1.
    EXPECT_EQ(DCT(250).quantum, DCT(100).quantum);
    for (const auto& table : DCT(100).quantum) {
        for (int v : table)
            EXPECT_EQ(v, 1);
    }
    // The divisors undo the AAN scaling: 1 / (a[row] * q * a[col] * 8).
    EXPECT_DOUBLE_EQ(k50.Divisors[0][0], 1.0 / (16 * 8.0));
    // Entry 9 is row 1, column 1, so both AAN factors are a[1]. Its quantum at quality 50 in table
    // 1 is 21.
    EXPECT_DOUBLE_EQ(k50.Divisors[1][9], 1.0 / (((1.387039845 * 21) * 1.387039845) * 8.0));
}

TEST(JpegEncoder, QuantisationRoundsHalvesTowardPositiveInfinity) {
    const DCT dct(100);  // divisor of entry 0 is 1/8
    DCT::Block block{};
    std::array<std::int32_t, 64> out{};
    for (auto [input, expected] :
         {std::pair{20.0, 3}, {-20.0, -2}, {19.9, 2}, {-20.1, -3}, {3.9999999999999996, 0}}) {
        // With a divisor of 1/8: 20 gives 2.5, which rounds to 3; -20 gives -2.5, which rounds to
        // -2; 19.9 gives 2.4875, which rounds to 2; and -20.1 gives -2.5125, which rounds to -3.
        // The last input gives 0.49999999999999994, which must round to 0. Adding 0.5 and flooring
        // would give 1 instead, since that sum rounds to 1.0 in double.
        block[0] = input;
        dct.quantizeBlock(block, 0, out.data());
        EXPECT_EQ(out[0], expected) << input;
    }
}

TEST(JpegEncoder, MidGreyGivesExactSamplesAndBiasedChroma) {
    const RawImage image = test::uniformPicture(16, 16, 0x808080);
    const JpegInfo info(image, u"");
    // The three luma weights must reproduce 128 exactly as a float for mid grey.
    for (float s : info.Components[0].samples)
        ASSERT_EQ(s, 128.0f);
    for (int c = 1; c < 3; ++c) {
        const JpegInfo::Plane& plane = info.Components[c];
        ASSERT_EQ(plane.width, 8);
        for (int r = 0; r < plane.height; ++r) {
            for (int k = 0; k < plane.width; ++k)
                EXPECT_EQ(plane.at(r, k), k % 2 == 0 ? 128.25f : 128.5f);
        }
    }
    const ShortArray coefficients = coefficientsOf(image, 75);
    ASSERT_EQ(coefficients.size(), 384u);
    // Only the four luma blocks, the first 256 coefficients, are required to be zero. The chroma
    // blocks are left unchecked because their biased samples are not exactly 128.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(coefficients[i], 0) << i;
}

TEST(JpegEncoder, WritesTheFixedSegmentLayout) {
    const ByteArray file = test::encodePlain(test::texturedPicture(16, 16), 80);
    const std::string hex = test::toHex(file);
    // Offsets into hex are in characters, two per byte. This check covers the first 20 bytes of
    // the file.
    EXPECT_EQ(hex.substr(0, 40), "ffd8ffe000104a46494600010100000100010000");
    EXPECT_EQ(hex.substr(40, 10), "ffdb008400");
    // Hex offset 2 * 89 is file byte 89.
    EXPECT_EQ(hex.substr(2 * 89, 2), "01");  // second table id after the 64 entries of the first
    // The frame header starts at byte 154 and spans 19 bytes.
    EXPECT_EQ(hex.substr(2 * 154, 38),
              "ffc0001108001000100301220002110103"
              "1101");
    // The Huffman table segment starts at byte 173.
    EXPECT_EQ(hex.substr(2 * 173, 10), "ffc401a200");
    // The scan header is 14 bytes starting at byte 593, so scan data begins at byte 607, where the
    // stuffing loop starts.
    EXPECT_EQ(hex.substr(2 * 593, 28), "ffda000c03010002110311003f00");
    // The file ends with a two-byte marker. The loop condition i + 2 < size keeps those last two
    // bytes out of the stuffing check.
    EXPECT_EQ(hex.substr(hex.size() - 4), "ffd9");
    // Byte stuffing: inside the scan every 0xFF is followed by 0x00.
    for (std::size_t i = 607; i + 2 < file.size(); ++i) {
        if (u8(file[i]) == 0xFF) {
            ASSERT_EQ(file[i + 1], 0) << i;
            // The stuffed zero is skipped, so it is not itself read as the start of a pair.
            ++i;
        }
    }
}

TEST(JpegEncoder, BitWriterStuffsAndPadsWithOneBits) {
    struct Case {
        std::vector<std::pair<int, int>> codes;  // (code, size)
        std::string bytes;
    };
    // Each case is worked out bit by bit. 0x5 in 3 bits is 101, padded with five ones to 10111111
    // = bf. 0x7E in 7 bits plus a pad bit gives 11111101 = fd. 0x7F in 7 bits pads to ff and so
    // gets a stuffed 00. 2 + 16 ones pad out to three ff bytes, each stuffed. A size of 0 writes
    // nothing.
    for (const Case& c : std::vector<Case>{
             {{{0x5, 3}}, "bf"},
             {{{0xFF, 8}}, "ff00"},
             {{{0x7E, 7}}, "fd"},
             {{{0x7F, 7}}, "ff00"},
             {{{0x1, 1}, {0x7F, 7}}, "ff00"},
             {{{0xABCD, 16}, {0x0, 0}}, "abcd"},
             {{{0x3, 2}, {0xFFFF, 16}}, "ff00ff00ff00"},
         }) {
        ByteArrayOutputStream out;
        Huffman huffman(8, 8);
        for (auto [code, size] : c.codes)
            huffman.bufferIt(out, code, size);
        huffman.flushBuffer(out);
        EXPECT_EQ(test::toHex(out.toByteArray()), c.bytes);
    }
}

// The scan coder (blocks reordered by vector permutes where the processor has them, bits
// gathered 64 at a time) writes exactly what T.81 F.1.2 gives symbol by symbol through the
// one-code writer, for blocks of every density and extreme, on each code path ctest runs.
TEST(JpegEncoder, ScanCoderWritesTheSymbolBySymbolBytes) {
    constexpr int kMcus = 5;
    constexpr int kBlocks = 6 * kMcus;
    const auto model = [](const std::vector<std::int16_t>& blocks) {
        Huffman h(8, 8);
        ByteArrayOutputStream out;
        // DC prediction runs separately per component, starting from 0, as the scan coder must
        // reproduce.
        std::int32_t pred[3] = {0, 0, 0};
        const auto value = [&](std::int32_t v, int size) {
            // Magnitudes are written only when the category is nonzero. A negative value is passed
            // as v - 1, the form T.81 uses for negative amplitudes.
            if (size > 0) h.bufferIt(out, v < 0 ? v - 1 : v, size);
        };
        const auto bitsOf = [](std::int32_t v) {
            // The category is the bit width of |v|: 0 gives 0, 5 gives 3, 1023 gives 10, and -1024
            // gives 11.
            return std::bit_width(static_cast<unsigned>(std::abs(v)));
        };
        for (int b = 0; b < kBlocks; ++b) {
            // Within each group of six blocks, blocks 0 to 3 are luma, block 4 is component 1 and
            // block 5 is component 2.
            const int component = b % 6 < 4 ? 0 : b % 6 - 3;
            const auto& dc = component == 0 ? h.DC_matrix0 : h.DC_matrix1;
            const auto& ac = component == 0 ? h.AC_matrix0 : h.AC_matrix1;
            const std::int16_t* block = blocks.data() + 64 * b;
            const std::int32_t diff = block[0] - pred[component];
            pred[component] = block[0];
            h.bufferIt(out, dc[bitsOf(diff)].code, dc[bitsOf(diff)].length);
            value(diff, bitsOf(diff));
            int run = 0;
            for (int z = 1; z < 64; ++z) {
                // AC coefficients are visited in zig-zag order, read from the natural-order block
                // through jpegNaturalOrder.
                const std::int32_t v = block[JpegEncoder::jpegNaturalOrder[z]];
                if (v == 0) {
                    ++run;
                    continue;
                }
                // Each full 16 zeros pending before a nonzero value costs one 0xF0 symbol, leaving
                // a run of 0 to 15.
                for (; run > 15; run -= 16)
                    h.bufferIt(out, ac[0xF0].code, ac[0xF0].length);
                // The AC symbol is run * 16 + category, so run 10 with category 1 is entry 161.
                const auto& symbol = ac[16 * run + bitsOf(v)];
                h.bufferIt(out, symbol.code, symbol.length);
                value(v, bitsOf(v));
                run = 0;
            }
            // An end-of-block symbol is written only when the block ends in zeros. A block whose
            // entry 63 is nonzero gets none.
            if (run > 0) h.bufferIt(out, ac[0x00].code, ac[0x00].length);
        }
        h.flushBuffer(out);
        return test::toHex(out.toByteArray());
    };
    const auto coded = [](const std::vector<std::int16_t>& blocks) {
        Huffman h(8, 8);
        ByteArrayOutputStream out;
        const std::array<Huffman::ScanComponent, 3> components{{{4, 0, 0}, {1, 1, 1}, {1, 1, 1}}};
        h.encodeScan(out, blocks.data(), kMcus, components);
        h.flushBuffer(out);
        return test::toHex(out.toByteArray());
    };
    std::mt19937 rng(31);
    // Each coefficient is nonzero with a chance of density percent, uniform in [-bound, bound]. DC
    // positions use their own bound.
    const auto make = [&rng](int density, int limit, int dcLimit) {
        std::vector<std::int16_t> blocks(64 * kBlocks, 0);
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const int bound = i % 64 == 0 ? dcLimit : limit;
            if (static_cast<int>(rng() % 100) < density)
                blocks[i] =
                    static_cast<std::int16_t>(static_cast<int>(rng() % (2 * bound + 1)) - bound);
        }
        return blocks;
    };
    std::vector<std::pair<std::string, std::vector<std::int16_t>>> cases{
        {"all zero", std::vector<std::int16_t>(64 * kBlocks, 0)},
        {"dense, full range", make(100, 1023, 1023)},
        {"half dense", make(50, 200, 1023)},
        {"sparse", make(8, 1023, 300)},
        {"ones", make(60, 1, 1)},
        {"very sparse", make(2, 5, 2)}};
    std::vector<std::int16_t> runs(64 * kBlocks, 0);
    for (int b = 0; b < kBlocks; ++b) {
        // Alternating 1023 and -1024 makes every DC difference after the first 2047 in magnitude,
        // which is category 11.
        runs[64 * b] = static_cast<std::int16_t>(b % 2 == 0 ? 1023 : -1024);  // DC steps of 2047
        // Nonzeros at zig-zag 17, 34 and 63 leave runs of 16, 16 and 28 zeros, so the first two
        // need one 0xF0 each and the last needs one plus a run of 12. The value b - 15 is zero for
        // b = 15, whose block then has no AC entries at all.
        for (const int z : {17, 34, 63})
            runs[64 * b + JpegEncoder::jpegNaturalOrder[z]] = static_cast<std::int16_t>(b - 15);
    }
    cases.emplace_back("zero runs beyond 16, the last entry set", runs);
    for (const auto& [name, blocks] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(coded(blocks), model(blocks));
    }
}

TEST(JpegEncoder, BlockEndingInZerosEndsWithTheEndOfBlockCodeAlone) {
    // The block holds DC 0 and a single 1 at the given zig-zag position, coded on its own and
    // flushed.
    const auto code = [](int zigzag) {
        std::array<std::int16_t, 64> block{};
        block[JpegEncoder::jpegNaturalOrder[zigzag]] = 1;
        ByteArrayOutputStream out;
        Huffman huffman(8, 8);
        huffman.HuffmanBlockEncoder(out, block.data(), 0, 0, 0);
        huffman.flushBuffer(out);
        return test::toHex(out.toByteArray());
    };
    EXPECT_EQ(code(1), "0d7f");         // DC 0, (0,1) '1', EOB
    EXPECT_EQ(code(43), "3fcff9fd6b");  // DC 0, ZRL, ZRL, (10,1) '1', EOB: 20 zeros need no ZRL
}

TEST(JpegEncoder, NoSampleBeyondTheLastEvenColumnOrRowReachesTheTransform) {
    // Overwrites either the last column or the last row of a copy of the picture with one colour.
    const auto withEdge = [](const RawImage& image, bool column, std::int32_t colour) {
        IntArray pixels = image.getPixels();
        for (int i = 0; i < (column ? image.getHeight() : image.getWidth()); ++i) {
            const std::size_t index =
                column ? static_cast<std::size_t>(i) * image.getWidth() + image.getWidth() - 1
                       : static_cast<std::size_t>(image.getHeight() - 1) * image.getWidth() + i;
            pixels[index] = colour;
        }
        return RawImage(pixels, image.getWidth(), image.getHeight());
    };
    // Odd sides: the last column or row is replaced by the one before it, so it never matters.
    const RawImage odd = test::texturedPicture(17, 9);
    EXPECT_EQ(coefficientsOf(withEdge(odd, true, 0xFF0000), 90), coefficientsOf(odd, 90));
    EXPECT_EQ(coefficientsOf(withEdge(odd, false, 0x00FF00), 90), coefficientsOf(odd, 90));
    // Even sides: it does.
    const RawImage even = test::texturedPicture(18, 10);
    // Only the column case is checked for even sides. Its last column falls inside the clamp, at
    // 18 / 2 * 2 - 1 = 17.
    EXPECT_NE(coefficientsOf(withEdge(even, true, 0xFF0000), 90), coefficientsOf(even, 90));
}

TEST(JpegEncoder, AlphaBitsAreIgnored) {
    const RawImage image = test::texturedPicture(20, 12);
    IntArray opaque = image.getPixels();
    // Every alpha byte is forced to 0xFF. Equal coefficients show that only the low 24 bits of a
    // pixel count.
    for (auto& p : opaque)
        p = static_cast<std::int32_t>(static_cast<std::uint32_t>(p) | 0xFF000000u);
    EXPECT_EQ(coefficientsOf(RawImage(opaque, 20, 12), 70), coefficientsOf(image, 70));
}

TEST(JpegEncoder, PicturesOnePixelWideOrHighRepeatTheirOnlyLine) {
    for (auto [w, h] : {std::pair{1, 1}, {1, 9}, {9, 1}, {1, 17}, {33, 1}}) {
        const std::int32_t colour = 0xC81E5A;  // (200, 30, 90)
        const test::LibjpegPixels pixels =
            test::decodePixels(test::encodePlain(test::uniformPicture(w, h, colour), 95));
        ASSERT_EQ(pixels.error, "") << w << "x" << h;
        EXPECT_EQ(pixels.warnings, 0);
        ASSERT_EQ(pixels.width, w);
        for (std::size_t i = 0; i < pixels.samples.size(); ++i) {
            // Sample i is channel i % 3 in RGB order. Each is allowed a difference of 4 from the
            // source colour.
            EXPECT_NEAR(pixels.samples[i], (colour >> (16 - 8 * (i % 3))) & 0xFF, 4)
                << w << "x" << h << " at " << i;
        }
    }
}

TEST(JpegEncoder, RejectsSizesTheFrameCannotHold) {
    struct Case {
        std::size_t pixels;
        int width;
        int height;
    };
    for (const Case& c : std::vector<Case>{
             {3, 1, 4}, {0, 0, 0}, {0, -1, 0}, {4, -2, -2}, {0, 65536, 65536}, {5, 5, 0}}) {
        try {
            RawImage(IntArray(c.pixels), c.width, c.height);
            ADD_FAILURE() << c.width << "x" << c.height;
        } catch (const InvalidStateError& e) {
            EXPECT_STREQ(e.what(), "Invalid Size");
        }
    }
    for (auto [w, h] : {std::pair{65536, 1}, {1, 65536}, {40000, 40000}}) {
        // Either side above 65535 is refused, and so is 40000x40000, even though each of its sides
        // fits.
        EXPECT_THROW(JpegInfo::checkSize(w, h), InvalidArgumentError) << w << "x" << h;
    }
    // 65535 is the largest side accepted.
    EXPECT_NO_THROW(JpegInfo::checkSize(65535, 16));

    // Refused before the output file is touched.
    const std::string path = test::tempPath("keep.jpg");
    test::writeFile(path, test::bytesOf("precious"));
    const RawImage wide(IntArray(65536, 0x123456), 65536, 1);
    try {
        Embed::go(ByteArray(64), nullptr, wide, path, 80);
        ADD_FAILURE();
    } catch (const InvalidArgumentError& e) {
        EXPECT_STREQ(e.what(), "Image too large for a JPEG steganogram: 65536 x 1");
    }
    // The earlier content must still be there byte for byte, showing the size check ran before the
    // file was opened for writing.
    EXPECT_EQ(test::readFile(path), test::bytesOf("precious"));
}

class FailingStream final : public OutputStream {
public:
    // left is the number of bytes that may still be written before a write throws.
    explicit FailingStream(int failAt) : left(failAt) {}
    void write(int) override {
        // A single-byte write throws once more than failAt bytes have been asked for.
        if (--left < 0) throw IOError("disk full");
    }
    void write(const ByteArray& b, int off, int len) override {
        checkRange(b, off, len);
        // A bulk write subtracts its whole length first, so a write that crosses the limit throws
        // as a whole.
        left -= len;
        if (left < 0) throw IOError("disk full");
    }
    using OutputStream::write;
    bool closed = false;
    // Records the call, so the test can tell that a successful Compress closed the stream.
    void close() override { closed = true; }

private:
    int left;
};

TEST(JpegEncoder, WriteErrorsAreRaised) {
    const RawImage image = test::texturedPicture(300, 200);
    const int size = static_cast<int>(test::encodePlain(image, 90).size());
    // Every limit here is at least one byte short of the full file, so each compression must fail
    // with IOError.
    for (int failAt : {0, 100, size - 1}) {
        FailingStream stream(failAt);
        JpegEncoder encoder(image, 90, stream, u"");
        EXPECT_THROW(encoder.Compress(), IOError) << failAt;
    }
    // Exactly the file's size is enough, so Compress completes and closes the stream.
    FailingStream enough(size);
    JpegEncoder encoder(image, 90, enough, u"");
    encoder.Compress();
    EXPECT_TRUE(enough.closed);
    // Writes to /dev/full fail with no space left, so the error must surface from Embed::go as
    // IOError.
    EXPECT_THROW(Embed::go(ByteArray(64), nullptr, image, "/dev/full", 90), IOError);
    try {
        Embed::go(ByteArray(64), nullptr, image, "/nonexistent-dir/x.jpg", 90);
        ADD_FAILURE();
    } catch (const IOError& e) {
        // The message carries the path followed by the system's text for the failed open.
        EXPECT_STREQ(e.what(), "cannot open /nonexistent-dir/x.jpg: No such file or directory");
    }
}

TEST(JpegEncoder, EmbedWithoutPayloadWritesThePlainFile) {
    const RawImage image = test::texturedPicture(40, 24);
    const std::string path = test::tempPath("plain.jpg");
    test::writeFile(path, ByteArray(100000, 1));  // truncated, not overwritten in place
    Embed::go(ByteArray(64, 7), nullptr, image, path, 77);
    // A plain encoding at quality 77 equals the file's whole content, so none of the earlier
    // 100000 bytes are left behind.
    EXPECT_EQ(test::readFile(path), test::encodePlain(image, 77));
    std::filesystem::remove(path);
}

TEST(JpegEncoder, CommentGoesIntoACommentSegment) {
    ByteArrayOutputStream out;
    JpegEncoder encoder(test::texturedPicture(16, 16), 80, out, u"caf\u00e9");
    encoder.Compress();
    const ByteArray file = out.toByteArray();
    // The comment segment starts at byte 20, directly after the 20 bytes checked in the layout
    // test. The check covers its first seven bytes.
    EXPECT_EQ(test::toHex(ByteArray(file.begin() + 20, file.begin() + 27)), "fffe0007636166");
    const LibjpegCoefficients read = test::readCoefficients(file);
    EXPECT_EQ(read.error, "");
    // Adding the comment segment must leave the file readable by libjpeg without any error or
    // warning.
    EXPECT_EQ(read.warnings, 0);
}

}  // namespace
}  // namespace encengine
