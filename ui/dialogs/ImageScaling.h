#pragma once
// High-quality image scaling for the steganogram's carrier: a separable Lanczos-3 resampler on
// unpremultiplied ARGB32, each of the four channels resampled on its own. It touches only
// QImage, so it runs on any thread.

#include <QImage>

#include <optional>

namespace ui::dialogs {

// The image scaled to llround(width x factor) x llround(height x factor) pixels (halves away
// from zero), as Format_ARGB32. No image for a null image, a factor that is 0, negative or not a
// number, a target with an empty side, or one too large to be allocated.
std::optional<QImage> extResizeVIWithScalingFactor(const QImage& image, double factor);

namespace detail {

// How the resampler runs; every setting gives the same pixels.
struct ResampleSettings {
    // The processor's vector instructions where there are any; false runs the plain loops.
    bool vectorised = true;
    // Threads to share the work among; 0 chooses by the machine and the amount of work.
    int threads = 0;
};

std::optional<QImage> resampleLanczos3(const QImage& image, double factor, const ResampleSettings& settings);

}  // namespace detail

}  // namespace ui::dialogs
