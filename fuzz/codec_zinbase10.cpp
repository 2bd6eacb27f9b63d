// Decimal decoding of outside text and the round trip of arbitrary bytes.
#include "fuzz/FuzzInput.h"
#include "encengine/textengine/ZinBase10.h"

using encengine::ZinBase10;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::expectEngineErrorsOnly([&] { ZinBase10::decode(fuzz::textOf(data, size)); });
    const encengine::ByteArray bytes = fuzz::bytesOf(data, size);
    fuzz::require(ZinBase10::decode(ZinBase10::encode(bytes)) == bytes, "ZinBase10 round trip");
    return 0;
}
