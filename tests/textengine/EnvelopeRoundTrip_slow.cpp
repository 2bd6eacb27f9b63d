// The long runs of the envelope: every code, compressed and not, in each codec, spaced and not,
// with texts of 0, 1, 100 and 100 000 characters; and every flipped bit of a short envelope of
// every code.
#include <gtest/gtest.h>

#include "encengine/foundation/Exceptions.h"
#include "encengine/textengine/Encryptor.h"
#include "tests/common/Expect.h"
#include "tests/textengine/EnvelopeTestSupport.h"

namespace encengine {
namespace {

using namespace envelope_test;

class EveryCode : public ::testing::TestWithParam<int> {};

TEST_P(EveryCode, RoundTripsInEveryForm) {
    Encryptor e(u"correct horse", GetParam(), 2, true);
    for (std::size_t length : kSampleLengths) {
        const std::u16string text = sampleText(length);
        for (bool compress : {false, true}) {
            for (int encoding : {0, 1, 2}) {
                for (int spacing : {0, 9}) {
                    SCOPED_TRACE(testing::Message()
                                 << "length " << length << " compress " << compress << " encoding "
                                 << encoding << " spacing " << spacing);
                    const std::u16string printed =
                        e.encryptString(text, encoding, spacing, compress);
                    expectForm(printed, encoding, spacing);
                    EXPECT_EQ(e.decryptString(printed), text);
                    EXPECT_EQ(e.getDecryptAlgorithmCode(), GetParam());
                }
            }
        }
    }
}

TEST_P(EveryCode, EveryFlippedBitFails) {
    Encryptor e(u"abc", GetParam());
    const ByteArray envelope = e.encryptStringToBytesVer3(u"hi", false);
    for (std::size_t bit = 0; bit < 8 * envelope.size(); ++bit) {
        ByteArray changed = envelope;
        changed[bit / 8] ^= static_cast<std::int8_t>(0x80 >> (bit % 8));
        EXPECT_TRUE(failsWithoutText([&] { return e.decryptStringFromBytesVerX(changed); })) << bit;
    }
}

INSTANTIATE_TEST_SUITE_P(Envelope, EveryCode, ::testing::Range(0, 10));

}  // namespace
}  // namespace encengine
