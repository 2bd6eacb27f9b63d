#include "encengine/steganography/Embed.h"

#include <new>
#include <optional>

#include "encengine/foundation/Exceptions.h"
#include "encengine/steganography/FileOutputStream.h"
#include "encengine/steganography/JpegEncoder.h"
#include "encengine/steganography/KeyedPermutation.h"
#include "encengine/steganography/ReplacingFile.h"

namespace encengine {

namespace {

[[noreturn]] void outOfMemory() {
    throw RuntimeError("Not enough memory to write the steganogram");
}

}  // namespace

void Embed::go(const ByteArray& key, const ByteArray* data, const RawImage& image,
               const std::string& path, int quality) {
    const int coefficients = JpegInfo::coefficientCount(image.getWidth(), image.getHeight());
    try {
        // The key's permutation, the costliest part, needs only the coefficient count: it is
        // drawn on other threads from here on, while the picture is converted and transformed.
        std::optional<KeyedPermutation> keyed;
        if (data != nullptr) keyed.emplace(key, coefficients);
        ReplacingFile file(path);
        {
            FileOutputStream stream(file.descriptor(), path);
            try {
                JpegEncoder encoder(image, quality, stream, u"");
                if (keyed) {
                    encoder.Compress(*data, *keyed);
                } else {
                    encoder.Compress();
                }
            } catch (const Exception&) {
                // The first failure is the one to report; closing is only to release the file.
                try {
                    stream.close();
                } catch (const Exception&) {
                }
                throw;
            }
            stream.close();
        }
        file.commit();
    } catch (const std::bad_alloc&) {
        outOfMemory();
    }
}

void Embed::go(KeyedPermutation& keyed, const ByteArray& data, const RawImage& image,
               OutputStream& out, int quality) {
    try {
        JpegEncoder encoder(image, quality, out, u"");
        encoder.Compress(data, keyed);
    } catch (const std::bad_alloc&) {
        outOfMemory();
    }
}

}  // namespace encengine
