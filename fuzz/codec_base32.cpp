// Base-32 decoding of outside text, against a model of the skipping rules, and the round trip
// of arbitrary bytes.
#include "encengine/textengine/Base32EAM.h"
#include "fuzz/FuzzInput.h"

using encengine::Base32EAM;
using encengine::ByteArray;

namespace {

// length * 5 / 8 bytes; letters of either case and 2..7 give five bits each, most significant
// first; everything else is passed over; bytes that get no bits stay zero.
ByteArray model(const std::u16string& text) {
    ByteArray out(text.size() * 5 / 8);
    std::size_t filled = 0;
    unsigned buffer = 0;
    int bits = 0;
    for (const char16_t c : text) {
        int digit;
        if (c >= u'A' && c <= u'Z') {
            digit = c - u'A';
        } else if (c >= u'a' && c <= u'z') {
            digit = c - u'a';
        } else if (c >= u'2' && c <= u'7') {
            digit = c - u'2' + 26;
        } else {
            continue;
        }
        buffer = (buffer << 5 | static_cast<unsigned>(digit)) & 0xFFF;
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            if (filled == out.size()) break;
            out[filled++] = static_cast<std::int8_t>(buffer >> bits);
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = fuzz::textOf(data, size);
    fuzz::require(Base32EAM::decode(text) == model(text), "Base32EAM agrees with the model");
    const ByteArray bytes = fuzz::bytesOf(data, size);
    fuzz::require(Base32EAM::decode(Base32EAM::encode(bytes)) == bytes, "Base32EAM round trip");
    return 0;
}
