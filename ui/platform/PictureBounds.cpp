#include "ui/platform/PictureBounds.h"

#include <QBuffer>
#include <QFileDevice>
#include <QIODevice>

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace ui::platform {

namespace {

constexpr unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// PNG's own bound on a chunk's length (ISO/IEC 15948, 5.3).
constexpr quint32 maxPngChunkLength = 0x7FFFFFFF;

quint32 bigEndian32(const uchar* p) {
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

quint32 littleEndian32(const uchar* p) {
    return quint32(p[3]) << 24 | quint32(p[2]) << 16 | quint32(p[1]) << 8 | p[0];
}

quint16 littleEndian16(const uchar* p) {
    return quint16(p[1] << 8 | p[0]);
}

bool startsWithPng(const uchar* data, qint64 size) {
    return size >= 8 && std::memcmp(data, pngSignature, 8) == 0;
}

// Inflates a zlib stream only to count what it gives, into a scratch piece; false as soon as it
// gives more than budget allows. With profile, the first four bytes inflated are an ICC
// profile's own length, which libpng allocates before it inflates the rest: that length counts
// as well, when it is more. A stream that is cut or broken counts as far as it goes (the decoder
// stops there too).
bool inflatesWithin(const uchar* data, qint64 size, bool profile, qint64& budget) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return false;
    }
    unsigned char piece[16384];
    unsigned char head[4];
    qint64 inflated = 0;
    bool within = true;
    const uchar* next = data;
    qint64 left = size;
    int status = Z_OK;
    while (status == Z_OK) {
        if (stream.avail_in == 0 && left > 0) {
            const auto take = static_cast<uInt>(std::min<qint64>(left, 1 << 20));
            stream.next_in = const_cast<Bytef*>(next);
            stream.avail_in = take;
            next += take;
            left -= take;
        }
        stream.next_out = piece;
        stream.avail_out = sizeof piece;
        const uInt before = stream.avail_in;
        status = inflate(&stream, Z_NO_FLUSH);
        const qint64 produced = qint64(sizeof piece - stream.avail_out);
        if (profile && inflated < 4) {
            const qint64 copy = std::min<qint64>(4 - inflated, produced);
            std::memcpy(head + inflated, piece, static_cast<std::size_t>(copy));
        }
        inflated += produced;
        if (inflated > budget) {
            within = false;
            break;
        }
        if (status == Z_BUF_ERROR || (produced == 0 && before == stream.avail_in && left == 0)) {
            break;  // the stream is cut short: nothing more comes out of it
        }
    }
    inflateEnd(&stream);
    if (!within) {
        return false;
    }
    qint64 counted = inflated;
    if (profile && inflated >= 4) {
        counted = std::max<qint64>(counted, bigEndian32(head));
    }
    if (counted > budget) {
        return false;
    }
    budget -= counted;
    return true;
}

// The compressed part of a zTXt, iTXt or iCCP chunk's data, as libpng finds it: after the
// keyword (1 to 79 bytes and its terminating zero) and the method byte; in an iTXt, after the
// compression flag and method, the language tag and the translated keyword, and only when the
// flag is set. None where libpng inflates nothing.
bool compressedPart(const uchar* data, qint64 size, bool international, qint64& offset) {
    const uchar* end =
        static_cast<const uchar*>(std::memchr(data, 0, static_cast<std::size_t>(size)));
    if (end == nullptr || end == data || end - data > 79) {
        return false;
    }
    qint64 at = end - data + 1;
    if (!international) {
        offset = at + 1;
        return offset <= size;
    }
    if (size - at < 2 || data[at] == 0) {
        return false;
    }
    at += 2;
    for (int field = 0; field < 2; ++field) {  // the language tag, the translated keyword
        const auto* zero = static_cast<const uchar*>(
            std::memchr(data + at, 0, static_cast<std::size_t>(size - at)));
        if (zero == nullptr) {
            return false;
        }
        at = zero - data + 1;
    }
    offset = at;
    return true;
}

// The chunks from the signature on: each chunk's data and check value within the bytes, up to
// IEND; fewer than a chunk header's eight bytes at the end declare nothing.
bool pngFits(const uchar* data, qint64 size, qint64& budget) {
    qint64 at = 8;
    while (size - at >= 8) {
        const quint32 length = bigEndian32(data + at);
        if (length > maxPngChunkLength || qint64(length) > size - at - 12) {
            return false;
        }
        const uchar* type = data + at + 4;
        const uchar* chunk = data + at + 8;
        const bool text = std::memcmp(type, "zTXt", 4) == 0;
        const bool international = std::memcmp(type, "iTXt", 4) == 0;
        const bool profile = std::memcmp(type, "iCCP", 4) == 0;
        if (text || international || profile) {
            qint64 offset = 0;
            if (compressedPart(chunk, length, international, offset) &&
                !inflatesWithin(chunk + offset, qint64(length) - offset, profile, budget)) {
                return false;
            }
        }
        at += 12 + qint64(length);
        if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
    }
    return true;
}

// An ICO or CUR file: its entries within the bytes, and a PNG one of them holds walked as a PNG
// (to the end of the file, whatever its entry says, since a reader may go on past it).
bool iconFits(const uchar* data, qint64 size, qint64& budget) {
    const qint64 count = littleEndian16(data + 4);
    if (6 + 16 * count > size) {
        return false;
    }
    for (qint64 i = 0; i < count; ++i) {
        const uchar* entry = data + 6 + 16 * i;
        const qint64 length = littleEndian32(entry + 8);
        const qint64 offset = littleEndian32(entry + 12);
        if (offset > size || length > size - offset) {
            return false;
        }
        if (startsWithPng(data + offset, size - offset) &&
            !pngFits(data + offset, size - offset, budget)) {
            return false;
        }
    }
    return true;
}

bool isIcon(const uchar* data, qint64 size) {
    if (size < 6 || littleEndian16(data) != 0) {
        return false;
    }
    const quint16 type = littleEndian16(data + 2);
    return (type == 1 || type == 2) && littleEndian16(data + 4) > 0;
}

bool bytesFit(const uchar* data, qint64 size) {
    qint64 budget = PictureBounds::maxInflatedBytes;
    if (startsWithPng(data, size)) {
        return pngFits(data, size, budget);
    }
    if (isIcon(data, size)) {
        return iconFits(data, size, budget);
    }
    return true;
}

}  // namespace

bool PictureBounds::fits(const QByteArray& bytes) {
    return bytesFit(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
}

bool PictureBounds::knownFormat(const QByteArray& format) {
    static const QByteArray known[] = {"png", "jpeg", "jpg", "gif", "bmp", "ico",
                                       "cur", "pbm",  "pgm", "ppm", "xbm", "xpm"};
    const QByteArray name = format.toLower();
    return std::find(std::begin(known), std::end(known), name) != std::end(known);
}

bool PictureBounds::fits(QIODevice* device) {
    if (device == nullptr || !device->isOpen() || device->isSequential()) {
        return false;
    }
    const qint64 start = device->pos();
    const qint64 size = device->size() - start;
    if (size <= 0) {
        return true;
    }
    // The bytes where they are: a buffer's own, a file mapped; else read (and the position put
    // back).
    if (auto* buffer = qobject_cast<QBuffer*>(device)) {
        return bytesFit(reinterpret_cast<const uchar*>(buffer->data().constData()) + start, size);
    }
    if (auto* file = qobject_cast<QFileDevice*>(device)) {
        if (uchar* mapped = file->map(start, size)) {
            const bool fit = bytesFit(mapped, size);
            file->unmap(mapped);
            return fit;
        }
    }
    const QByteArray bytes = device->read(size);
    device->seek(start);
    return bytes.size() == size && fits(bytes);
}

}  // namespace ui::platform
