// zlib streams from outside (the payload of an older envelope) through Inflate, and the round
// trip of arbitrary bytes through Deflate.
#include "encengine/textengine/ZlibStream.h"
#include "fuzz/FuzzInput.h"

using encengine::ZlibStream;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const encengine::ByteArray bytes = fuzz::bytesOf(data, size);
    fuzz::expectEngineErrorsOnly([&] { ZlibStream::inflate(bytes); });
    fuzz::require(ZlibStream::inflate(ZlibStream::deflate(bytes)) == bytes, "Deflate round trip");
    return 0;
}
