// Hex decoding of outside text, both forms, against a model (white space anywhere is passed
// over, then pairs of digits of either case), and the round trip of arbitrary bytes.
#include <optional>
#include <vector>

#include "encengine/textengine/DecoderException.h"
#include "encengine/textengine/Hex.h"
#include "fuzz/FuzzInput.h"

using encengine::ByteArray;
using encengine::Hex;

namespace {

// The expected result of Hex::decode for bytes or UTF-16 units: every unit that is not white space
// must be a hex digit, and empty means the decoder must fail.
template <typename Units>
std::optional<ByteArray> model(const Units& units) {
    std::vector<int> digits;
    for (const auto unit : units) {
        // The mask keeps a signed byte in 0..255, so a byte such as -91 reads as 0xA5 and matches
        // no digit.
        const std::uint32_t c =
            static_cast<std::uint32_t>(unit) & (sizeof unit == 1 ? 0xFF : 0xFFFF);
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ') continue;
        if (c >= '0' && c <= '9') {
            digits.push_back(static_cast<int>(c - '0'));
        } else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
            digits.push_back(static_cast<int>((c | 0x20) - 'a' + 10));
        } else {
            return std::nullopt;
        }
    }
    if (digits.size() % 2 != 0) return std::nullopt;
    ByteArray out;
    for (std::size_t i = 0; i < digits.size(); i += 2)
        out.push_back(static_cast<std::int8_t>(digits[i] << 4 | digits[i + 1]));
    return out;
}

template <typename Input>
std::optional<ByteArray> decoded(const Input& input) {
    // Only a DecoderException counts as a refusal; any other exception leaves this function.
    try {
        return Hex::decode(input);
    } catch (const encengine::DecoderException&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteArray bytes = fuzz::bytesOf(data, size);
    const std::u16string text = fuzz::textOf(data, size);
    fuzz::require(decoded(bytes) == model(bytes), "Hex bytes agree with the model");
    fuzz::require(decoded(text) == model(text), "Hex text agrees with the model");
    // Each encoder's output must decode back to the input bytes.
    fuzz::require(Hex::decode(Hex::encode(bytes)) == bytes, "Hex bytes round trip");
    fuzz::require(Hex::decode(Hex::toHexString(bytes)) == bytes, "Hex text round trip");
    return 0;
}
