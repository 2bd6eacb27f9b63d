/*
 * Converts byte arrays to and from decimal text with GMP. encode sets a 1 bit just above the data,
 * which acts as the marker byte and keeps leading zero bytes, then writes the number's digits as
 * UTF-16. decode parses signed digits, builds minimal two's-complement bytes and drops the first
 * one; for a text made by encode, that byte is the marker. BigInteger frees each GMP integer
 * however the call leaves.
 */
#include "encengine/textengine/ZinBase10.h"

#include <gmp.h>

#include <cstring>

#include "encengine/foundation/LargeBuffer.h"
#include "encengine/textengine/NumberFormatError.h"

namespace encengine {

namespace {

// Owns one GMP integer for the length of a call.
class BigInteger final {
public:
    BigInteger() { mpz_init(value); }
    ~BigInteger() { mpz_clear(value); }
    BigInteger(const BigInteger&) = delete;
    BigInteger& operator=(const BigInteger&) = delete;
    mpz_t value;
};

}  // namespace

const ByteArray& ZinBase10::marker() {
    static const ByteArray instance{0x01};
    return instance;
}

std::u16string ZinBase10::encode(const ByteArray& data) {
    // marker || data = 2^(8n) + data, always positive.
    BigInteger n;
    if (!data.empty()) mpz_import(n.value, data.size(), 1, 1, 1, 0, data.data());
    // Example: {0x00, 0x05} becomes 0x10005, so the text is "65541".
    mpz_setbit(n.value, 8 * data.size());
    // mpz_sizeinbase may count one digit too many, and two more make room for a sign and the
    // terminator; the resize below trims to the real length.
    std::string digits(mpz_sizeinbase(n.value, 10) + 2, '\0');
    mpz_get_str(digits.data(), 10, n.value);
    digits.resize(std::strlen(digits.c_str()));
    std::u16string text;
    reserveFresh(text, digits.size());
    text.append(digits.begin(), digits.end());
    return text;
}

ByteArray ZinBase10::decode(std::u16string_view text) {
    std::size_t start = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == u'-' || text[0] == u'+')) {
        negative = text[0] == u'-';
        start = 1;
    }
    // This catches both "" and a lone sign.
    if (start == text.size()) throw NumberFormatError("Zero length BigInteger");
    std::string digits(text.size() - start, '\0');
    for (std::size_t i = start; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < u'0' || c > u'9') {
            // The index counts from the start of the whole text, sign included.
            throw NumberFormatError(c == u'-' || c == u'+'
                                        ? "Illegal embedded sign character"
                                        : "Illegal digit at index " + std::to_string(i));
        }
        digits[i - start] = static_cast<char>(c);
    }
    BigInteger n;
    mpz_set_str(n.value, digits.c_str(), 10);
    // Minimal two's complement: -(w + 1) is the bitwise complement of w >= 0, and both take
    // bitLength(w) / 8 + 1 bytes.
    const bool complement = negative && mpz_sgn(n.value) != 0;
    // Example: for "-256", w is 255, which becomes 0x00FF and then 0xFF00 after the complement;
    // 0x00 is returned.
    if (complement) mpz_sub_ui(n.value, n.value, 1);
    const std::size_t bits = mpz_sgn(n.value) == 0 ? 0 : mpz_sizeinbase(n.value, 2);
    // Example: 65541 has 17 bits, which gives 3 bytes, 01 00 05, and 00 05 is returned.
    const std::size_t length = bits / 8 + 1;
    ByteArray bytes(length);
    if (bits != 0) {
        std::size_t count = 0;
        // The magnitude is written right-aligned, so the bytes in front of it stay zero.
        mpz_export(bytes.data() + (length - (bits + 7) / 8), &count, 1, 1, 1, 0, n.value);
    }
    if (complement) {
        for (auto& b : bytes)
            b = static_cast<std::int8_t>(~b);
    }
    return ByteArray(bytes.begin() + 1, bytes.end());
}

}  // namespace encengine
