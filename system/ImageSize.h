// The pixel size of an image file, as the platform's image facility reports it. Only JPEG is
// read, and only as far as its frame header: nothing is decoded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace platform {

// Bytes that are no JPEG image, or one whose size its frame header does not give.
class ImageFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A path that names no regular file, refused before it is opened so that nothing blocks. Its
// code is EISDIR for a directory and EINVAL for anything else (a pipe, a device, a socket); its
// message says "not a regular file" in place of the code's text.
class NotRegularFileError : public std::system_error {
public:
    NotRegularFileError(int code, const std::string& what)
        : std::system_error(code, std::generic_category(), what),
          message(what + ": not a regular file") {}
    const char* what() const noexcept override { return message.c_str(); }

private:
    std::string message;
};

struct ImageSize {
    std::int32_t width = 0;
    std::int32_t height = 0;

    // Walks the marker segments from the start-of-image marker to the first frame header
    // (SOF0 ... SOF15, any coding process) and returns its sample width and height.
    // std::system_error when the file cannot be opened or read; NotRegularFileError when the
    // path names no regular file; ImageFormatError when it is no JPEG, ends before a frame
    // header, reaches a scan first, or leaves the height to a later DNL segment (height 0).
    static ImageSize ofJpegFile(const std::filesystem::path& file);
    // The same over bytes in memory.
    static ImageSize ofJpeg(const std::vector<std::int8_t>& bytes);
};

}  // namespace platform
