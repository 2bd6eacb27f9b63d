// Base-32 decoding of outside text and the round trip of arbitrary bytes.
#include "fuzz/FuzzInput.h"
#include "encengine/textengine/Base32EAM.h"

using encengine::Base32EAM;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = fuzz::textOf(data, size);
    fuzz::expectEngineErrorsOnly([&] {
        const encengine::ByteArray decoded = Base32EAM::decode(text);
        fuzz::require(decoded.size() == text.size() * 5 / 8, "Base32EAM output length");
    });
    const encengine::ByteArray bytes = fuzz::bytesOf(data, size);
    fuzz::require(Base32EAM::decode(Base32EAM::encode(bytes)) == bytes, "Base32EAM round trip");
    return 0;
}
