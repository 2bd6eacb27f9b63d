// Fresh buffers of many megabytes. Each first touch of a 4 KiB page of new memory is a page
// fault, and on virtual machines a fault costs several microseconds: filling a fresh 50 MB
// buffer can then take longer than encrypting it. Backed by transparent huge pages, the same
// buffer takes one fault per 2 MiB.
#pragma once

#include <cstddef>

namespace platform {

class LargeBuffers {
public:
    LargeBuffers() = delete;

    // Below this size the advice is not worth its system call.
    static constexpr std::size_t kAdviceThreshold = std::size_t{4} << 20;

    // Asks the system to back the pages of [data, data + bytes) with huge pages where it can.
    // Call it before the memory is first written: pages already touched stay as they are. Only
    // advice: the contents never change, and where the system has no such pages (or the range
    // is below the threshold) nothing happens.
    static void adviseHugePages(void* data, std::size_t bytes) noexcept;
};

}  // namespace platform
