#include "encengine/steganography/RawImage.h"

#include <utility>

#include "encengine/foundation/Exceptions.h"

namespace encengine {

RawImage::RawImage(IntArray pixels, int width, int height) : width(width), height(height) {
    // A 32-bit product wraps for large sides and would let a short array pass.
    if (width <= 0 || height <= 0 ||
        static_cast<std::int64_t>(width) * height != static_cast<std::int64_t>(pixels.size())) {
        throw InvalidStateError("Invalid Size");
    }
    this->pixels = std::make_shared<const IntArray>(std::move(pixels));
}

}  // namespace encengine
