// Decimal decoding of outside text, against a schoolbook model of the number's minimal
// two's-complement bytes, and the round trip of arbitrary bytes.
#include <algorithm>
#include <optional>
#include <vector>

#include "encengine/textengine/NumberFormatError.h"
#include "encengine/textengine/ZinBase10.h"
#include "fuzz/FuzzInput.h"

using encengine::ByteArray;
using encengine::ZinBase10;

namespace {

// The decoder's result worked out digit by digit: empty when the text is no decimal number.
std::optional<ByteArray> model(const std::u16string& text) {
    std::size_t start = 0;
    const bool negative = !text.empty() && text[0] == u'-';
    if (!text.empty() && (text[0] == u'-' || text[0] == u'+')) start = 1;
    if (start == text.size()) return std::nullopt;
    std::vector<int> magnitude;  // big-endian base 256
    for (std::size_t i = start; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
        int carry = text[i] - u'0';
        for (auto it = magnitude.rbegin(); it != magnitude.rend(); ++it) {
            const int v = *it * 10 + carry;
            *it = v & 0xFF;
            carry = v >> 8;
        }
        if (carry != 0) magnitude.insert(magnitude.begin(), carry);
    }
    while (!magnitude.empty() && magnitude.front() == 0)
        magnitude.erase(magnitude.begin());
    // Fewest bytes whose two's complement holds the value, then the first byte dropped.
    std::vector<int> bytes = magnitude;
    if (!negative || bytes.empty()) {
        if (bytes.empty() || bytes.front() >= 0x80) bytes.insert(bytes.begin(), 0);
    } else {
        // -m fits in L bytes when m <= 2^(8L - 1): one byte more than m's unless m is a power
        // of two with its top bit at bit 7 of the first byte.
        const bool topOnly = bytes.front() == 0x80 && std::all_of(bytes.begin() + 1, bytes.end(),
                                                                  [](int b) { return b == 0; });
        if (bytes.front() >= 0x80 && !topOnly) bytes.insert(bytes.begin(), 0);
        int borrow = 0;
        for (auto it = bytes.rbegin(); it != bytes.rend(); ++it) {
            const int v = -*it - borrow;
            *it = v & 0xFF;
            borrow = v < 0 ? 1 : 0;
        }
    }
    return ByteArray(bytes.begin() + 1, bytes.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = fuzz::textOf(data, size);
    std::optional<ByteArray> decoded;
    try {
        decoded = ZinBase10::decode(text);
    } catch (const encengine::NumberFormatError&) {
    }
    // The model is quadratic in the digits; the decoder's own range is the long texts.
    if (text.size() <= 400)
        fuzz::require(decoded == model(text), "ZinBase10 agrees with the model");
    const ByteArray bytes = fuzz::bytesOf(data, size);
    fuzz::require(ZinBase10::decode(ZinBase10::encode(bytes)) == bytes, "ZinBase10 round trip");
    return 0;
}
