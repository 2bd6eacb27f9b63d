// ZinBase64 decoding of outside text (the byte form the session uses, which pads, and the text
// form, which does not), and the round trip of arbitrary bytes.
#include "encengine/foundation/Strings.h"
#include "encengine/textengine/ZinBase64.h"
#include "fuzz/FuzzInput.h"

using encengine::ZinBase64;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const encengine::ByteArray bytes = fuzz::bytesOf(data, size);
    fuzz::expectEngineErrorsOnly([&] { ZinBase64::decode(bytes); });
    fuzz::expectEngineErrorsOnly([&] { ZinBase64::decode(fuzz::textOf(data, size)); });
    if (!bytes.empty()) {
        const encengine::ByteArray encoded = ZinBase64::encode(bytes);
        fuzz::require(ZinBase64::decode(encoded) == bytes, "ZinBase64 round trip");
    }
    return 0;
}
