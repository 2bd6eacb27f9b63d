/*
 * Wraps platform services (secure random, free memory, JPEG image size) so that their failures
 * surface as engine exceptions. System errors become IOError or RuntimeError, and image format
 * errors become DataFormatError, each passing the original exception along.
 */
#include "encengine/foundation/Platform.h"

#include <stdexcept>
#include <system_error>

#include "encengine/foundation/Exceptions.h"

namespace encengine::platform {

namespace {

ImageSize sizeOf(const ::platform::ImageSize& size) {
    return ImageSize{size.width, size.height};
}

// Runs a read of an image's size, its failures raised as the engine's.
template <typename Read>
ImageSize imageSize(Read read) {
    try {
        return sizeOf(read());
    } catch (const std::system_error& e) {
        throw IOError(e.what(), std::current_exception());
    } catch (const ::platform::ImageFormatError& e) {
        throw DataFormatError(e.what(), std::current_exception());
    }
}

}  // namespace

void SecureRandom::nextBytes(void* out, std::size_t size) {
    try {
        ::platform::SecureRandom::nextBytes(out, size);
    } catch (const std::system_error& e) {
        throw RuntimeError(e.what(), std::current_exception());
    }
}

std::int32_t SecureRandom::nextInt(std::int32_t bound) {
    // A bound of zero or less is refused before the platform call is reached.
    if (bound <= 0) throw InvalidArgumentError("bound must be positive");
    return ::platform::SecureRandom::nextInt(bound);
}

std::int64_t SystemState::freeMemory() {
    try {
        return ::platform::SystemState::freeMemory();
    } catch (const std::system_error& e) {
        throw RuntimeError(e.what(), std::current_exception());
    }
}

ImageSize ImageSize::ofJpegFile(const std::filesystem::path& file) {
    return imageSize([&] { return ::platform::ImageSize::ofJpegFile(file); });
}

ImageSize ImageSize::ofJpeg(const ByteArray& bytes) {
    return imageSize([&] { return ::platform::ImageSize::ofJpeg(bytes); });
}

}  // namespace encengine::platform
