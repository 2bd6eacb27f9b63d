// The base-32 codec's vector blocks against the character-by-character rules: every output unit
// and byte the same, nothing read or written beyond the blocks a kernel reports, and every
// block holding a character that is no digit left to the scalar loop. The suite runs on the
// portable code as well (ENCENGINE_CPU_FEATURES=none), where the codec results must not change.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "encengine/textengine/Base32EAM.h"
#include "encengine/textengine/Base32Kernels.h"

namespace encengine {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

// RFC 4648 base-32 without padding, five bits at a time.
std::u16string referenceEncode(const std::vector<std::uint8_t>& data) {
    std::u16string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const std::uint8_t b : data) {
        buffer = (buffer << 8) | b;
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            out.push_back(static_cast<char16_t>(kAlphabet[(buffer >> bits) & 31]));
        }
    }
    if (bits > 0) out.push_back(static_cast<char16_t>(kAlphabet[(buffer << (5 - bits)) & 31]));
    return out;
}

std::vector<std::uint8_t> randomBytes(std::mt19937& rng, std::size_t n) {
    std::vector<std::uint8_t> data(n);
    for (auto& b : data)
        b = static_cast<std::uint8_t>(rng());
    return data;
}

ByteArray signedBytes(const std::vector<std::uint8_t>& data) {
    return ByteArray(data.begin(), data.end());
}

// Digits of both cases.
std::u16string randomDigits(std::mt19937& rng, std::size_t n) {
    std::u16string text(n, u'A');
    for (auto& c : text) {
        const char d = kAlphabet[rng() % 32];
        c = static_cast<char16_t>(d >= 'A' && rng() % 2 == 0 ? d - 'A' + 'a' : d);
    }
    return text;
}

// Characters that are no digit, among them units whose low byte is one (U+0141, U+FF32) and
// the neighbours of every range.
// A lone high surrogate stands in that list too.
const std::u16string kNoDigits =
    std::u16string(u" =|01-89@[`{\x7f\u0080\u0141\u0161\uff32\u0132/") + char16_t{0xD83D};

// Lengths around the kernels' blocks (40 bytes in, 64 characters out) and a large one.
const std::size_t kLengths[] = {0,  1,  4,  5,  39,  40,  41,  79,  80,  81,  119,
                                120, 200, 319, 320, 321, 2559, 2560, 2561, 5121, 1 << 20};

TEST(Codecs, Base32EncodingIsTheBitRule) {
    std::mt19937 rng(311);
    for (const std::size_t n : kLengths) {
        const auto data = randomBytes(rng, n);
        ASSERT_EQ(Base32EAM::encode(signedBytes(data)), referenceEncode(data)) << n;
    }
}

TEST(Codecs, Base32VectorEncodeBlocksWriteWhatTheyReport) {
    if (!base32kernels::available()) GTEST_SKIP() << "no AVX-512 VBMI here";
    std::mt19937 rng(312);
    for (const std::size_t n : kLengths) {
        // The data sits at the end of its buffer, so a read past it would reach unmapped or
        // poisoned memory under the sanitizers.
        const auto data = randomBytes(rng, n);
        std::vector<std::uint8_t> tight(data);
        std::u16string out(n / 40 * 64 + 64, u'#');
        const std::size_t done = base32kernels::encodeBlocks(tight.data(), tight.size(), out.data());
        ASSERT_EQ(done, n / 40 * 40) << n;
        const std::u16string expected = referenceEncode(data).substr(0, done / 5 * 8);
        ASSERT_EQ(out.substr(0, done / 5 * 8), expected) << n;
        ASSERT_EQ(out.substr(done / 5 * 8), std::u16string(out.size() - done / 5 * 8, u'#')) << n;
    }
}

TEST(Codecs, Base32VectorDecodeBlocksStopAtTheFirstBlockWithOtherCharacters) {
    if (!base32kernels::available()) GTEST_SKIP() << "no AVX-512 VBMI here";
    std::mt19937 rng(313);
    // Whole digit runs of every block count, with and without a partial block after them.
    for (const std::size_t n : {0, 63, 64, 65, 127, 128, 640, 64 * 1000 + 17}) {
        const std::u16string text = randomDigits(rng, n);
        std::vector<std::uint8_t> out(n / 64 * 40 + 8, 0xA5);
        const std::size_t done = base32kernels::decodeBlocks(text.data(), text.size(), out.data());
        ASSERT_EQ(done, n / 64 * 64) << n;
        const ByteArray expected = Base32EAM::decode(text.substr(0, done));
        ASSERT_EQ(ByteArray(out.begin(), out.begin() + static_cast<long>(done / 8 * 5)), expected);
        for (std::size_t i = done / 8 * 5; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xA5) << "byte " << i << " of " << n;
    }
    // One character that is no digit at each place of the second block: the first block only.
    for (const char16_t other : kNoDigits) {
        for (std::size_t at = 0; at < 64; ++at) {
            std::u16string text = randomDigits(rng, 192);
            text[64 + at] = other;
            std::vector<std::uint8_t> out(120, 0xA5);
            const std::size_t done =
                base32kernels::decodeBlocks(text.data(), text.size(), out.data());
            ASSERT_EQ(done, 64u) << static_cast<int>(other) << " at " << at;
            for (std::size_t i = 40; i < out.size(); ++i)
                ASSERT_EQ(out[i], 0xA5) << static_cast<int>(other) << " at " << at;
        }
    }
}

// The whole codec, vector blocks and scalar loop together, on digit runs broken by other
// characters at every distance, against the character rules (the reference of
// Base32BlocksReadAsTheCharacterRules in CodecsTest, restated here one digit at a time).
ByteArray referenceDecode(const std::u16string& text) {
    ByteArray out(text.size() * 5 / 8);
    std::size_t index = 0;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const char16_t c : text) {
        if (index == out.size()) break;
        const char16_t upper = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
        const char* at = upper < 128 && upper != 0
                             ? std::char_traits<char>::find(kAlphabet, 32, static_cast<char>(upper))
                             : nullptr;
        if (at == nullptr) continue;
        buffer = (buffer << 5) | static_cast<std::uint32_t>(at - kAlphabet);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            out[index++] = static_cast<std::int8_t>(buffer >> bits);
        }
    }
    return out;
}

TEST(Codecs, Base32DecodingWithVectorBlocksIsTheCharacterRule) {
    std::mt19937 rng(314);
    for (int trial = 0; trial < 400; ++trial) {
        const std::size_t length = 64 + rng() % 900;
        std::u16string text = randomDigits(rng, length);
        // None, one, or a few other characters, anywhere (runs of more than 64 digits between
        // them, and shorter ones).
        const unsigned others = trial % 4 == 0 ? 0 : 1 + rng() % (trial % 3 == 0 ? 2 : 30);
        for (unsigned k = 0; k < others; ++k)
            text[rng() % length] = kNoDigits[rng() % kNoDigits.size()];
        ASSERT_EQ(Base32EAM::decode(text), referenceDecode(text)) << trial;
    }
    for (const std::size_t n : kLengths) {
        const auto data = randomBytes(rng, n);
        const std::u16string text = referenceEncode(data);
        ASSERT_EQ(Base32EAM::decode(text), signedBytes(data)) << n;
    }
}

// Decoding into borrowed memory gives what decoding into fresh memory gives, whatever the
// borrowed buffer held and however large it was.
TEST(Codecs, Base32DecodingIntoScratchMemory) {
    std::mt19937 rng(315);
    for (const std::size_t n : {0, 7, 64, 333, 4096}) {
        std::u16string text = randomDigits(rng, n);
        if (n > 100) text[n / 2] = u'=';
        const ByteArray expected = Base32EAM::decode(text);
        for (const std::size_t capacity : {std::size_t{0}, n * 5 / 8 - (n > 8 ? 3 : 0), n * 5 / 8,
                                           n * 5 / 8 + 100}) {
            ByteArray scratch(capacity, static_cast<std::int8_t>(0x5A));
            scratch.resize(capacity / 2);
            const std::int8_t* memory = scratch.data();
            const bool fits = scratch.capacity() >= n * 5 / 8;
            const ByteArray got = Base32EAM::decode(text, std::move(scratch));
            EXPECT_EQ(got, expected) << n << " into " << capacity;
            if (fits && capacity != 0) {
                EXPECT_EQ(got.data(), memory) << n << " into " << capacity;
            }
        }
    }
}

}  // namespace
}  // namespace encengine
