#pragma once
// A picture as the screens handle it: a bitmap plus its scale (pixels per point) and the
// orientation in which it is to be shown. Pictures loaded from files come upright (their EXIF
// orientation applied) and in sRGB.

#include <QImage>
#include <QSizeF>

namespace ui::platform {

// Raw values as on a phone. The bitmap as stored, shown turned: Right is shown turned a quarter
// clockwise (EXIF orientation 6), Left a quarter anticlockwise (8).
enum class ImageOrientation {
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
    UpMirrored = 4,
    DownMirrored = 5,
    LeftMirrored = 6,
    RightMirrored = 7,
};

class Image {
public:
    // Qt 6.4 refuses to decode anything above 128 MiB, which a large camera picture exceeds.
    static constexpr int defaultAllocationLimitMiB = 1024;

    Image() = default;
    explicit Image(QImage bitmap, double scale = 1.0, ImageOrientation orientation = ImageOrientation::Up);

    // Decodes a file or bytes (the format found from the content), upright and in sRGB, refusing
    // what would take more than allocationLimitMiB to decode (0: no bound). A null image when that
    // fails. A file is read through FileReader (at most FileReader::maxPictureFileBytes): call it
    // off the window's thread.
    static Image fromFile(const QString& path, int allocationLimitMiB = defaultAllocationLimitMiB);
    static Image fromData(const QByteArray& data, int allocationLimitMiB = defaultAllocationLimitMiB);

    bool isNull() const { return pixels.isNull(); }
    // The bitmap as stored.
    const QImage& bitmap() const { return pixels; }
    double scale() const { return pointScale; }
    ImageOrientation orientation() const { return imageOrientation; }
    // The size in points as shown: the bitmap's size over the scale, sides exchanged when turned.
    QSizeF size() const;
    // The bitmap turned and mirrored as the orientation says.
    QImage upright() const;

private:
    QImage pixels;
    double pointScale = 1.0;
    ImageOrientation imageOrientation = ImageOrientation::Up;
};

}  // namespace ui::platform
