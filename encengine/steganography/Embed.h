// Writes a steganogram: a baseline JPEG of a picture, with a payload hidden in its quantised
// coefficients by F5 under a key.
#pragma once

#include <string>

#include "encengine/foundation/Types.h"
#include "encengine/steganography/RawImage.h"

namespace encengine {

class Embed {
public:
    // Creates or truncates the file at `path` and writes the picture at `quality` (clamped to
    // 1 ... 100). Without data (null) a plain JPEG is written. Raises IOError for every failure
    // of the file; a picture the format cannot hold is refused before the file is touched.
    static void go(const ByteArray& key, const ByteArray* data, const RawImage& image,
                   const std::string& path, int quality);
    static void go(const ByteArray& key, const ByteArray& data, const RawImage& image,
                   const std::string& path, int quality) {
        go(key, &data, image, path, quality);
    }
};

}  // namespace encengine
