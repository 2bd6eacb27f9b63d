// The legacy base-64 codec in both alphabets: decoding of outside bytes and text, and the
// round trip of arbitrary bytes.
#include "encengine/textengine/Base64.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const encengine::ByteArray bytes = fuzz::bytesOf(data, size);
    const std::u16string text = fuzz::textOf(data, size);
    for (const bool urlSafe : {false, true}) {
        const encengine::Base64 codec(urlSafe);
        fuzz::expectEngineErrorsOnly([&] { codec.decode(bytes); });
        fuzz::expectEngineErrorsOnly([&] { codec.decodeFromString(text); });
        fuzz::require(codec.decode(codec.encode(bytes)) == bytes, "Base64 round trip");
    }
    return 0;
}
