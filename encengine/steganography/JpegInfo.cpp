#include "encengine/steganography/JpegInfo.h"

#include <algorithm>
#include <utility>

#include "encengine/foundation/Exceptions.h"

namespace encengine {

void JpegInfo::checkSize(int width, int height) {
    const std::int64_t mcus = ((static_cast<std::int64_t>(width) + 15) / 16) *
                              ((static_cast<std::int64_t>(height) + 15) / 16);
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || mcus * 384 > 0x7FFFFFFF) {
        throw InvalidArgumentError("Image too large for a JPEG steganogram: " + std::to_string(width) +
                                   " x " + std::to_string(height));
    }
}

JpegInfo::JpegInfo(const RawImage& image, std::u16string comment)
    : imageWidth(image.getWidth()), imageHeight(image.getHeight()), Comment(std::move(comment)) {
    checkSize(imageWidth, imageHeight);
    getYCCArray(image);
}

void JpegInfo::getYCCArray(const RawImage& image) {
    for (int c = 0; c < NumberOfComponents; ++c) {
        MaxHsampFactor = std::max(MaxHsampFactor, HsampFactor[c]);
        MaxVsampFactor = std::max(MaxVsampFactor, VsampFactor[c]);
    }
    const int w8 = (imageWidth + 7) / 8 * 8;
    const int h8 = (imageHeight + 7) / 8 * 8;
    for (int c = 0; c < NumberOfComponents; ++c) {
        compWidth[c] = (w8 / MaxHsampFactor) * HsampFactor[c];
        compHeight[c] = (h8 / MaxVsampFactor) * VsampFactor[c];
        BlockWidth[c] = (compWidth[c] + 7) / 8;
        BlockHeight[c] = (compHeight[c] + 7) / 8;
    }

    Plane y(compWidth[0], compHeight[0]);
    Plane cb(compWidth[0], compHeight[0]);
    Plane cr(compWidth[0], compHeight[0]);
    const IntArray& pixels = image.getPixels();
    for (int row = 0; row < imageHeight; ++row) {
        const std::int32_t* line = pixels.data() + static_cast<std::size_t>(row) * imageWidth;
        float* yRow = &y.at(row, 0);
        float* cbRow = &cb.at(row, 0);
        float* crRow = &cr.at(row, 0);
        for (int x = 0; x < imageWidth; ++x) {
            const double r = (line[x] >> 16) & 0xFF;
            const double g = (line[x] >> 8) & 0xFF;
            const double b = line[x] & 0xFF;
            // Each sum in double, rounded once to float; the chroma offset is added in float.
            yRow[x] = static_cast<float>((0.299 * r + 0.587 * g) + 0.114 * b);
            cbRow[x] = static_cast<float>((-0.16874 * r - 0.33126 * g) + 0.5 * b) + 128.0f;
            crRow[x] = static_cast<float>((0.5 * r - 0.41869 * g) - 0.08131 * b) + 128.0f;
        }
    }
    // A picture one pixel wide or high has no partner column or row for the 2 x 2 chroma filter:
    // repeat the single one so that no zero padding cell darkens its colour.
    for (Plane* plane : {&y, &cb, &cr}) {
        if (imageWidth == 1) {
            for (int row = 0; row < imageHeight; ++row) plane->at(row, 1) = plane->at(row, 0);
        }
        if (imageHeight == 1) {
            const int columns = std::max(imageWidth, 2);
            for (int x = 0; x < columns; ++x) plane->at(1, x) = plane->at(0, x);
        }
    }

    Components[0] = std::move(y);
    Components[1] = DownSample(cb, 1);
    cb = Plane();
    Components[2] = DownSample(cr, 2);
}

JpegInfo::Plane JpegInfo::DownSample(const Plane& plane, int component) const {
    Plane out(compWidth[component], compHeight[component]);
    for (int r = 0; r < out.height; ++r) {
        const float* top = &plane.at(2 * r, 0);
        const float* bottom = &plane.at(2 * r + 1, 0);
        float* dst = &out.at(r, 0);
        int bias = 1;
        for (int k = 0; k < out.width; ++k) {
            const float sum = ((top[2 * k] + top[2 * k + 1]) + bottom[2 * k]) +
                              (bottom[2 * k + 1] + static_cast<float>(bias));
            dst[k] = sum * 0.25f;
            bias ^= 3;
        }
    }
    return out;
}

void JpegInfo::releasePlanes() {
    for (Plane& plane : Components) plane = Plane(1, 1);
}

}  // namespace encengine
