// The reader of base-64 envelopes on its own, as the session reads a text that ends in "!" or has
// "-" in its head: the bytes made from the text in one pass (text::base64ReaderBytes, pieces
// through a stack buffer, vector loads and stores) and their decoding in place (ZinBase64, whole
// blocks on vector registers), each against a plain model written here. No key derivation runs,
// so long texts go fast. The first input byte chooses the cut ("=", "/" or none) and the dashes;
// the rest is a compact text (fuzz/FuzzText.h).
#include <algorithm>
#include <array>
#include <optional>

#include "encengine/textengine/TextRules.h"
#include "encengine/textengine/ZinBase64.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzText.h"

using encengine::ByteArray;

namespace {

// Long enough to cross every piece and vector step of the code under test.
constexpr std::size_t kMaxUnits = std::size_t{1} << 15;

FUZZ_MODEL bool space(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Trimmed (units up to U+0020 at both ends), then without white space. (Written through
// pointers: the standard library's member functions are instrumented, and a call per unit would
// cost most of the time.)
FUZZ_MODEL std::u16string stripped(const std::u16string& s) {
    std::size_t first = 0, last = s.size();
    while (first < last && s[first] <= u' ')
        ++first;
    while (last > first && s[last - 1] <= u' ')
        --last;
    std::u16string out(last - first, u'\0');
    char16_t* o = out.data();
    for (const char16_t* p = s.data() + first; p != s.data() + last; ++p) {
        if (!space(*p)) *o++ = *p;
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

// The reader's bytes step by step: strip, cut after the last `cut`, no "-" and "~" as "]" and
// "." as ")", strip again, UTF-8.
FUZZ_MODEL std::optional<ByteArray> readerModel(const std::u16string& text, char16_t cut,
                                                bool dashes) {
    std::u16string s = stripped(text);
    if (cut != 0) {
        const std::size_t at = s.rfind(cut);
        if (at != std::u16string::npos) s = s.substr(at + 1);
    }
    if (dashes) {
        char16_t* o = s.data();
        for (const char16_t* p = s.data(); p != s.data() + s.size(); ++p) {
            const char16_t c = *p;
            if (c != u'-') *o++ = c == u'~' ? u']' : c == u'.' ? u')' : c;
        }
        s.resize(static_cast<std::size_t>(o - s.data()));
    }
    return fuzz::plainUtf8(stripped(s));
}

// ZinBase64::decode of a byte array by the rules: "." up to a multiple of four, white space at
// the end dropped, groups of four with white space skipped between their characters (never
// past the last block), the last block's "." padding; absent where the decoder fails.
FUZZ_MODEL std::optional<ByteArray> decodeModel(ByteArray data) {
    static const auto table = [] {
        std::array<int, 128> t;
        t.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789)]";
        for (int i = 0; i < 64; ++i)
            t[static_cast<std::size_t>(alphabet[i])] = i;
        return t;
    }();
    while (data.size() % 4 != 0)
        data.push_back('.');
    auto ignored = [](int c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; };
    std::size_t end = data.size();
    while (end > 0 && ignored(data[end - 1]))
        --end;
    if (end < 4) return std::nullopt;
    const std::size_t finish = end - 4;
    auto value = [&](std::size_t i) { return data[i] < 0 ? -1 : table[data[i]]; };
    ByteArray out(data.size() / 4 * 3);
    std::int8_t* o = out.data();
    auto put = [&o](int b) { *o++ = static_cast<std::int8_t>(b); };
    std::size_t i = 0;
    auto next = [&] {
        while (i < finish && ignored(data[i]))
            ++i;
    };
    next();
    while (i < finish) {
        int x[4];
        for (int k = 0; k < 4; ++k) {
            if (k != 0) next();
            x[k] = value(i++);
            if (x[k] < 0) return std::nullopt;
        }
        put(x[0] << 2 | x[1] >> 4);
        put(x[1] << 4 | x[2] >> 2);
        put(x[2] << 6 | x[3]);
        next();
    }
    const int used = data[finish + 2] == '.' ? 2 : data[finish + 3] == '.' ? 3 : 4;
    int x[4] = {0, 0, 0, 0};
    for (int k = 0; k < used; ++k) {
        x[k] = value(finish + static_cast<std::size_t>(k));
        if (x[k] < 0) return std::nullopt;
    }
    put(x[0] << 2 | x[1] >> 4);
    if (used > 2) put(x[1] << 4 | x[2] >> 2);
    if (used > 3) put(x[2] << 6 | x[3]);
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char16_t cut = data[0] % 3 == 0 ? u'=' : data[0] % 3 == 1 ? u'/' : char16_t{0};
    const bool dashes = (data[0] & 4) != 0;
    const std::u16string text = fuzz::compactTextOf(data + 1, size - 1, kMaxUnits);

    const std::optional<ByteArray> expected = readerModel(text, cut, dashes);
    ByteArray bytes;
    try {
        bytes = encengine::text::base64ReaderBytes(text, cut, dashes);
    } catch (const encengine::InvalidStateError&) {
        fuzz::require(!expected, "the reader refuses only texts without a UTF-8 form");
        return 0;
    }
    fuzz::require(expected && bytes == *expected, "the reader's bytes are the model's");
    // For a text of one byte a unit, as every base-64 text is, the padding fits without a move.
    if (std::all_of(bytes.begin(), bytes.end(), [](std::int8_t b) { return b >= 0; }))
        fuzz::require(bytes.capacity() >= bytes.size() + 3,
                      "the reader leaves room for the padding");

    // As the session goes on: a last "!" dropped, the rest decoded in its own memory.
    if (bytes.empty()) return 0;
    if (bytes.back() == '!') bytes.pop_back();
    const std::optional<ByteArray> decoded = decodeModel(bytes);
    try {
        const ByteArray got = encengine::ZinBase64::decode(std::move(bytes));
        fuzz::require(decoded && got == *decoded, "ZinBase64 decodes as the model");
    } catch (const encengine::Exception&) {
        fuzz::require(!decoded, "ZinBase64 refuses only what the model refuses");
    }
    return 0;
}
