/*
 * Writes a baseline JPEG file: the headers, then every quantised coefficient of the picture
 * gathered into one array, then one interleaved Huffman-coded scan, then EOI. When Compress is
 * given a payload, F5 embedding changes that array after quantisation and before entropy coding.
 * The payload overloads set embeddedData and order, then call the plain Compress, which fixes the
 * order of the segments. The picture's samples are used up by the first pass, so an encoder
 * produces one file.
 */
#include "encengine/steganography/JpegEncoder.h"

#include <algorithm>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/LargeBuffer.h"
#include "encengine/foundation/Strings.h"
#include "encengine/steganography/F5Embedding.h"
#include "encengine/steganography/KeyedPermutation.h"

namespace encengine {

JpegEncoder::JpegEncoder(const RawImage& image, int quality, OutputStream& out,
                         const std::u16string& comment)
    : outStream(out),
      JpegObj(image, comment, JpegInfo::Sampling::bands),
      dct(quality),
      Huf(image.getWidth(), image.getHeight()),
      imageWidth(image.getWidth()),
      imageHeight(image.getHeight()),
      Quality(quality) {}

JpegEncoder::~JpegEncoder() {
    // The key is wiped when the encoder is destroyed, since it stays in password after Compress
    // returns.
    secureWipe(password);
}

void JpegEncoder::hideData(ShortArray& coeff) {
    if (!embeddedData) return;
    // With a permutation, the embedding uses it directly; otherwise it uses password. The result
    // is kept in n.
    n = order != nullptr ? F5Embedding::embed(coeff, *order, *embeddedData)
                         : F5Embedding::embed(coeff, password, *embeddedData);
}

void JpegEncoder::Compress() {
    // Headers must come before the scan and EOI last. Closing the stream means the encoder cannot
    // write a second file.
    WriteHeaders();
    WriteCompressedData();
    WriteEOI();
    outStream.flush();
    outStream.close();
}

void JpegEncoder::Compress(const ByteArray& dataStream, const ByteArray& key) {
    password = key;
    // The permutation's size is the coefficient count, which the keyed overload requires.
    // coefficientCount also throws InvalidArgumentError on a size it rejects.
    KeyedPermutation keyed(key, JpegInfo::coefficientCount(imageWidth, imageHeight));
    Compress(dataStream, keyed);
}

void JpegEncoder::Compress(const ByteArray& dataStream, KeyedPermutation& keyed) {
    embeddedData = dataStream;
    order = &keyed;
    // The guard clears order on every exit, exceptions included, so order never keeps pointing at
    // the caller's permutation after this call.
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
    // The length is big-endian in bytes 2 and 3 and excludes the marker. For example, APP0 has
    // 0x0010 = 16, so 18 bytes are written, exactly its array. data must hold at least that many
    // bytes.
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
        // The 16-bit length counts its own 2 bytes, so 65533 + 2 = 65535 is the most it can state.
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
    // The length 0x84 = 132 is 2 + 2 × (1 table byte + 64 entries).
    for (int t = 0; t < 2; ++t) {
        dqt.push_back(static_cast<std::uint8_t>(t));
        for (int z = 0; z < 64; ++z) {
            // Entry z of the segment is the coefficient at natural index jpegNaturalOrder[z],
            // which puts the table in zig-zag order.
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
    // The length 0x11 = 17 is 8 fixed bytes plus 3 bytes for each of the 3 components. A factor
    // byte packs H into the high nibble, so Y with 2 × 2 gives 0x22.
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
    // The length was left as 0 until the tables were appended. It counts everything after the
    // marker.
    const std::size_t dhtLength = dht.size() - 2;
    dht[2] = static_cast<std::uint8_t>(dhtLength >> 8);
    dht[3] = static_cast<std::uint8_t>(dhtLength);
    WriteArray(dht);

    // SOS: one interleaved scan of all components, full spectrum.
    std::vector<std::uint8_t> sos{0xFF, 0xDA, 0x00, 0x0C, JpegInfo::NumberOfComponents};
    // The length 0x0C = 12 is 2 + 1 + 3 × 2 + 3.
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

ShortArray JpegEncoder::quantizedCoefficients() {
    // The flag is set before any work, so a call that fails partway through still counts as the
    // one allowed call.
    if (consumed) throw InvalidStateError("the picture's samples have already been encoded");
    consumed = true;
    const int mcuColumns = JpegObj.mcuColumns();
    const int mcuRows = JpegObj.mcuRows();
    // 4:2:0: per MCU four Y blocks (upper left, upper right, lower left, lower right), one Cb
    // and one Cr block.
    static_assert(JpegInfo::HsampFactor == std::array<int, 3>{2, 1, 1} &&
                  JpegInfo::VsampFactor == std::array<int, 3>{2, 1, 1});
    // 6 blocks × 64 = 384 coefficients per MCU, the factor coefficientCount multiplies by.
    constexpr int kBlocksPerMcu = 6;
    // Filled MCU by MCU: reserved, not zero-filled first, so every page is written once, and
    // on huge pages where the system has them (one fault per 2 MiB instead of per 4 KiB).
    // JpegInfo::checkSize keeps the count within 32 bits.
    ShortArray coeff;
    reserveFresh(coeff,
                 static_cast<std::size_t>(JpegInfo::coefficientCount(imageWidth, imageHeight)));

    // One MCU row's samples at a time, in a band that stays in the cache; the edge rule is in
    // the band, so each block is a plain cut of it.
    JpegInfo::Band band;
    std::array<std::int16_t, 64 * kBlocksPerMcu> mcu;
    for (int r = 0; r < mcuRows; ++r) {
        JpegObj.getBand(r, band);
        const std::size_t lumaStride = static_cast<std::size_t>(band.lumaWidth());
        const std::size_t chromaStride = static_cast<std::size_t>(band.chromaWidth());
        for (int c = 0; c < mcuColumns; ++c) {
            std::int16_t* out = mcu.data();
            for (int i = 0; i < 2; ++i) {
                for (int j = 0; j < 2; ++j, out += 64) {
                    // Luma block (i, j) starts 8 i rows into the band and 16 c + 8 j columns
                    // across. For example, c = 2, i = 1, j = 0 starts at luma(8) + 32.
                    dct.transformBlock(band.luma(8 * i) + 16 * c + 8 * j, lumaStride,
                                       JpegInfo::QtableNumber[0], out);
                }
            }
            for (int k = 1; k < JpegInfo::NumberOfComponents; ++k, out += 64) {
                // k = 1 is Cb and k = 2 is Cr. Each is one 8 × 8 block at chroma column 8 c.
                dct.transformBlock(band.chroma(k, 0) + 8 * c, chromaStride,
                                   JpegInfo::QtableNumber[k], out);
            }
            // Each MCU's 384 entries are appended in scan order.
            coeff.insert(coeff.end(), mcu.begin(), mcu.end());
        }
    }
    // The samples are done with: let go of the picture before the embedding.
    JpegObj.releasePlanes();
    return coeff;
}

void JpegEncoder::WriteCompressedData() {
    ShortArray coeff = quantizedCoefficients();
    // The embedding runs before entropy coding, so the scan codes the changed coefficients.
    hideData(coeff);

    std::array<Huffman::ScanComponent, JpegInfo::NumberOfComponents> components;
    std::size_t blocksPerMcu = 0;
    for (int k = 0; k < JpegInfo::NumberOfComponents; ++k) {
        // Blocks per MCU for a component are H × V, here 4, 1 and 1, so blocksPerMcu is 6.
        components[k] = {JpegInfo::HsampFactor[k] * JpegInfo::VsampFactor[k],
                         JpegInfo::DCtableNumber[k], JpegInfo::ACtableNumber[k]};
        blocksPerMcu += static_cast<std::size_t>(components[k].blocks);
    }
    // The MCU count is the size divided by 384. A 32 × 16 picture gives 768 coefficients, so 2
    // MCUs.
    Huf.encodeScan(outStream, coeff.data(), coeff.size() / (64 * blocksPerMcu), components);
    // Any bits still held by the coder are written out before EOI follows.
    Huf.flushBuffer(outStream);
}

void JpegEncoder::WriteEOI() {
    WriteMarker({0xFF, 0xD9});
}

}  // namespace encengine
