// Pictures from outside (the photo library, the encrypted directory) along the steganogram roads:
// SteganogramPipeline::decodeImage (EXIF orientation, colour space, the pixel bound) from memory
// and from a file, storedSizeOf (the size the import passes on, from the header alone),
// resizeImage and getRGBFromImage. The first input byte picks the scale; the rest is the file.
#include "ui/screens/services/SteganogramPipeline.h"

#include "fuzz/FuzzInput.h"
#include "fuzz/ui/UiFuzz.h"

#include <QBuffer>

using ui::screens::SteganogramPipeline;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::ui::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // Scales below one, as the carrier's size slider gives them, and one.
    const double scale = data[0] == 0 ? 1.0 : (data[0] % 64 + 1) / 64.0;
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QImage image = SteganogramPipeline::decodeImage(&buffer);

    const QString path = fuzz::ui::scratchFile(QStringLiteral("picture"), data + 1, size - 1);
    const QImage fromFile = SteganogramPipeline::decodeImage(path);
    fuzz::require(fromFile.size() == image.size(), "a file decodes as its bytes do");
    QBuffer header(&bytes);
    header.open(QIODevice::ReadOnly);
    const QSize stored = SteganogramPipeline::storedSizeOf(&header);
    if (image.isNull()) return 0;
    fuzz::require(qint64(image.width()) * image.height() <= SteganogramPipeline::maxPixels,
                  "the pixel bound holds");
    // The header's size is the size of what decodes, turned by a quarter where EXIF says so.
    fuzz::require(!stored.isValid() || stored == image.size() || stored.transposed() == image.size(),
                  "storedSizeOf is the decoded picture's size, upright or turned");

    if (!SteganogramPipeline::withinBound(QSizeF(image.size()), scale)) return 0;
    // Resizing does the same arithmetic at every size, and a few hundred bytes of JPEG can
    // declare tens of millions of pixels: beyond a few million the run would spend its time on
    // one such input.
    if (qint64(image.width()) * image.height() > 4'000'000) return 0;
    const QImage scaled = SteganogramPipeline::resizeImage(image, scale);
    const encengine::IntArray pixels = SteganogramPipeline::getRGBFromImage(scaled);
    fuzz::require(pixels.size() == static_cast<std::size_t>(scaled.width()) *
                                       static_cast<std::size_t>(scaled.height()),
                  "one value a pixel");
    for (const std::int32_t p : pixels)
        fuzz::require((p & ~0xFFFFFF) == 0, "pixels are 0xRRGGBB");
    return 0;
}
