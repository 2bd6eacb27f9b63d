// Deflate and Inflate in the zlib format (RFC 1950) on zlib itself.
#pragma once

#include "encengine/foundation/Types.h"

namespace encengine {

class ZlibStream final {
public:
    ZlibStream() = delete;

    // Level 9, default window and strategy. A failure of zlib is an IOError.
    static ByteArray deflate(const ByteArray& data);

    // Inflates up to the end of the first zlib stream (bytes after it are ignored). A stream
    // that ends early or asks for a preset dictionary is a DataFormatError "BadDataSize: "
    // followed by the input length; damaged data is a DataFormatError with zlib's message.
    static ByteArray inflate(const ByteArray& data);

    // The buffer of each step.
    static constexpr int CHUNK = 4096;
};

}  // namespace encengine
