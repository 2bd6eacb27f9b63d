#include "encengine/steganography/JpegEncoder.h"

#include <algorithm>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Strings.h"
#include "encengine/steganography/F5Embedding.h"
#include "encengine/steganography/KeyedPermutation.h"

namespace encengine {

JpegEncoder::JpegEncoder(const RawImage& image, int quality, OutputStream& out,
                         const std::u16string& comment)
    : outStream(out),
      JpegObj(image, comment),
      dct(quality),
      Huf(image.getWidth(), image.getHeight()),
      imageWidth(image.getWidth()),
      imageHeight(image.getHeight()),
      Quality(quality) {}

JpegEncoder::~JpegEncoder() {
    secureWipe(password);
}

void JpegEncoder::hideData(IntArray& coeff) {
    if (!embeddedData) return;
    n = order != nullptr ? F5Embedding::embed(coeff, *order, *embeddedData)
                         : F5Embedding::embed(coeff, password, *embeddedData);
}

void JpegEncoder::Compress() {
    WriteHeaders();
    WriteCompressedData();
    WriteEOI();
    outStream.flush();
    outStream.close();
}

void JpegEncoder::Compress(const ByteArray& dataStream, const ByteArray& key) {
    password = key;
    KeyedPermutation keyed(key, JpegInfo::coefficientCount(imageWidth, imageHeight));
    Compress(dataStream, keyed);
}

void JpegEncoder::Compress(const ByteArray& dataStream, KeyedPermutation& keyed) {
    embeddedData = dataStream;
    order = &keyed;
    struct Release {
        KeyedPermutation*& order;
        ~Release() { order = nullptr; }
    } release{order};
    Compress();
}

void JpegEncoder::WriteMarker(const std::array<std::uint8_t, 2>& data) {
    outStream.write(data[0]);
    outStream.write(data[1]);
}

void JpegEncoder::WriteArray(const std::vector<std::uint8_t>& data) {
    const std::size_t length = static_cast<std::size_t>((data[2] << 8) | data[3]) + 2;
    for (std::size_t i = 0; i < length; ++i)
        outStream.write(data[i]);
}

void JpegEncoder::WriteHeaders() {
    WriteMarker({0xFF, 0xD8});  // SOI

    // JFIF 1.1 APP0: no units, 1:1 density, no thumbnail.
    WriteArray({0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01,
                0x00, 0x01, 0x00, 0x00});

    const std::u16string& comment = JpegObj.getComment();
    if (!comment.empty()) {
        const ByteArray text = Strings::toUTF8ByteArray(comment);
        if (text.size() > 65533) throw InvalidArgumentError("JPEG comment longer than 65533 bytes");
        const std::size_t length = text.size() + 2;
        std::vector<std::uint8_t> com{0xFF, 0xFE, static_cast<std::uint8_t>(length >> 8),
                                      static_cast<std::uint8_t>(length)};
        for (std::int8_t b : text)
            com.push_back(static_cast<std::uint8_t>(b));
        WriteArray(com);
    }

    // DQT: both tables, 8-bit entries in zig-zag order.
    std::vector<std::uint8_t> dqt{0xFF, 0xDB, 0x00, 0x84};
    for (int t = 0; t < 2; ++t) {
        dqt.push_back(static_cast<std::uint8_t>(t));
        for (int z = 0; z < 64; ++z) {
            dqt.push_back(static_cast<std::uint8_t>(dct.quantum[t][jpegNaturalOrder[z]]));
        }
    }
    WriteArray(dqt);

    // SOF0: baseline, 8-bit, three components.
    std::vector<std::uint8_t> sof{0xFF,
                                  0xC0,
                                  0x00,
                                  0x11,
                                  JpegInfo::Precision,
                                  static_cast<std::uint8_t>(imageHeight >> 8),
                                  static_cast<std::uint8_t>(imageHeight),
                                  static_cast<std::uint8_t>(imageWidth >> 8),
                                  static_cast<std::uint8_t>(imageWidth),
                                  JpegInfo::NumberOfComponents};
    for (int c = 0; c < JpegInfo::NumberOfComponents; ++c) {
        sof.push_back(static_cast<std::uint8_t>(JpegInfo::CompID[c]));
        sof.push_back(
            static_cast<std::uint8_t>((JpegInfo::HsampFactor[c] << 4) + JpegInfo::VsampFactor[c]));
        sof.push_back(static_cast<std::uint8_t>(JpegInfo::QtableNumber[c]));
    }
    WriteArray(sof);

    // DHT: the four tables in one segment.
    std::vector<std::uint8_t> dht{0xFF, 0xC4, 0x00, 0x00};
    for (std::size_t t = 0; t < 4; ++t) {
        for (int b : *Huf.bits[t])
            dht.push_back(static_cast<std::uint8_t>(b));
        for (int v : *Huf.val[t])
            dht.push_back(static_cast<std::uint8_t>(v));
    }
    const std::size_t dhtLength = dht.size() - 2;
    dht[2] = static_cast<std::uint8_t>(dhtLength >> 8);
    dht[3] = static_cast<std::uint8_t>(dhtLength);
    WriteArray(dht);

    // SOS: one interleaved scan of all components, full spectrum.
    std::vector<std::uint8_t> sos{0xFF, 0xDA, 0x00, 0x0C, JpegInfo::NumberOfComponents};
    for (int c = 0; c < JpegInfo::NumberOfComponents; ++c) {
        sos.push_back(static_cast<std::uint8_t>(JpegInfo::CompID[c]));
        sos.push_back(static_cast<std::uint8_t>((JpegInfo::DCtableNumber[c] << 4) +
                                                JpegInfo::ACtableNumber[c]));
    }
    sos.push_back(JpegInfo::Ss);
    sos.push_back(JpegInfo::Se);
    sos.push_back(static_cast<std::uint8_t>((JpegInfo::Ah << 4) + JpegInfo::Al));
    WriteArray(sos);
}

IntArray JpegEncoder::quantizedCoefficients() {
    if (consumed) throw InvalidStateError("the picture's samples have already been encoded");
    consumed = true;
    const int w8 = (imageWidth + 7) / 8 * 8;
    const int h8 = (imageHeight + 7) / 8 * 8;
    int mcuColumns = w8;
    int mcuRows = h8;
    int blocksPerMcu = 0;
    for (int k = 0; k < JpegInfo::NumberOfComponents; ++k) {
        mcuColumns = std::min(mcuColumns, JpegObj.BlockWidth[k]);
        mcuRows = std::min(mcuRows, JpegObj.BlockHeight[k]);
        blocksPerMcu += JpegInfo::HsampFactor[k] * JpegInfo::VsampFactor[k];
    }
    // JpegInfo::checkSize keeps this within 32 bits.
    IntArray coeff(static_cast<std::size_t>(mcuRows) * static_cast<std::size_t>(mcuColumns) *
                   static_cast<std::size_t>(blocksPerMcu) * 64);

    // Blocks reaching past the picture repeat its last row and column; with an odd side the
    // last real one is itself replaced by the one before it. The limit never drops below one
    // row or column, so a picture with a side of 1 repeats its single line.
    std::array<int, 3> lastRow{};
    std::array<int, 3> lastColumn{};
    for (int k = 0; k < JpegInfo::NumberOfComponents; ++k) {
        lastRow[k] = std::max(1, (imageHeight / 2) * JpegInfo::VsampFactor[k]) - 1;
        lastColumn[k] = std::max(1, (imageWidth / 2) * JpegInfo::HsampFactor[k]) - 1;
    }

    DCT::Samples samples;
    std::size_t pos = 0;
    for (int r = 0; r < mcuRows; ++r) {
        for (int c = 0; c < mcuColumns; ++c) {
            for (int k = 0; k < JpegInfo::NumberOfComponents; ++k) {
                const JpegInfo::Plane& plane = JpegObj.Components[k];
                const int vs = JpegInfo::VsampFactor[k];
                const int hs = JpegInfo::HsampFactor[k];
                for (int i = 0; i < vs; ++i) {
                    for (int j = 0; j < hs; ++j) {
                        const int row0 = 8 * vs * r + 8 * i;
                        const int col0 = 8 * hs * c + 8 * j;
                        const bool inside = row0 + 7 <= lastRow[k] && col0 + 7 <= lastColumn[k];
                        for (int a = 0; a < 8; ++a) {
                            const float* line = &plane.at(std::min(row0 + a, lastRow[k]), 0);
                            if (inside) {
                                std::copy(line + col0, line + col0 + 8, samples.begin() + 8 * a);
                                continue;
                            }
                            for (int b = 0; b < 8; ++b)
                                samples[8 * a + b] = line[std::min(col0 + b, lastColumn[k])];
                        }
                        dct.quantizeBlock(dct.forwardDCT(samples), JpegInfo::QtableNumber[k],
                                          coeff.data() + pos);
                        pos += 64;
                    }
                }
            }
        }
    }
    // The samples are done with: free them before the embedding allocates its permutation.
    JpegObj.releasePlanes();
    return coeff;
}

void JpegEncoder::WriteCompressedData() {
    IntArray coeff = quantizedCoefficients();
    hideData(coeff);

    std::array<int, 3> lastDCvalue{};
    const std::size_t blocks = coeff.size() / 64;
    std::size_t block = 0;
    while (block < blocks) {
        for (int k = 0; k < JpegInfo::NumberOfComponents; ++k) {
            const int count = JpegInfo::HsampFactor[k] * JpegInfo::VsampFactor[k];
            for (int b = 0; b < count; ++b, ++block) {
                const std::int32_t* data = coeff.data() + 64 * block;
                Huf.HuffmanBlockEncoder(outStream, data, lastDCvalue[k], JpegInfo::DCtableNumber[k],
                                        JpegInfo::ACtableNumber[k]);
                lastDCvalue[k] = data[0];
            }
        }
    }
    Huf.flushBuffer(outStream);
}

void JpegEncoder::WriteEOI() {
    WriteMarker({0xFF, 0xD9});
}

}  // namespace encengine
