/*
 * Loads pictures from files or bytes into Image values. The bytes are screened by PictureBounds,
 * decoded by QImageReader under a per-call memory bound, and converted to sRGB. An Image keeps its
 * bitmap, a pixels-per-point scale and an orientation. size() reports points with that orientation
 * applied, and upright() renders the bitmap turned to match.
 */
#include "ui/platform/Image.h"

#include "ui/platform/FileReader.h"
#include "ui/platform/PictureBounds.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QTransform>

#include <algorithm>
#include <mutex>

namespace ui::platform {

namespace {

// Qt's decoding limit is one number for the whole process (QImageReader::setAllocationLimit is
// static): raise it once to the largest bound asked for, and hold each load to its own bound here.
void raiseQtAllocationLimit(int allocationLimitMiB)
{
    static std::mutex lock;
    std::lock_guard guard(lock);
    const int current = QImageReader::allocationLimit();
    // The limit only ever grows, and 0 means no limit. For example, with 256 set, a request for
    // 512 sets 512 and one for 128 leaves 256. A bound of 0 or below clears the limit.
    if (current != 0 && (allocationLimitMiB <= 0 || current < allocationLimitMiB)) {
        QImageReader::setAllocationLimit(std::max(0, allocationLimitMiB));
    }
}

Image decode(QImageReader& reader, int allocationLimitMiB)
{
    if (!PictureBounds::knownFormat(reader.format())) {
        return {};
    }
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    const QImage::Format format = reader.imageFormat();
    // The size comes from the header, so an oversized picture is refused before it is decoded. For
    // example, 10000x10000 at 32 bits is 400,000,000 bytes, about 381 MiB, which is above a 256
    // MiB bound.
    if (allocationLimitMiB > 0 && size.isValid() && format != QImage::Format_Invalid) {
        const qint64 bytes =
            qint64(size.width()) * size.height() * QImage::toPixelFormat(format).bitsPerPixel() / 8;
        if (bytes > (qint64(allocationLimitMiB) << 20)) {
            qWarning("Image: refusing a picture of %dx%d, above the bound of %d MiB", size.width(), size.height(),
                     allocationLimitMiB);
            return {};
        }
    }
    // The shared limit is widened only after this load has passed its own check.
    raiseQtAllocationLimit(allocationLimitMiB);
    QImage pixels = reader.read();
    if (pixels.isNull()) {
        return {};
    }
    const QColorSpace space = pixels.colorSpace();
    // A picture without a valid colour space is left as it is.
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb)) {
        pixels.convertToColorSpace(QColorSpace::SRgb);
    }
    return Image(std::move(pixels));
}

bool turnsSideways(ImageOrientation orientation)
{
    switch (orientation) {
    case ImageOrientation::Left:
    case ImageOrientation::Right:
    case ImageOrientation::LeftMirrored:
    case ImageOrientation::RightMirrored:
        return true;
    default:
        return false;
    }
}

}  // namespace

Image::Image(QImage bitmap, double scale, ImageOrientation orientation)
    : pixels(std::move(bitmap)), pointScale(scale > 0 ? scale : 1.0), imageOrientation(orientation)
{
}

Image Image::fromFile(const QString& path, int allocationLimitMiB)
{
    // Only a regular file within the bound, never waited on.
    FileReader::Contents contents = FileReader::read(path, FileReader::maxPictureFileBytes);
    if (!contents.succeeded()) {
        return {};
    }
    return fromData(contents.bytes, allocationLimitMiB);
}

Image Image::fromData(const QByteArray& data, int allocationLimitMiB)
{
    // Nothing the bytes declare beyond themselves reaches the decoder.
    if (!PictureBounds::fits(data)) {
        return {};
    }
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return decode(reader, allocationLimitMiB);
}

QSizeF Image::size() const
{
    QSizeF points(pixels.width() / pointScale, pixels.height() / pointScale);
    // For example, 300x200 pixels at scale 2 give 150x100 points, and 100x150 when turned Left or
    // Right.
    return turnsSideways(imageOrientation) ? points.transposed() : points;
}

QImage Image::upright() const
{
    // Each orientation as a mirroring of the stored bitmap followed by a clockwise turn.
    bool mirrorAcross = false;  // left and right exchanged
    bool mirrorDown = false;    // top and bottom exchanged
    int turn = 0;
    // Down is both mirrorings, which equals a half turn.
    switch (imageOrientation) {
    case ImageOrientation::Up:
        break;
    case ImageOrientation::Down:
        mirrorAcross = mirrorDown = true;
        break;
    case ImageOrientation::Left:
        turn = 270;
        break;
    case ImageOrientation::Right:
        turn = 90;
        break;
    case ImageOrientation::UpMirrored:
        mirrorAcross = true;
        break;
    case ImageOrientation::DownMirrored:
        mirrorDown = true;
        break;
    case ImageOrientation::LeftMirrored:
        mirrorDown = true;
        turn = 90;
        break;
    case ImageOrientation::RightMirrored:
        mirrorAcross = true;
        turn = 90;
        break;
    }
    // Up needs no mirroring and no turn, so it returns the stored bitmap unchanged.
    QImage out = (mirrorAcross || mirrorDown) ? pixels.mirrored(mirrorAcross, mirrorDown) : pixels;
    if (turn != 0) {
        out = out.transformed(QTransform().rotate(turn));
    }
    return out;
}

}  // namespace ui::platform
