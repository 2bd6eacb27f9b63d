// The legacy base-64 codec in both alphabets: decoding of outside bytes and text (in the
// array's own memory as into a copy), and the round trip of arbitrary bytes.
#include <optional>

#include "encengine/textengine/Base64.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const encengine::ByteArray bytes = fuzz::bytesOf(data, size);
    const std::u16string text = fuzz::textOf(data, size);
    for (const bool urlSafe : {false, true}) {
        const encengine::Base64 codec(urlSafe);
        std::optional<encengine::ByteArray> copied, inPlace;
        fuzz::expectEngineErrorsOnly([&] { copied = codec.decode(bytes); });
        fuzz::expectEngineErrorsOnly([&] { inPlace = codec.decode(encengine::ByteArray(bytes)); });
        fuzz::require(copied == inPlace, "Base64 decodes alike in place and into a copy");
        fuzz::expectEngineErrorsOnly([&] { codec.decodeFromString(text); });
        fuzz::require(codec.decode(codec.encode(bytes)) == bytes, "Base64 round trip");
    }
    return 0;
}
