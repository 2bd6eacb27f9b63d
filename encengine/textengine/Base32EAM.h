// RFC 4648 base-32 (alphabet A-Z 2-7) without "=" padding. Decoding takes either case and
// skips every character that is not in the alphabet.
#pragma once

#include <string>
#include <string_view>

#include "encengine/foundation/Types.h"

namespace encengine {

class Base32EAM final {
public:
    Base32EAM() = delete;

    // ceil(8 * length / 5) characters.
    static std::u16string encode(const ByteArray& data);
    // length * 5 / 8 bytes, counted over the whole text: skipped characters ("=" padding
    // among them) leave zero bytes at the end.
    static ByteArray decode(std::u16string_view text);
    // The same, decoded into the memory of `scratch` when its capacity holds the bytes (its
    // contents do not matter), else into fresh memory.
    static ByteArray decode(std::u16string_view text, ByteArray&& scratch);
    // "[A|B|...|7]+": a bracket class of the alphabet (and "|").
    static std::u16string getAlphabetRegex();
    // Whether the text in upper case matches getAlphabetRegex as a whole: it is not empty and
    // holds only the alphabet's letters (in either case), its digits and "|". One pass, no copy.
    static bool matchesAlphabetIgnoringCase(std::u16string_view text) noexcept;

    static const std::u16string& alphabet();
};

}  // namespace encengine
