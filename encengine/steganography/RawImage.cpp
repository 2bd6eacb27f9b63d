#include "encengine/steganography/RawImage.h"

#include <utility>

#include "encengine/foundation/Exceptions.h"

namespace encengine {

RawImage::RawImage(IntArray pixels, int width, int height)
    : pixels(std::move(pixels)), width(width), height(height) {
    // A 32-bit product wraps for large sides and would let a short array pass.
    if (width <= 0 || height <= 0 ||
        static_cast<std::int64_t>(width) * height !=
            static_cast<std::int64_t>(this->pixels.size())) {
        throw InvalidStateError("Invalid Size");
    }
}

}  // namespace encengine
