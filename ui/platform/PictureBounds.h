#pragma once
// The lengths a picture file declares, held against the file before any decoder sees it.
//
// Decoders allocate what a file declares: a PNG chunk header may ask for 1.7 GB in a file of 41
// bytes, a compressed text chunk of a few kilobytes may inflate to gigabytes, and a colour
// profile states its own length before a byte of it has been inflated. A picture passes only
// when every length it declares lies within its own bytes (PNG chunks, also inside ICO and CUR
// icons, and the icons' entries) and all its compressed metadata (zTXt, compressed iTXt, iCCP,
// with the profile length an iCCP declares) comes to at most maxInflatedBytes. Then decoding it
// takes the file, the pixels (which Image and the steganogram pipeline bound apart) and the
// decoder's work in proportion to them, and no more than that besides. Formats whose pieces
// are bounded by the format itself (JPEG markers at 64 KiB, GIF blocks at 255 bytes) or whose
// readers take no lengths from the file (BMP, PNM, XBM, XPM) pass as they are.

#include <QByteArray>
#include <QtGlobal>

class QIODevice;

namespace ui::platform {

class PictureBounds {
public:
    // All of a picture's compressed metadata, inflated, together.
    static constexpr qint64 maxInflatedBytes = qint64(32) << 20;

    // Whether the picture from the device's position to its end keeps to its bytes; the
    // position is restored. A sequential device cannot be walked and never passes.
    static bool fits(QIODevice* device);
    static bool fits(const QByteArray& bytes);
    // Whether a format Qt's reader names (QImageReader::format()) is one whose decoding the
    // walk above and the pixel bounds keep within bounds. A format a plugin installed later adds
    // (TIFF, WebP, ...) is not one: it is not decoded.
    static bool knownFormat(const QByteArray& format);
};

}  // namespace ui::platform
