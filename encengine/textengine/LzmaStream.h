// LZMA compression in the "LZMA alone" layout: the 5 property bytes, the uncompressed length as
// 8 bytes little-endian, then the LZMA data. Written without an end marker (the length tells the
// decoder where to stop); read with a known length or with the length -1 and an end marker, as
// `xz --format=lzma` writes it.
#pragma once

#include "encengine/foundation/Types.h"

namespace encengine {

class LzmaStream final {
public:
    LzmaStream() = delete;

    // 1 MiB dictionary, lc 3, lp 0, pb 2, 32 fast bytes, binary-tree match finder hashing 4
    // bytes, optimal parsing. An input of n bytes gives at least n + 18 bytes when nothing can
    // be shortened. A failure of the encoder is an IOError; nothing partial is returned.
    static ByteArray compress(const ByteArray& data);

    // Every fault of the stream is a DataFormatError: "input .lzma file is too short" (fewer
    // than 5 bytes), "Incorrect stream properties", "Can't read stream size" (fewer than 13
    // bytes), "Error in data stream" (bad data, a stream that ends early, a known length not
    // reached or overrun, a result too large for one array). Memory grows with the output
    // actually decoded, never with the length or dictionary size the stream declares.
    static ByteArray decompress(const ByteArray& stream);

    static constexpr int HEADER_BYTES = 13;
    static constexpr int DICTIONARY_SIZE = 1 << 20;
};

}  // namespace encengine
