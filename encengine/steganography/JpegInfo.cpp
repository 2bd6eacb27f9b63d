#include "encengine/steganography/JpegInfo.h"

#include <algorithm>
#include <utility>

#include "encengine/foundation/Exceptions.h"

namespace encengine {

void JpegInfo::checkSize(int width, int height) {
    coefficientCount(width, height);
}

int JpegInfo::coefficientCount(int width, int height) {
    const std::int64_t mcus = ((static_cast<std::int64_t>(width) + 15) / 16) *
                              ((static_cast<std::int64_t>(height) + 15) / 16);
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || mcus * 384 > 0x7FFFFFFF) {
        throw InvalidArgumentError("Image too large for a JPEG steganogram: " +
                                   std::to_string(width) + " x " + std::to_string(height));
    }
    return static_cast<int>(mcus * 384);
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

    // Y is kept at full size; Cb and Cr are converted two rows at a time and downsampled at
    // once, which gives the same samples as full-size planes without holding them.
    Plane y(compWidth[0], compHeight[0]);
    Plane cb(compWidth[1], compHeight[1]);
    Plane cr(compWidth[2], compHeight[2]);
    std::vector<float> cbRows(2 * static_cast<std::size_t>(w8));
    std::vector<float> crRows(2 * static_cast<std::size_t>(w8));
    const IntArray& pixels = image.getPixels();
    for (int r = 0; r < cb.height; ++r) {
        for (int dy = 0; dy < 2; ++dy) {
            const int row = 2 * r + dy;
            float* cbRow = cbRows.data() + static_cast<std::size_t>(dy) * w8;
            float* crRow = crRows.data() + static_cast<std::size_t>(dy) * w8;
            if (row >= imageHeight) {
                if (imageHeight == 1 && row == 1) {
                    // A picture one pixel high repeats its row, so that no padding cell
                    // darkens the 2 x 2 chroma average.
                    std::copy(cbRows.begin(), cbRows.begin() + w8, cbRow);
                    std::copy(crRows.begin(), crRows.begin() + w8, crRow);
                    std::copy(&y.at(0, 0), &y.at(0, 0) + w8, &y.at(1, 0));
                } else {
                    std::fill(cbRow, cbRow + w8, 0.0f);  // padding cells are 0.0
                    std::fill(crRow, crRow + w8, 0.0f);
                }
                continue;
            }
            const std::int32_t* line = pixels.data() + static_cast<std::size_t>(row) * imageWidth;
            float* yRow = &y.at(row, 0);
            for (int x = 0; x < imageWidth; ++x) {
                const double red = (line[x] >> 16) & 0xFF;
                const double green = (line[x] >> 8) & 0xFF;
                const double blue = line[x] & 0xFF;
                // Each sum in double, rounded once to float; the chroma offset is added in float.
                yRow[x] = static_cast<float>((0.299 * red + 0.587 * green) + 0.114 * blue);
                cbRow[x] =
                    static_cast<float>((-0.16874 * red - 0.33126 * green) + 0.5 * blue) + 128.0f;
                crRow[x] =
                    static_cast<float>((0.5 * red - 0.41869 * green) - 0.08131 * blue) + 128.0f;
            }
            std::fill(cbRow + imageWidth, cbRow + w8, 0.0f);
            std::fill(crRow + imageWidth, crRow + w8, 0.0f);
            if (imageWidth == 1) {  // likewise for a picture one pixel wide
                yRow[1] = yRow[0];
                cbRow[1] = cbRow[0];
                crRow[1] = crRow[0];
            }
        }
        downsampleRows(cbRows.data(), cbRows.data() + w8, &cb.at(r, 0), cb.width);
        downsampleRows(crRows.data(), crRows.data() + w8, &cr.at(r, 0), cr.width);
    }
    Components[0] = std::move(y);
    Components[1] = std::move(cb);
    Components[2] = std::move(cr);
}

void JpegInfo::downsampleRows(const float* top, const float* bottom, float* out, int width) {
    int bias = 1;
    for (int k = 0; k < width; ++k) {
        const float sum = ((top[2 * k] + top[2 * k + 1]) + bottom[2 * k]) +
                          (bottom[2 * k + 1] + static_cast<float>(bias));
        out[k] = sum * 0.25f;
        bias ^= 3;
    }
}

JpegInfo::Plane JpegInfo::DownSample(const Plane& plane, int component) const {
    Plane out(compWidth[component], compHeight[component]);
    for (int r = 0; r < out.height; ++r)
        downsampleRows(&plane.at(2 * r, 0), &plane.at(2 * r + 1, 0), &out.at(r, 0), out.width);
    return out;
}

void JpegInfo::releasePlanes() {
    for (Plane& plane : Components)
        plane = Plane(1, 1);
}

}  // namespace encengine
