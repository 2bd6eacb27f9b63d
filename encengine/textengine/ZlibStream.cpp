/*
 * One-shot zlib compression and decompression of a whole byte array. Each call sets up a z_stream
 * through a holder that ends it on any exit and hands zlib the whole input. It then loops with a
 * CHUNK-sized stack buffer, appending each step's output, until zlib reports the end of the
 * stream. zlib error codes become IOError when deflating, and DataFormatError or std::bad_alloc
 * when inflating. A result longer than the largest 32-bit signed size is refused.
 */
#include "encengine/textengine/ZlibStream.h"

#include <zlib.h>

#include <limits>
#include <new>
#include <string>

#include "encengine/foundation/Exceptions.h"

namespace encengine {

namespace {

constexpr std::size_t kMaxArray =
    static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

// Ends the zlib stream whatever way the call leaves.
class Deflater final {
public:
    Deflater() {
        if (deflateInit(&z, 9) != Z_OK) throw IOError("zlib could not start a deflater");
    }
    ~Deflater() { deflateEnd(&z); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    z_stream z{};
};

class Inflater final {
public:
    Inflater() {
        if (inflateInit(&z) != Z_OK) throw IOError("zlib could not start an inflater");
    }
    ~Inflater() { inflateEnd(&z); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    z_stream z{};
};

Bytef* input(const ByteArray& data) {
    // zlib never writes through next_in; its type only lacks the const.
    return const_cast<Bytef*>(reinterpret_cast<const Bytef*>(data.data()));
}

}  // namespace

ByteArray ZlibStream::deflate(const ByteArray& data) {
    Deflater deflater;
    z_stream& z = deflater.z;
    z.next_in = input(data);
    z.avail_in = static_cast<uInt>(data.size());
    ByteArray out;
    // deflateBound gives an upper limit on the output size, so appending does not reallocate.
    out.reserve(deflateBound(&z, static_cast<uLong>(data.size())));
    std::int8_t chunk[CHUNK];
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = CHUNK;
        // With all input given and Z_FINISH, zlib returns Z_OK while output remains and
        // Z_STREAM_END when done. Z_BUF_ERROR is let through here, and the produced check below
        // ends the loop if nothing moved.
        const int rc = ::deflate(&z, Z_FINISH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            throw IOError("zlib deflate failed (code " + std::to_string(rc) + ")");
        }
        const std::size_t produced = CHUNK - z.avail_out;
        if (out.size() + produced > kMaxArray)
            throw IOError("deflated data too large for one array");
        out.insert(out.end(), chunk, chunk + produced);
        if (rc == Z_STREAM_END) return out;
        // An empty step without the end would loop forever.
        if (produced == 0) throw IOError("zlib deflate made no progress");
    }
}

ByteArray ZlibStream::inflate(const ByteArray& data) {
    Inflater inflater;
    z_stream& z = inflater.z;
    z.next_in = input(data);
    z.avail_in = static_cast<uInt>(data.size());
    ByteArray out;
    // The input size is only a first guess; the result grows as the chunks are appended.
    out.reserve(data.size());
    std::int8_t chunk[CHUNK];
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = CHUNK;
        const int rc = ::inflate(&z, Z_NO_FLUSH);
        const std::size_t produced = CHUNK - z.avail_out;
        if (rc == Z_DATA_ERROR) {
            throw DataFormatError(z.msg != nullptr ? z.msg : "invalid zlib data");
        }
        if (rc == Z_MEM_ERROR) throw std::bad_alloc();
        // The output buffer is fresh each step, so Z_BUF_ERROR with nothing produced means the
        // input ended before the stream did.
        if (rc == Z_NEED_DICT || (rc == Z_BUF_ERROR && produced == 0) || rc == Z_STREAM_ERROR) {
            throw DataFormatError("BadDataSize: " + std::to_string(data.size()));
        }
        if (out.size() + produced > kMaxArray)
            throw DataFormatError("inflated data too large for one array");
        out.insert(out.end(), chunk, chunk + produced);
        // Input after the stream's end stays in avail_in and is not read.
        if (rc == Z_STREAM_END) return out;
    }
}

}  // namespace encengine
