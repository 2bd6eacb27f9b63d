// Hex decoding of outside text, both forms, and the round trip of arbitrary bytes.
#include "fuzz/FuzzInput.h"
#include "encengine/textengine/Hex.h"

using encengine::Hex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const encengine::ByteArray bytes = fuzz::bytesOf(data, size);
    fuzz::expectEngineErrorsOnly([&] { Hex::decode(bytes); });
    fuzz::expectEngineErrorsOnly([&] { Hex::decode(fuzz::textOf(data, size)); });
    fuzz::require(Hex::decode(Hex::encode(bytes)) == bytes, "Hex bytes round trip");
    fuzz::require(Hex::decode(Hex::toHexString(bytes)) == bytes, "Hex text round trip");
    return 0;
}
