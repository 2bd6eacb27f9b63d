// The platform's services as the engine uses them. system/ knows nothing of the engine and
// reports its failures as std::system_error or its own error types; the classes here are the
// same services with those failures raised as the engine's exceptions, so that no foreign
// exception leaves the engine's family.
//
// They live in encengine::platform: inside namespace encengine, `platform::SecureRandom` and
// the rest name these, and engine code includes this header, never system/ itself. Code
// outside the engine names them in full (encengine::platform::ImageSize).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "encengine/foundation/Types.h"
#include "system/FilenameFilter.h"
#include "system/ImageSize.h"
#include "system/LargeBuffers.h"
#include "system/MD5.h"
#include "system/SecureRandom.h"
#include "system/StagedFile.h"
#include "system/SystemState.h"
#include "system/ThreadInterruption.h"

namespace encengine::platform {

// These fail in no way of their own (StagedFile reports the system's codes and never throws).
using ::platform::FilenameFilter;
using ::platform::LargeBuffers;
using ::platform::MD5;
using ::platform::StagedFile;
using ::platform::ThreadInterruption;

// The system's secure random bytes; RuntimeError when the kernel refuses them.
class SecureRandom : public ::platform::SecureRandom {
public:
    using ::platform::SecureRandom::nextBytes;
    using ::platform::SecureRandom::nextInt;

    void nextBytes(void* out, std::size_t size) override;
    // InvalidArgumentError unless bound is positive.
    std::int32_t nextInt(std::int32_t bound);
};

class SystemState {
public:
    SystemState() = delete;

    static std::int64_t currentTimeMillis() noexcept {
        return ::platform::SystemState::currentTimeMillis();
    }
    static std::int64_t nanoTime() noexcept { return ::platform::SystemState::nanoTime(); }
    static std::int64_t currentThreadId() noexcept {
        return ::platform::SystemState::currentThreadId();
    }
    // RuntimeError when the system does not say.
    static std::int64_t freeMemory();
    static std::int32_t identityHash(const void* object) noexcept {
        return ::platform::SystemState::identityHash(object);
    }
    static std::uint64_t heapInUse() noexcept { return ::platform::SystemState::heapInUse(); }
    static std::optional<std::uint64_t> addressSpaceLimit() noexcept {
        return ::platform::SystemState::addressSpaceLimit();
    }
    static std::optional<std::uint64_t> physicalMemory() noexcept {
        return ::platform::SystemState::physicalMemory();
    }
    static std::int64_t availableMemory() { return ::platform::SystemState::availableMemory(); }
};

// A JPEG file's pixel size: IOError when the file cannot be opened or read or is no regular
// file, DataFormatError for anything else that gives no size (see ::platform::ImageSize).
struct ImageSize {
    std::int32_t width = 0;
    std::int32_t height = 0;

    static ImageSize ofJpegFile(const std::filesystem::path& file);
    static ImageSize ofJpeg(const ByteArray& bytes);
};

}  // namespace encengine::platform
