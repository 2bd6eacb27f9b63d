// The readers of the decimal and base-32 envelopes on their own, as the session reads a text
// that neither ends in "!" nor has "-" in its head: the stripping (vector scans for white space),
// the test for digits and ZinBase10, the test for the base-32 alphabet and Base32EAM (groups of
// eight on SSE2, blocks of 64 on AVX-512), each against a plain model written here. No key
// derivation runs. The first input byte chooses the scratch memory the base-32 reader is given;
// the rest is a compact text (fuzz/FuzzText.h).
#include <optional>
#include <vector>

#include "encengine/textengine/Base32EAM.h"
#include "encengine/textengine/TextRules.h"
#include "encengine/textengine/ZinBase10.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzText.h"

using encengine::ByteArray;

namespace {

// Long enough to cross every piece and vector step of the code under test.
constexpr std::size_t kMaxUnits = std::size_t{1} << 15;

FUZZ_MODEL bool space(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

FUZZ_MODEL std::u16string trimmed(const std::u16string& s) {
    std::size_t first = 0, last = s.size();
    while (first < last && s[first] <= u' ')
        ++first;
    while (last > first && s[last - 1] <= u' ')
        --last;
    return s.substr(first, last - first);
}

// (Written through a pointer: the standard library's member functions are instrumented, and a
// call per unit would cost most of the time.)
FUZZ_MODEL std::u16string withoutSpace(const std::u16string& s) {
    std::u16string out(s.size(), u'\0');
    char16_t* o = out.data();
    for (const char16_t* p = s.data(); p != s.data() + s.size(); ++p) {
        if (!space(*p)) *o++ = *p;
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

// length * 5 / 8 bytes; letters of either case and 2..7 give five bits each, most significant
// first; everything else is passed over; bytes that get no bits stay zero.
FUZZ_MODEL ByteArray base32Model(const std::u16string& text) {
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

// The number's minimal two's-complement bytes without their first one, from 32-bit limbs
// (least significant first) multiplied up nine digits at a time.
FUZZ_MODEL ByteArray decimalModel(const std::u16string& digits) {
    std::vector<std::uint32_t> limbs;
    for (std::size_t i = 0; i < digits.size();) {
        std::uint32_t chunk = 0, scale = 1;
        for (int k = 0; k < 9 && i < digits.size(); ++k, ++i) {
            chunk = chunk * 10 + static_cast<std::uint32_t>(digits[i] - u'0');
            scale *= 10;
        }
        std::uint64_t carry = chunk;
        for (auto& limb : limbs) {
            const std::uint64_t v = std::uint64_t{limb} * scale + carry;
            limb = static_cast<std::uint32_t>(v);
            carry = v >> 32;
        }
        if (carry != 0) limbs.push_back(static_cast<std::uint32_t>(carry));
    }
    ByteArray magnitude;  // big-endian, no leading zero byte
    for (std::size_t k = limbs.size(); k-- > 0;) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            const auto b = static_cast<std::int8_t>(limbs[k] >> shift);
            if (magnitude.empty() && b == 0) continue;
            magnitude.push_back(b);
        }
    }
    // A top byte of 0x80 or more takes a zero byte before it, which is the one dropped.
    if (magnitude.empty() || magnitude.front() < 0) return magnitude;
    return ByteArray(magnitude.begin() + 1, magnitude.end());
}

// Texts of more digits than this are decoded without the model, whose cost grows with the square.
constexpr std::size_t kModelDigits = 20000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::u16string text = fuzz::compactTextOf(data + 1, size - 1, kMaxUnits);
    namespace text_rules = encengine::text;

    // As the session strips the text before these readers: only when white space stands inside.
    const std::u16string trim = trimmed(text);
    const std::u16string strip = withoutSpace(trim);
    fuzz::require(text_rules::trimmedView(text) == trim, "trimmedView");
    fuzz::require(text_rules::hasWhitespace(trim) == (strip != trim), "hasWhitespace");
    fuzz::require(text_rules::strip(text) == strip, "strip");
    fuzz::require(text_rules::strippedHead(text, 1000) == strip.substr(0, 1000), "strippedHead");
    fuzz::require(text_rules::needsStrip(text) == (strip != text), "needsStrip");
    const std::u16string& s = strip;

    bool digits = !s.empty();
    for (const char16_t c : s)
        digits = digits && c >= u'0' && c <= u'9';
    if (digits) {
        const ByteArray got = encengine::ZinBase10::decode(s);
        if (s.size() <= kModelDigits)
            fuzz::require(got == decimalModel(s), "ZinBase10 decodes as the model");
    }

    bool alphabet = !s.empty();
    for (char16_t c : s) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
        alphabet = alphabet && ((c >= u'A' && c <= u'Z') || (c >= u'2' && c <= u'7') || c == u'|');
    }
    fuzz::require(encengine::Base32EAM::matchesAlphabetIgnoringCase(s) == alphabet,
                  "the base-32 alphabet test");
    // Decoded whatever the test says: the reader's skipping rules hold for any text. The
    // scratch memory the session may hand over: none, too small, just enough or more.
    const std::size_t need = s.size() * 5 / 8;
    const std::size_t room[4] = {0, need / 2, need, need + 64};
    ByteArray scratch;
    scratch.reserve(room[data[0] & 3]);
    fuzz::require(encengine::Base32EAM::decode(s, std::move(scratch)) == base32Model(s),
                  "Base32EAM decodes as the model");
    return 0;
}
