// An image as the screens hand it to the steganogram encoder: packed 0xRRGGBB pixels, row by row
// from the top, left to right. Bits 24 to 31 of a pixel (an alpha byte) are ignored.
#pragma once

#include <memory>

#include "encengine/foundation/Types.h"

namespace encengine {

class RawImage {
public:
    // Raises InvalidStateError("Invalid Size") unless both sides are positive and the array
    // holds exactly width x height pixels (the product is formed in 64 bits).
    RawImage(IntArray pixels, int width, int height);

    // Copies share the pixels, which never change: the encoder keeps the picture this way
    // until it has converted the last row, without a second copy of the pixels.
    const IntArray& getPixels() const noexcept { return *pixels; }
    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }

private:
    std::shared_ptr<const IntArray> pixels;
    int width;
    int height;
};

}  // namespace encengine
