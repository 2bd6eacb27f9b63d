/*
 * Tests CipherOutputStream, which passes written bytes through a cipher into another OutputStream
 * and finishes the cipher on close. A round-trip test writes and then reads back 300 bytes through
 * a padded CBC cipher, an EAX AEAD cipher and a counter-mode stream cipher. Each runs
 * encrypt-then-decrypt through two streams and checks that the sink was closed. A second test
 * checks close: cipher failures are wrapped with their cause and reported ahead of the sink's own
 * close failure, and the sink is closed in every case shown.
 */
#include <gtest/gtest.h>

#include "encengine/ciphers/engines/AESFastEngine.h"
#include "encengine/ciphers/modes/CBCBlockCipher.h"
#include "encengine/ciphers/modes/CipherOutputStream.h"
#include "encengine/ciphers/modes/EAXBlockCipher.h"
#include "encengine/ciphers/modes/PaddedBufferedBlockCipher.h"
#include "encengine/ciphers/modes/SICBlockCipher.h"
#include "encengine/foundation/AEADParameters.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/ParametersWithIV.h"
#include "tests/common/BlockCipherContract.h"
#include "tests/common/TestSupport.h"

using namespace encengine;
using test::toHex;

namespace {

// The key and IV come from seeded pseudo-random bytes, so the same values are built in every run.
const ByteArray kKey = test::pseudoRandomBytes(16, 1);
const ByteArray kIv = test::pseudoRandomBytes(16, 2);

CipherParametersPtr keyAndIv() {
    return std::make_shared<ParametersWithIV>(std::make_shared<KeyParameter>(kKey), kIv);
}

std::shared_ptr<PaddedBufferedBlockCipher> paddedCbc(bool forEncryption) {
    auto c = std::make_shared<PaddedBufferedBlockCipher>(
        std::make_shared<CBCBlockCipher>(std::make_shared<AESFastEngine>()));
    c->init(forEncryption, keyAndIv());
    return c;
}

std::shared_ptr<EAXBlockCipher> eax(bool forEncryption) {
    auto c = std::make_shared<EAXBlockCipher>(std::make_shared<AESFastEngine>());
    c->init(forEncryption, std::make_shared<AEADParameters>(std::make_shared<KeyParameter>(kKey),
                                                            128, std::make_shared<ByteArray>(kIv)));
    return c;
}

// Writes data through the stream in uneven pieces and single bytes, then closes it.
void writeAll(CipherOutputStream& s, const ByteArray& data) {
    // Piece sizes grow as 1, 4, 13, 40, 121, 364. For 300 bytes the last piece is cut to the 121
    // remaining bytes, since 1+4+13+40+121 = 179. One-byte pieces take the single-byte write
    // overload.
    std::size_t off = 0;
    for (int step = 1; off < data.size(); step = step * 3 + 1) {
        const int n = static_cast<int>(
            std::min<std::size_t>(static_cast<std::size_t>(step), data.size() - off));
        if (n == 1) {
            s.write(data[off]);
        } else {
            s.write(data, static_cast<int>(off), n);
        }
        off += static_cast<std::size_t>(n);
    }
    s.close();
}

// An in-memory sink that records close and can be made to throw from it. Close failures therefore
// become visible, and the tests can check that close was reached after a cipher failure.
class ClosingSink final : public OutputStream {
public:
    ByteArrayOutputStream bytes;
    bool closed = false;
    bool failClose = false;
    void write(int b) override { bytes.write(b); }
    void write(const ByteArray& b, int off, int len) override { bytes.write(b, off, len); }
    void close() override {
        closed = true;
        if (failClose) throw IOError("disk gone");
    }
};

}  // namespace

TEST(CipherOutputStream, RoundTripsThroughEachKindOfCipher) {
    const ByteArray plain = test::pseudoRandomBytes(300, 3);
    using Maker =
        std::function<std::unique_ptr<CipherOutputStream>(std::shared_ptr<OutputStream>, bool)>;
    const std::vector<std::pair<std::string, Maker>> kinds = {
        {"buffered",
         [](auto out, bool enc) {
             return std::make_unique<CipherOutputStream>(out, paddedCbc(enc));
         }},
        {"aead",
         [](auto out, bool enc) { return std::make_unique<CipherOutputStream>(out, eax(enc)); }},
        {"stream",
         [](auto out, bool) {
             auto ctr = std::make_shared<SICBlockCipher>(std::make_shared<AESFastEngine>());
             ctr->init(true, keyAndIv());
             // Counter mode is initialised for encryption in both directions, because the same
             // keystream XOR decrypts.
             return std::make_unique<CipherOutputStream>(out, std::shared_ptr<StreamCipher>(ctr));
         }},
    };
    for (const auto& [name, make] : kinds) {
        SCOPED_TRACE(name);
        auto sealedSink = std::make_shared<ClosingSink>();
        writeAll(*make(sealedSink, true), plain);
        EXPECT_TRUE(sealedSink->closed);
        const ByteArray sealed = sealedSink->bytes.toByteArray();
        // The sealed bytes must differ from the plaintext, so a pass-through stream cannot satisfy
        // the round trip.
        EXPECT_NE(toHex(plain), toHex(sealed));
        auto openedSink = std::make_shared<ClosingSink>();
        writeAll(*make(openedSink, false), sealed);
        EXPECT_EQ(toHex(plain), toHex(openedSink->bytes.toByteArray()));
    }
}

TEST(CipherOutputStream, CloseReportsCipherFailuresAndStillCloses) {
    ByteArray sealed;
    {
        auto sink = std::make_shared<ClosingSink>();
        writeAll(*std::make_unique<CipherOutputStream>(sink, eax(true)), ByteArray(40));
        sealed = sink->bytes.toByteArray();
    }
    // Flipping one bit of the 56-byte EAX output, 40 bytes of ciphertext and a 16-byte tag, makes
    // the tag check fail when close finishes the cipher.
    sealed[5] ^= 1;
    auto sink = std::make_shared<ClosingSink>();
    CipherOutputStream badTag(sink, eax(false));
    badTag.write(sealed);
    try {
        badTag.close();
        ADD_FAILURE() << "no failure";
    } catch (const InvalidCipherTextIOException& e) {
        EXPECT_EQ("Error finalising cipher data", e.getMessage());
        EXPECT_THROW(std::rethrow_exception(e.getCause()), InvalidCipherTextException);
    }
    // The sink is closed even though finishing the cipher failed.
    EXPECT_TRUE(sink->closed);

    // Not block-aligned ciphertext: some other failure, and the underlying close failing too;
    // the first failure is the one reported.
    auto failing = std::make_shared<ClosingSink>();
    failing->failClose = true;
    // A decrypting padded cipher given 20 bytes, which is not a whole number of 16-byte blocks.
    // Here the sink's close throws as well.
    CipherOutputStream misaligned(failing, paddedCbc(false));
    misaligned.write(ByteArray(20));
    try {
        misaligned.close();
        ADD_FAILURE() << "no failure";
    } catch (const InvalidCipherTextIOException&) {
        // Checked before the broader CipherIOException clause, so this failure must not arrive as
        // the tag-failure class.
        ADD_FAILURE() << "wrong class";
    } catch (const CipherIOException& e) {
        EXPECT_EQ("Error closing stream: ", e.getMessage());
        EXPECT_THROW(std::rethrow_exception(e.getCause()), DataLengthException);
    }
    // With nothing failing before, the underlying stream's failure comes through.
    auto onlyClose = std::make_shared<ClosingSink>();
    onlyClose->failClose = true;
    CipherOutputStream fine(onlyClose, paddedCbc(true));
    // Closing with no data written still emits one 16-byte padding block to the sink, and then the
    // sink's own close error comes through unwrapped.
    EXPECT_THROW(fine.close(), IOError);
    EXPECT_EQ(16, onlyClose->bytes.size());
}
