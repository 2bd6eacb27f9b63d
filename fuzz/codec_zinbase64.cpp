// ZinBase64 decoding of outside text (the byte form the session uses, which pads, and the text
// form, which does not), and the round trip of arbitrary bytes. The byte form decoded in the
// array's own memory (the session's way, with whole blocks on vector registers) must end as the
// copying form does: the same bytes, or a failure with the same message.
#include <optional>
#include <string>

#include "encengine/foundation/Strings.h"
#include "encengine/textengine/ZinBase64.h"
#include "fuzz/FuzzInput.h"

using encengine::ByteArray;
using encengine::ZinBase64;

namespace {

// The bytes, or the failure's message.
template <typename Body>
std::pair<std::optional<ByteArray>, std::string> outcome(Body body) {
    try {
        return {body(), ""};
    } catch (const encengine::Exception& e) {
        return {std::nullopt, e.getMessage()};
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteArray bytes = fuzz::bytesOf(data, size);
    const auto copied = outcome([&] { return ZinBase64::decode(bytes); });
    const auto inPlace = outcome([&] { return ZinBase64::decode(ByteArray(bytes)); });
    fuzz::require(copied == inPlace, "ZinBase64 decodes alike in place and into a copy");
    fuzz::expectEngineErrorsOnly([&] { ZinBase64::decode(fuzz::textOf(data, size)); });
    if (!bytes.empty()) {
        const ByteArray encoded = ZinBase64::encode(bytes);
        fuzz::require(ZinBase64::decode(encoded) == bytes, "ZinBase64 round trip");
        std::u16string text;
        ZinBase64::encode(bytes, text);
        fuzz::require(text == encengine::Strings::fromByteArray(encoded),
                      "ZinBase64 writes text as it writes bytes");
    }
    return 0;
}
