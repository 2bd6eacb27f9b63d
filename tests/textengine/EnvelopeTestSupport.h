// Texts, printable forms and hand-made envelopes for the envelope tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Strings.h"
#include "encengine/textengine/Base32EAM.h"
#include "encengine/textengine/Encryptor.h"
#include "encengine/textengine/ZinBase10.h"
#include "encengine/textengine/ZinBase64.h"

namespace encengine::envelope_test {

inline constexpr std::size_t kSampleLengths[] = {0, 1, 100, 100000};

// n UTF-16 units of text with Latin, accented and symbol characters, line breaks, and characters
// outside the Basic Multilingual Plane; it starts and ends with a printable character, so
// trimming leaves it as it is.
inline std::u16string sampleText(std::size_t n) {
    static const std::u16string pattern =
        u"Lorem ipsum \u00e9t\u00e9 \u20ac42 \U0001F600\U0001D11E\nna\u00efve ~";
    std::u16string out;
    out.reserve(n);
    while (out.size() < n)
        out += pattern;
    out.resize(n);
    if (!out.empty() && out.back() >= 0xD800 && out.back() <= 0xDBFF) out.back() = u'x';
    if (!out.empty() && out.back() <= u' ') out.back() = u'y';
    return out;
}

// The printable form of an envelope made by the codecs alone.
inline std::u16string printable(const ByteArray& envelope, int encoding) {
    if (encoding == 1) return Base32EAM::encode(envelope);
    if (encoding == 2) return ZinBase10::encode(envelope);
    return Strings::fromByteArray(ZinBase64::encode(envelope)) + u"!";
}

inline void expectForm(const std::u16string& printed, int encoding, int spacing) {
    std::u16string joined;
    for (std::size_t i = 0; i < printed.size(); ++i) {
        const bool blankPlace =
            spacing > 0 && i % (spacing + 1) == static_cast<std::size_t>(spacing);
        EXPECT_EQ(printed[i] == u' ', blankPlace) << i;
        if (printed[i] != u' ') joined.push_back(printed[i]);
    }
    const std::u16string digits = u"0123456789";
    const std::u16string base32 = Base32EAM::alphabet();
    if (encoding == 1) {
        EXPECT_EQ(joined.find_first_not_of(base32), std::u16string::npos);
    } else if (encoding == 2) {
        EXPECT_EQ(joined.find_first_not_of(digits), std::u16string::npos);
    } else {
        ASSERT_FALSE(joined.empty());
        EXPECT_EQ(joined.back(), u'!');
    }
}

// Whether the call raised an engine failure instead of returning a text.
inline bool failsWithoutText(const std::function<std::u16string()>& call) {
    try {
        call();
    } catch (const Exception&) {
        return true;
    }
    return false;
}

// A version-3 envelope around any payload, sealed under the session's keys with AES (code 0).
inline ByteArray sealedEnvelope(Encryptor& e, const ByteArray& payload, std::int8_t header) {
    e.changeCurrentAlgorithm(0);
    const ByteArray salt = Encryptor::getRandomBA(16);
    const auto keys = e.deriveParamsArgon2id(salt, std::nullopt, 32, 16, std::nullopt, 2, 3);
    ByteArray associated = salt;
    associated.push_back(header);
    ByteArray envelope = salt;
    const ByteArray body = e.encryptEAX(payload, keys.key, keys.nonce, associated);
    envelope.insert(envelope.end(), body.begin(), body.end());
    envelope.push_back(header);
    return envelope;
}

}  // namespace encengine::envelope_test
