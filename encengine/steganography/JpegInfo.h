// The frame of a steganogram JPEG: fixed 4:2:0 YCbCr layout, and the sample planes made from the
// picture's pixels.
#pragma once

#include <array>
#include <optional>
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

    // The samples of one MCU row, as the blocks take them: 16 luminance rows of 16 samples per
    // MCU and 8 rows of each chroma component of 8 samples per MCU. Rows and columns past what
    // the blocks may read of the picture repeat the last one they may read (the encoder's edge
    // rule), so every block is a plain 8 x 8 cut.
    class Band {
    public:
        int lumaWidth() const noexcept { return lumaStride; }
        int chromaWidth() const noexcept { return chromaStride; }
        const float* luma(int row) const noexcept { return samples.data() + lumaOffset(row); }
        // component 1 (Cb) or 2 (Cr)
        const float* chroma(int component, int row) const noexcept {
            return samples.data() + chromaOffset(component, row);
        }

    private:
        friend class JpegInfo;
        std::size_t lumaOffset(int row) const noexcept {
            return static_cast<std::size_t>(row) * static_cast<std::size_t>(lumaStride);
        }
        std::size_t chromaOffset(int component, int row) const noexcept {
            return 16 * static_cast<std::size_t>(lumaStride) +
                   static_cast<std::size_t>(8 * (component - 1) + row) *
                       static_cast<std::size_t>(chromaStride);
        }

        int lumaStride = 0;
        int chromaStride = 0;
        std::vector<float> samples;
        // Full-resolution Cb and Cr of the two pixel rows being downsampled.
        std::vector<float> chromaPair;
    };

    // How the constructor treats the samples: `planes` converts the whole picture into
    // `Components` at once; `bands` keeps (a shared copy of) the picture and converts it one
    // MCU row at a time with getBand, so that no whole plane is ever held. Both give the same
    // samples to every block.
    enum class Sampling { planes, bands };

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

    // Converts the pixels to Y, Cb and Cr and downsamples the chroma planes (with
    // Sampling::planes), or keeps the picture for getBand (Sampling::bands).
    JpegInfo(const RawImage& image, std::u16string comment, Sampling sampling = Sampling::planes);

    const std::u16string& getComment() const noexcept { return Comment; }

    // 2 x 2 box filter with the alternating rounding bias 1, 2, 1, ... along each output row.
    Plane DownSample(const Plane& plane, int component) const;

    // The MCU grid: ceil(width / 16) x ceil(height / 16).
    int mcuColumns() const noexcept { return (imageWidth + 15) / 16; }
    int mcuRows() const noexcept { return (imageHeight + 15) / 16; }
    // Fills `band` with the samples of MCU row `mcuRow` (0 ... mcuRows() - 1), reusing its
    // memory from one call to the next. InvalidStateError once the picture is released.
    void getBand(int mcuRow, Band& band) const;

    // Replaces every plane by a 1 x 1 plane, and lets go of the picture, once the blocks have
    // been taken from them.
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

    std::optional<RawImage> picture;  // with Sampling::bands, until releasePlanes
};

}  // namespace encengine
