#include "encengine/steganography/Embed.h"

#include "encengine/foundation/Exceptions.h"
#include "encengine/steganography/FileOutputStream.h"
#include "encengine/steganography/JpegEncoder.h"

namespace encengine {

void Embed::go(const ByteArray& key, const ByteArray* data, const RawImage& image,
               const std::string& path, int quality) {
    JpegInfo::checkSize(image.getWidth(), image.getHeight());
    FileOutputStream file(path);
    try {
        JpegEncoder encoder(image, quality, file, u"");
        if (data != nullptr) {
            encoder.Compress(*data, key);
        } else {
            encoder.Compress();
        }
    } catch (const Exception&) {
        // The first failure is the one to report; closing is only to release the file.
        try {
            file.close();
        } catch (const Exception&) {
        }
        throw;
    }
    file.close();
}

}  // namespace encengine
