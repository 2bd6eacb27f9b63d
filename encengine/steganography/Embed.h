// Writes a steganogram: a baseline JPEG of a picture, with a payload hidden in its quantised
// coefficients by F5 under a key.
#pragma once

#include <string>

#include "encengine/foundation/OutputStream.h"
#include "encengine/foundation/Types.h"
#include "encengine/steganography/RawImage.h"

namespace encengine {

class KeyedPermutation;

class Embed {
public:
    // Writes the picture at `quality` (clamped to 1 ... 100) to the file at `path`; without
    // data (null) a plain JPEG. The file is written beside the path under a temporary name and
    // takes the path's place only once it is complete (ReplacingFile): a regular file there is
    // replaced, anything else refused, and a failure leaves the path as it was. Raises IOError
    // for every failure of the file, RuntimeError when memory runs short; a picture the format
    // cannot hold is refused before the file system is touched.
    static void go(const ByteArray& key, const ByteArray* data, const RawImage& image,
                   const std::string& path, int quality);
    static void go(const ByteArray& key, const ByteArray& data, const RawImage& image,
                   const std::string& path, int quality) {
        go(key, &data, image, path, quality);
    }
    // The steganogram of `data` into `out` (closed at the end), with the key's permutation
    // started by the caller for the picture's coefficient count.
    static void go(KeyedPermutation& keyed, const ByteArray& data, const RawImage& image,
                   OutputStream& out, int quality);
};

}  // namespace encengine
