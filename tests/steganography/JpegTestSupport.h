// Helpers of the steganography suites: libjpeg (an independent decoder and encoder) as the
// oracle, cjpeg runs, generated pictures and temporary files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "encengine/foundation/Types.h"
#include "encengine/steganography/RawImage.h"

namespace encengine::test {

// What libjpeg's jpeg_read_coefficients reports about a file.
struct LibjpegCoefficients {
    std::string error;  // empty when libjpeg read the file
    long warnings = 0;
    int width = 0;
    int height = 0;
    int components = 0;
    std::vector<int> h, v;
    // Per component: blocks of the (MCU-padded) coefficient array, row-major, natural order.
    std::vector<int> blocksWide, blocksHigh;
    std::vector<std::vector<std::array<std::int32_t, 64>>> blocks;
    // Tables as libjpeg parsed them: quantisation in natural order, Huffman BITS 1..16 and values.
    std::array<std::vector<int>, 4> quant;
    std::array<std::vector<int>, 2> dcBits, dcValues, acBits, acValues;

    // All coefficients in scan order (interleaved MCUs, or rows of blocks for one component),
    // zig-zag order inside each block: the order of the engine's decoder.
    std::vector<std::int32_t> scanOrderZigZag() const;
};

LibjpegCoefficients readCoefficients(const ByteArray& jpeg);

// Pixels as libjpeg decodes them (RGB or gray, 8 bits per sample).
struct LibjpegPixels {
    std::string error;
    long warnings = 0;
    int width = 0;
    int height = 0;
    int components = 0;
    std::vector<std::uint8_t> samples;
};

LibjpegPixels decodePixels(const ByteArray& jpeg);

// Runs cjpeg with `arguments` on the picture (gray when asked) and returns the file it writes.
ByteArray runCjpeg(const RawImage& image, const std::string& arguments, bool gray = false);

// A four-component (CMYK) baseline JPEG written by libjpeg.
ByteArray cmykJpeg(int width, int height);

// The file a JpegEncoder writes for the picture, without payload.
ByteArray encodePlain(const RawImage& image, int quality);

// Deterministic pictures: smooth colour gradients with texture and noise, like a photograph;
// a flat picture whose samples vary by at most `spread`; one colour.
RawImage texturedPicture(int width, int height, std::uint32_t seed = 1);
RawImage flatPicture(int width, int height, int spread, std::uint32_t seed = 1);
RawImage uniformPicture(int width, int height, std::int32_t rgb);

// The committed forest photograph (320 x 200), decoded by libjpeg.
RawImage forestPhotograph();
RawImage fromPixels(const LibjpegPixels& pixels);

// A fresh path in a per-process temporary directory.
std::string tempPath(const std::string& name);
// Ends a death test's child at once with std::_Exit (a child under a memory or file-size limit
// must not run the process down), 0 when every expectation held, else 1, after removing the
// files it made with tempPath.
[[noreturn]] void endChildProcess();
ByteArray readFile(const std::string& path);
void writeFile(const std::string& path, const ByteArray& bytes);

}  // namespace encengine::test
