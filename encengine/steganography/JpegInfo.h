// The frame of a steganogram JPEG: fixed 4:2:0 YCbCr layout, and the sample planes made from the
// picture's pixels.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "encengine/foundation/Types.h"
#include "encengine/steganography/RawImage.h"

namespace encengine {

class JpegInfo {
public:
    // A sample plane, indexed [row][column] and stored row by row.
    struct Plane {
        int width = 0;
        int height = 0;
        std::vector<float> samples;

        Plane() = default;
        Plane(int width, int height)
            : width(width),
              height(height),
              samples(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0.0f) {}
        float& at(int row, int column) {
            return samples[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(column)];
        }
        const float& at(int row, int column) const {
            return samples[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(column)];
        }
    };

    static constexpr int Precision = 8;
    static constexpr int NumberOfComponents = 3;
    static constexpr std::array<int, 3> CompID{1, 2, 3};
    static constexpr std::array<int, 3> HsampFactor{2, 1, 1};
    static constexpr std::array<int, 3> VsampFactor{2, 1, 1};
    static constexpr std::array<int, 3> QtableNumber{0, 1, 1};
    static constexpr std::array<int, 3> DCtableNumber{0, 1, 1};
    static constexpr std::array<int, 3> ACtableNumber{0, 1, 1};
    static constexpr int Ss = 0;
    static constexpr int Se = 63;
    static constexpr int Ah = 0;
    static constexpr int Al = 0;

    // Raises InvalidArgumentError for a picture the frame header (16-bit sides) or the 32-bit
    // coefficient count cannot describe. Cheap; callers run it before they create any file.
    static void checkSize(int width, int height);
    // The number of quantised coefficients of a picture of that size (6 blocks of 64 per
    // 16 x 16 MCU), checked as checkSize does.
    static int coefficientCount(int width, int height);

    // Converts the pixels to Y, Cb and Cr and downsamples the chroma planes.
    JpegInfo(const RawImage& image, std::u16string comment);

    const std::u16string& getComment() const noexcept { return Comment; }

    // 2 x 2 box filter with the alternating rounding bias 1, 2, 1, ... along each output row.
    Plane DownSample(const Plane& plane, int component) const;

    // Replaces every plane by a 1 x 1 plane, once the blocks have been taken from them.
    void releasePlanes();

    int imageWidth;
    int imageHeight;
    int MaxHsampFactor = 1;
    int MaxVsampFactor = 1;
    std::array<int, 3> compWidth{};
    std::array<int, 3> compHeight{};
    std::array<int, 3> BlockWidth{};
    std::array<int, 3> BlockHeight{};
    std::array<Plane, 3> Components;
    std::u16string Comment;

private:
    void getYCCArray(const RawImage& image);
    // One output row of the 2 x 2 filter from two input rows.
    static void downsampleRows(const float* top, const float* bottom, float* out, int width);
};

}  // namespace encengine
