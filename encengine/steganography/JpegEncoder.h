// Baseline JPEG writer of the steganograms: 4:2:0 YCbCr, IJG-scaled Annex K quantisation
// tables, float AAN DCT and the Annex K Huffman tables, in one fixed segment layout. All
// quantised coefficients are held in one array before any is entropy-coded, so that a payload
// can be hidden in them first.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "encengine/foundation/OutputStream.h"
#include "encengine/foundation/Types.h"
#include "encengine/steganography/BufferedOutputStream.h"
#include "encengine/steganography/DCT.h"
#include "encengine/steganography/Huffman.h"
#include "encengine/steganography/JpegInfo.h"
#include "encengine/steganography/RawImage.h"

namespace encengine {

class KeyedPermutation;

class JpegEncoder {
public:
    // Zig-zag index to natural (row-major) index of the same coefficient.
    static constexpr std::array<int, 64> jpegNaturalOrder{
        0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
        41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
        30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

    // Keeps (a shared copy of) the picture, which the first pass converts one MCU row at a
    // time. The comment, when not empty, goes into a COM segment as UTF-8 (at most 65533
    // bytes). `out` must outlive the encoder.
    JpegEncoder(const RawImage& image, int quality, OutputStream& out,
                const std::u16string& comment);
    ~JpegEncoder();
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;

    // Writes the whole file, then flushes and closes the stream (and the stream it wraps).
    void Compress();
    // The same, hiding `dataStream` in the coefficients by F5 under `key` before they are coded.
    // The key's permutation is drawn on another thread while the picture is transformed.
    void Compress(const ByteArray& dataStream, const ByteArray& key);
    // The same with the key's permutation started earlier (by a caller that starts it before
    // the encoder converts the picture); its size must be the coefficient count.
    void Compress(const ByteArray& dataStream, KeyedPermutation& keyed);

    // The quantised coefficients of the whole picture in the steganogram layout: blocks in scan
    // order (per MCU four Y blocks, then Cb, then Cr), 64 natural-order entries each.
    // Once per encoder (then InvalidStateError), as Compress uses the picture's samples up.
    ShortArray quantizedCoefficients();

    BufferedOutputStream outStream;
    JpegInfo JpegObj;
    DCT dct;
    Huffman Huf;
    int imageWidth;
    int imageHeight;
    int Quality;
    // The payload to hide and the F5 key, when Compress was given them.
    std::optional<ByteArray> embeddedData;
    ByteArray password;
    // Codeword length of the matrix embedding (1 when none or one bit per coefficient).
    int n = 0;

private:
    void WriteHeaders();
    void WriteCompressedData();
    void WriteEOI();
    void WriteMarker(const std::array<std::uint8_t, 2>& data);
    // A marker segment whose bytes 2 and 3 hold its big-endian length L; writes L + 2 bytes.
    void WriteArray(const std::vector<std::uint8_t>& data);

    // Hides embeddedData in the coefficients, when there is a payload.
    void hideData(ShortArray& coeff);

    bool consumed = false;
    KeyedPermutation* order = nullptr;  // during Compress with a payload
};

}  // namespace encengine
