// UTF-8 to UTF-16 on its own (Strings: the lenient decoding by lead bytes, sixteen ASCII bytes at
// a time on SSE2, eight two-byte forms with SSSE3, 64 bytes with the AVX-512 byte compression,
// through a chunk of 4,096 units), and the comparison of a text with bytes without decoding
// them, both against a plain decoder written here. The first input byte chooses the bytes: the
// rest of the input as it is, or the plain UTF-8 of the rest read as a compact text
// (fuzz/FuzzText.h, its lone surrogates in their three-byte forms) and then cut or changed at a
// place the next bytes choose, so that long valid texts of every form are cheap to reach.
#include <memory>
#include <optional>

#include "encengine/foundation/Strings.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzText.h"

using encengine::ByteArray;
using encengine::Strings;

namespace {

// Long enough to cross every piece and vector step of the code under test.
constexpr std::size_t kMaxUnits = std::size_t{1} << 17;

// By the lead byte alone: F0.. four bytes, E0.. three, C0.. two, else one; the continuation
// bytes give their low six bits unchecked; absent when a sequence runs past the end.
FUZZ_MODEL std::optional<std::u16string> plainDecode(const std::int8_t* bytes, std::size_t n) {
    // Written through a pointer: the standard library's member functions are instrumented, and
    // a call per unit would cost most of the time.
    std::u16string out(n + 1, u'\0');
    char16_t* o = out.data();
    for (std::size_t i = 0; i < n;) {
        const std::uint32_t b = static_cast<std::uint8_t>(bytes[i]);
        const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        if (length > n - i) return std::nullopt;
        auto low = [&](std::size_t k) { return static_cast<std::uint8_t>(bytes[i + k]) & 0x3Fu; };
        if (length == 1) {
            *o++ = static_cast<char16_t>(b);
        } else if (length == 2) {
            *o++ = static_cast<char16_t>((b & 0x1F) << 6 | low(1));
        } else if (length == 3) {
            *o++ = static_cast<char16_t>((b & 0x0F) << 12 | low(1) << 6 | low(2));
        } else {
            const std::int32_t u =
                static_cast<std::int32_t>((b & 0x07) << 18 | low(1) << 12 | low(2) << 6 | low(3)) -
                0x10000;
            *o++ = static_cast<char16_t>(0xD800 | (u >> 10));
            *o++ = static_cast<char16_t>(0xDC00 | (u & 0x3FF));
        }
        i += length;
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

// The three-byte form of every unit, a surrogate half included, the four-byte one of a pair.
FUZZ_MODEL ByteArray looseUtf8(const std::u16string& text) {
    ByteArray out(3 * text.size());
    std::int8_t* o = out.data();
    auto put = [&o](std::uint32_t b) { *o++ = static_cast<std::int8_t>(b); };
    const char16_t* p = text.data();
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++i) {
        std::uint32_t c = p[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < size && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[i + 1] - 0xDC00u);
            ++i;
            put(0xF0 | c >> 18);
            put(0x80 | (c >> 12 & 0x3F));
        } else if (c < 0x80) {
            put(c);
            continue;
        } else if (c < 0x800) {
            put(0xC0 | c >> 6);
            put(0x80 | (c & 0x3F));
            continue;
        } else {
            put(0xE0 | c >> 12);
        }
        put(0x80 | (c >> 6 & 0x3F));
        put(0x80 | (c & 0x3F));
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    ByteArray bytes;
    if ((data[0] & 1) == 0) {
        bytes = fuzz::bytesOf(data + 1, size - 1);
    } else {
        // Two bytes of the input say where to change one byte, and to what; the end of the text
        // is cut by data[0] >> 1 bytes, so that a sequence may be left unfinished.
        const std::size_t skip = size > 3 ? 3 : size;
        bytes = looseUtf8(fuzz::compactTextOf(data + skip, size - skip, kMaxUnits));
        if (size > 3 && !bytes.empty()) {
            bytes[(std::size_t{data[1]} << 8 | data[2]) * 7 % bytes.size()] ^=
                static_cast<std::int8_t>(data[0] & 0xC0);
        }
        bytes.resize(bytes.size() -
                     std::min(bytes.size(), static_cast<std::size_t>(data[0] >> 1 & 3)));
    }
    // Exactly as much memory as the bytes, so that a load past them is a heap overflow.
    const std::size_t n = bytes.size();
    const std::unique_ptr<std::int8_t[]> memory(new std::int8_t[n == 0 ? 1 : n]);
    std::copy(bytes.begin(), bytes.end(), memory.get());

    const std::optional<std::u16string> expected = plainDecode(memory.get(), n);
    std::u16string got;
    try {
        got = Strings::fromUTF8ByteArray(memory.get(), n);
    } catch (const encengine::IndexError&) {
        fuzz::require(!expected, "the decoding refuses only a sequence cut off by the end");
        try {
            Strings::equalsUTF8(u"", memory.get(), n);
            fuzz::require(false, "equalsUTF8 refuses a sequence cut off by the end");
        } catch (const encengine::IndexError&) {
        }
        return 0;
    }
    fuzz::require(expected && got == *expected, "the decoding is the plain one");
    fuzz::require(Strings::equalsUTF8(got, memory.get(), n), "equalsUTF8 of the decoded text");
    if (!got.empty()) {
        // One unit changed, at a place the input chooses: no longer equal.
        std::u16string other = got;
        const std::size_t at = (size * 131 + data[size - 1]) % other.size();
        other[at] = static_cast<char16_t>(other[at] ^ (1u << (data[size / 2] & 15)));
        fuzz::require(!Strings::equalsUTF8(other, memory.get(), n), "equalsUTF8 sees a change");
        fuzz::require(!Strings::equalsUTF8(got.substr(0, got.size() - 1), memory.get(), n),
                      "equalsUTF8 sees a shorter text");
        fuzz::require(!Strings::equalsUTF8(got + u'A', memory.get(), n),
                      "equalsUTF8 sees a longer text");
    }
    return 0;
}
