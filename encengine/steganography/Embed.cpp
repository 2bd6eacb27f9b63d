#include "encengine/steganography/Embed.h"

#include <optional>

#include "encengine/foundation/Exceptions.h"
#include "encengine/steganography/FileOutputStream.h"
#include "encengine/steganography/JpegEncoder.h"
#include "encengine/steganography/KeyedPermutation.h"

namespace encengine {

void Embed::go(const ByteArray& key, const ByteArray* data, const RawImage& image,
               const std::string& path, int quality) {
    const int coefficients = JpegInfo::coefficientCount(image.getWidth(), image.getHeight());
    // The key's permutation, the costliest part, needs only the coefficient count: it is drawn
    // on other threads from here on, while the picture is converted and transformed.
    std::optional<KeyedPermutation> keyed;
    if (data != nullptr) keyed.emplace(key, coefficients);
    FileOutputStream file(path);
    try {
        JpegEncoder encoder(image, quality, file, u"");
        if (keyed) {
            encoder.Compress(*data, *keyed);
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
