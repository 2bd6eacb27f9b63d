// Pictures whose files declare more than they hold: every road that decodes a picture a person
// names (the steganogram pipeline's decodeImage from memory and from a file, storedSizeOf for an
// import, Image::fromData) refuses them before a decoder asks for the memory they declare, and
// still decodes the well-formed pictures of every format it knows. The largest single allocation
// made while one is decoded is watched (outside the sanitizer build, whose allocator is its own).

#include "ui/platform/Image.h"
#include "ui/platform/PictureBounds.h"
#include "ui/screens/services/SteganogramPipeline.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

#include <atomic>
#include <cstdlib>

using ui::platform::Image;
using ui::platform::PictureBounds;
using ui::screens::SteganogramPipeline;

#if defined(__SANITIZE_ADDRESS__)
#define WATCHES_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WATCHES_ALLOCATIONS 0
#endif
#endif
#ifndef WATCHES_ALLOCATIONS
#define WATCHES_ALLOCATIONS 1
#endif

namespace {

std::atomic<bool> watching{false};
std::atomic<std::size_t> largest{0};

void seen(std::size_t size) {
    if (!watching.load(std::memory_order_relaxed)) {
        return;
    }
    std::size_t before = largest.load(std::memory_order_relaxed);
    while (size > before && !largest.compare_exchange_weak(before, size)) {
    }
}

}  // namespace

#if WATCHES_ALLOCATIONS
// The C library's allocator under the program's own names: every request is seen first.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);

void* malloc(std::size_t size) {
    seen(size);
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    seen(count * size);
    return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) {
    seen(size);
    return __libc_realloc(block, size);
}
}
#endif

namespace {

// More than any picture of these sizes needs, far less than any of the declared lengths.
constexpr std::size_t allocationBound = std::size_t(48) << 20;

QByteArray be32(quint32 value) {
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[i] = char(value >> (24 - 8 * i));
    }
    return bytes;
}

QByteArray le16(quint16 value) {
    QByteArray bytes(2, '\0');
    bytes[0] = char(value & 0xFF);
    bytes[1] = char(value >> 8);
    return bytes;
}

QByteArray le32(quint32 value) {
    return le16(quint16(value & 0xFFFF)) + le16(quint16(value >> 16));
}

QByteArray chunk(const char* type, const QByteArray& data) {
    const QByteArray typed = QByteArray(type, 4) + data;
    const auto crc =
        quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size())));
    return be32(quint32(data.size())) + typed + be32(crc);
}

QByteArray deflated(const QByteArray& data) {
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()), 9);
    out.truncate(qsizetype(size));
    return out;
}

const QByteArray signature("\x89PNG\r\n\x1a\n", 8);

QByteArray header(quint32 width, quint32 height) {
    return chunk("IHDR", be32(width) + be32(height) + QByteArray("\x08\x02\x00\x00\x00", 5));
}

// A 2 x 2 RGB picture's pixels.
QByteArray pixels() {
    return chunk("IDAT", deflated(QByteArray("\0\xff\0\0\0\xff\0\0\0\0\xff\xff\xff\xff", 14)));
}

QByteArray png(const QByteArray& before = {}) {
    return signature + header(2, 2) + before + pixels() + chunk("IEND", {});
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    return writer.write(image) ? bytes : QByteArray();
}

// An ICO of one entry, the bytes of picture.
QByteArray icon(const QByteArray& picture, quint32 declaredLength, quint32 offset = 22) {
    return le16(0) + le16(1) + le16(1) + QByteArray("\x02\x02\x00\x00", 4) + le16(1) + le16(32) +
           le32(declaredLength) + le32(offset) + picture;
}

QImage sample() {
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(QColor(10, 120, 200));
    return image;
}

}  // namespace

class PlatformPictureBoundsTest : public QObject {
    Q_OBJECT
    QTemporaryDir scratch;

private slots:
    void pictures_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<QSize>("size");
        const QByteArray text(1 << 20, 'a');
        const QByteArray zeros(64 << 20, '\0');
        const QByteArray twelve(12 << 20, '\0');

        // 41 bytes that declare a text chunk of 1,698,325,362 bytes.
        QTest::newRow("PNG text chunk longer than the file")
            << signature + header(1, 1) + be32(1698325362) + QByteArray("tEXt") << false << QSize();
        QTest::newRow("PNG pixels chunk longer than the file")
            << signature + header(2, 2) + be32(0x7FFFFFF0) + QByteArray("IDAT") +
                   QByteArray(64, '\0')
            << false << QSize();
        QTest::newRow("PNG chunk beyond PNG's own bound")
            << signature + header(2, 2) + be32(0xFFFFFFF0) + QByteArray("tEXt") << false << QSize();
        QTest::newRow("PNG text that inflates to 64 MiB")
            << png(chunk("zTXt", QByteArray("Comment\0\0", 9) + deflated(zeros))) << false
            << QSize();
        QTest::newRow("PNG international text that inflates to 64 MiB")
            << png(chunk("iTXt", QByteArray("Comment\0\x01\0en\0\0", 14) + deflated(zeros)))
            << false << QSize();
        QTest::newRow("PNG texts that inflate to 36 MiB together")
            << png(chunk("zTXt", QByteArray("A\0\0", 3) + deflated(twelve)) +
                   chunk("zTXt", QByteArray("B\0\0", 3) + deflated(twelve)) +
                   chunk("zTXt", QByteArray("C\0\0", 3) + deflated(twelve)))
            << false << QSize();
        // A colour profile's header says its own length; libpng allocates that before the rest.
        QTest::newRow("PNG colour profile declaring 4 GB")
            << png(chunk("iCCP", QByteArray("icc\0\0", 5) +
                                     deflated(be32(0xF0000000) + QByteArray(128, '\0'))))
            << false << QSize();
        QTest::newRow("ICO holding the 41-byte PNG")
            << icon(signature + header(1, 1) + be32(1698325362) + QByteArray("tEXt"), 41) << false
            << QSize();
        QTest::newRow("ICO entry past the file") << icon(png(), 0x7FFFFFF0) << false << QSize();

        QTest::newRow("PNG") << png() << true << QSize(2, 2);
        QTest::newRow("PNG with texts and a profile")
            << png(chunk("tEXt", QByteArray("Comment\0", 8) + text) +
                   chunk("zTXt", QByteArray("Comment\0\0", 9) + deflated(text)) +
                   chunk("iTXt", QByteArray("Title\0\x01\0en\0Title\0", 17) +
                                     deflated(QByteArray("a title"))))
            << true << QSize(2, 2);
        QTest::newRow("PNG written by Qt") << encoded(sample(), "png") << true << QSize(6, 4);
        QTest::newRow("JPEG") << encoded(sample(), "jpeg") << true << QSize(6, 4);
        QTest::newRow("BMP") << encoded(sample(), "bmp") << true << QSize(6, 4);
        QTest::newRow("PPM") << encoded(sample(), "ppm") << true << QSize(6, 4);
        QTest::newRow("ICO") << encoded(sample(), "ico") << true << QSize(6, 4);
    }
    void pictures() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decodes);
        QFETCH(QSize, size);
        QVERIFY(!bytes.isEmpty());
        QCOMPARE(PictureBounds::fits(bytes), decodes);

        const QString path = scratch.filePath(QStringLiteral("picture"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(bytes), bytes.size());
        }
        largest = 0;
        watching = true;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        const QImage fromMemory = SteganogramPipeline::decodeImage(&buffer);
        const QImage fromFile = SteganogramPipeline::decodeImage(path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(PictureBounds::fits(&file), decodes);
        QCOMPARE(file.pos(), qint64(0));  // the walk puts the file back where it was
        const QSize stored = SteganogramPipeline::storedSizeOf(&file);
        const Image image = Image::fromData(bytes);
        watching = false;

        QCOMPARE(fromMemory.size(), decodes ? size : QSize(0, 0));
        QCOMPARE(fromFile.size(), decodes ? size : QSize(0, 0));
        QCOMPARE(image.bitmap().size(), decodes ? size : QSize(0, 0));
        if (decodes) {
            QCOMPARE(stored, size);
        } else {
            QVERIFY(!stored.isValid());
        }
#if WATCHES_ALLOCATIONS
        QVERIFY2(largest.load() <= allocationBound,
                 qPrintable(QStringLiteral("an allocation of %1 bytes").arg(largest.load())));
#endif
    }

    // A well-formed JPEG of more than 100 million pixels is not decoded, and its size is said.
    void tooManyPixelsSaysTheSize() {
        QByteArray jpeg = encoded(sample(), "jpeg");
        // The frame header's height and width (SOF0: FF C0, length, precision, height, width).
        const qsizetype frame = jpeg.indexOf(QByteArray("\xff\xc0", 2));
        QVERIFY(frame > 0);
        jpeg[frame + 5] = char(20000 >> 8);
        jpeg[frame + 6] = char(20000 & 0xFF);
        jpeg[frame + 7] = char(20000 >> 8);
        jpeg[frame + 8] = char(20000 & 0xFF);
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::ReadOnly);
        QSize over;
        QVERIFY(SteganogramPipeline::decodeImage(&buffer, &over).isNull());
        QCOMPARE(over, QSize(20000, 20000));
    }

    // A format whose reader is not known to keep within bounds is not decoded.
    void onlyKnownFormats() {
        for (const char* format :
             {"png", "PNG", "jpeg", "jpg", "gif", "bmp", "ico", "cur", "ppm", "xpm"}) {
            QVERIFY2(PictureBounds::knownFormat(format), format);
        }
        for (const char* format : {"tiff", "webp", "svg", "tga", "heic", ""}) {
            QVERIFY2(!PictureBounds::knownFormat(format), format);
        }
    }
};

QTEST_GUILESS_MAIN(PlatformPictureBoundsTest)

#include "tst_platform_picture_bounds.moc"
