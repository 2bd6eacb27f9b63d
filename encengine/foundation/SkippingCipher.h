#pragma once

#include <cstdint>

namespace encengine {

class SkippingCipher {
public:
    virtual ~SkippingCipher() = default;
    // Moves the stream by numberOfBytes (negative moves backwards); returns the bytes skipped.
    virtual std::int64_t skip(std::int64_t numberOfBytes) = 0;
    // Resets the stream, then skips forward to position; returns the position reached.
    virtual std::int64_t seekTo(std::int64_t position) = 0;
    // Current position in bytes from the start of the stream.
    virtual std::int64_t getPosition() const = 0;
};

}  // namespace encengine
