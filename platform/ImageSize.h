// The pixel size of an image file, as the platform's image facility reports it. Only JPEG is
// read, and only as far as its frame header: nothing is decoded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace platform {

// Bytes that are no JPEG image, or one whose size its frame header does not give.
class ImageFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ImageSize {
    std::int32_t width = 0;
    std::int32_t height = 0;

    // Walks the marker segments from the start-of-image marker to the first frame header
    // (SOF0 ... SOF15, any coding process) and returns its sample width and height.
    // std::system_error when the file cannot be opened or read; ImageFormatError when it is no
    // JPEG, ends before a frame header, reaches a scan first, or leaves the height to a later
    // DNL segment (height 0).
    static ImageSize ofJpegFile(const std::filesystem::path& file);
    // The same over bytes in memory.
    static ImageSize ofJpeg(const std::vector<std::int8_t>& bytes);
};

}  // namespace platform
