// LZMA-alone streams from outside (the payload of a decrypted envelope) through the decoder.
// (No round trip through the encoder here: its 1 MiB dictionary costs milliseconds per call,
// which would slow the search a hundredfold.)
#include "encengine/textengine/LzmaStream.h"
#include "fuzz/FuzzInput.h"

using encengine::LzmaStream;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const encengine::ByteArray bytes = fuzz::bytesOf(data, size);
    fuzz::expectEngineErrorsOnly([&] { LzmaStream::decompress(bytes); });
    return 0;
}
