// UTF-16 to UTF-8 on its own (Strings: sixteen ASCII units at a time on SSE2, eight units below
// U+0800 with SSSE3, 32 with the AVX-512 byte compression), against the plain encoding written
// in fuzz/FuzzText.h: the length, the encoding into memory of exactly that length (so that a
// store past it is a heap overflow), the appending in pieces that never split a pair, and the
// byte stream. The input is a compact text (fuzz/FuzzText.h).
#include <algorithm>
#include <memory>

#include "encengine/foundation/OutputStream.h"
#include "encengine/foundation/Strings.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzText.h"

using encengine::ByteArray;
using encengine::Strings;

// Long enough to cross the conversions' pieces (2,048 units) and their blocks of 65,536 units.
constexpr std::size_t kMaxUnits = std::size_t{1} << 17;
// The stream form writes a byte at a time, with no vector steps: short texts say all about it.
constexpr std::size_t kStreamUnits = 4096;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = fuzz::compactTextOf(data, size, kMaxUnits);
    const std::optional<ByteArray> expected = fuzz::plainUtf8(text);
    if (!expected) {
        auto refused = [](auto call) {
            try {
                call();
            } catch (const encengine::InvalidStateError&) {
                return true;
            }
            return false;
        };
        fuzz::require(refused([&] { Strings::utf8Length(text); }), "utf8Length refuses");
        fuzz::require(refused([&] { Strings::toUTF8ByteArray(text); }), "toUTF8ByteArray refuses");
        ByteArray appended{1, 2, 3};
        fuzz::require(refused([&] { Strings::appendUTF8(text, appended); }), "appendUTF8 refuses");
        // What it keeps is the encoding of a part of the text before the first unpaired
        // surrogate.
        std::size_t valid = 0;
        while (valid < text.size()) {
            const char16_t c = text[valid];
            if (c < 0xD800 || c > 0xDFFF) {
                ++valid;
            } else if (c < 0xDC00 && valid + 1 < text.size() && text[valid + 1] >= 0xDC00 &&
                       text[valid + 1] <= 0xDFFF) {
                valid += 2;
            } else {
                break;
            }
        }
        const ByteArray before = *fuzz::plainUtf8(text.substr(0, valid));
        fuzz::require(appended.size() >= 3 && appended.size() - 3 <= before.size() &&
                          std::equal(appended.begin() + 3, appended.end(), before.begin()),
                      "appendUTF8 keeps what it appended before the failing piece");
        encengine::ByteArrayOutputStream stream(0);
        if (text.size() <= kStreamUnits) {
            fuzz::require(refused([&] { Strings::toUTF8ByteArray(text, stream); }),
                          "the stream form refuses");
        }
        return 0;
    }
    const std::size_t length = Strings::utf8Length(text);
    fuzz::require(length == expected->size(), "utf8Length is the length of the encoding");
    // Exactly that much memory, as the callers of writeUTF8 give it.
    const std::unique_ptr<std::int8_t[]> memory(new std::int8_t[length == 0 ? 1 : length]);
    const std::int8_t* end = Strings::writeUTF8(text, memory.get());
    fuzz::require(end == memory.get() + length &&
                      std::equal(memory.get(), memory.get() + length, expected->begin()),
                  "writeUTF8 writes the encoding");
    fuzz::require(Strings::toUTF8ByteArray(text) == *expected, "toUTF8ByteArray");
    ByteArray appended{1, 2, 3};
    Strings::appendUTF8(text, appended);
    fuzz::require(appended.size() == 3 + length &&
                      std::equal(appended.begin() + 3, appended.end(), expected->begin()),
                  "appendUTF8 appends the encoding");
    if (text.size() <= kStreamUnits) {
        encengine::ByteArrayOutputStream stream(0);
        Strings::toUTF8ByteArray(text, stream);
        fuzz::require(stream.take() == *expected, "the stream form");
    }
    return 0;
}
