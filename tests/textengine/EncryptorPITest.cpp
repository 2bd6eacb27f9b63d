/*
 * Tests EncryptorPI, which runs the catalogue's ciphers in EAX and counter mode. It covers fixed
 * vectors, round trips with tag checks for every catalogue row, the in-place forms against the
 * copying ones, and the layout of the code-9 cascade. Rows from AlgorithmCatalogue supply the key
 * size, the nonce length and the inner code; the ByteArray forms take a row pointer, while
 * encryptEAXPI and encryptCTRPI take the code directly. Seeded generators feed randomBytes, so
 * inputs differ from call to call but repeat from run to run, and every tag failure is expected as
 * InvalidCipherTextException with the message mac check in EAX failed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "encengine/foundation/Exceptions.h"
#include "encengine/textengine/AlgorithmCatalogue.h"
#include "encengine/textengine/CipherProvider.h"
#include "encengine/textengine/EncryptorPI.h"
#include "tests/common/Expect.h"
#include "tests/common/TestSupport.h"

namespace encengine {
namespace {

using test::hex;

// Draws from the caller's generator, so consecutive calls give different bytes.
ByteArray randomBytes(std::mt19937& rng, std::size_t n) {
    ByteArray b(n);
    for (auto& x : b)
        x = static_cast<std::int8_t>(rng());
    return b;
}

// Gives the number of tag bytes that EAX output adds for each inner code, indexed by the code
// itself, so the code must lie in 0 to 9.
int tagBytes(int code) {
    static const int tags[] = {16, 16, 16, 8, 16, 8, 8, 32, 32, 32};
    return tags[code];
}

// Published or independently made EAX results for single engines.
TEST(EncryptorPI, EaxVectors) {
    const EncryptorPI pi;
    for (const auto& r : test::readVectorFile("textengine/eax_catalogue.vec")) {
        SCOPED_TRACE("line " + std::to_string(r.line));
        const auto row = AlgorithmCatalogue::getAlgorithmBean(static_cast<int>(r.number("code")));
        const ByteArray ad = r.has("ad") ? r.bytes("ad") : ByteArray{};
        // Vector lines without an ad field run with a null pointer, not with an empty array.
        const ByteArray* adp = r.has("ad") ? &ad : nullptr;
        EXPECT_EQ(pi.encryptByteArrayEAX(r.bytes("nonce"), r.bytes("key"), r.bytes("data"), adp,
                                         row.get()),
                  r.bytes("output"));
        EXPECT_EQ(pi.decryptByteArrayEAX(r.bytes("nonce"), r.bytes("key"), r.bytes("output"), adp,
                                         row.get()),
                  r.bytes("data"));
    }
}

// NIST SP 800-38A, F.5.5 and F.5.6: the AES counter layer of the cascade.
TEST(EncryptorPI, CounterLayerMatchesSp80038a) {
    const EncryptorPI pi;
    const auto r = test::readVectorFile("textengine/sp800-38a-ctr.vec").at(0);
    ByteArray data = r.bytes("plaintext");
    // The returned reference is the buffer itself, because counter mode rewrites data in place;
    // the final 0 is the code of the AES layer.
    ByteArray& same = pi.encryptByteArrayCTR(r.bytes("iv"), r.bytes("key"), data, 0);
    EXPECT_EQ(&same, &data);  // in place
    EXPECT_EQ(data, r.bytes("ciphertext"));
    // Decryption applies the same keystream XOR, so it restores the plain text in the same buffer.
    pi.decryptByteArrayCTR(r.bytes("iv"), r.bytes("key"), data, 0);
    EXPECT_EQ(data, r.bytes("plaintext"));
    const ByteArray plain = r.bytes("plaintext"), cipher = r.bytes("ciphertext");
    // 21 bytes end partway through the second 16-byte block; a counter stream needs no padding, so
    // the result is the ciphertext's first 21 bytes.
    ByteArray part(plain.begin(), plain.begin() + 21);
    pi.encryptCTRPI(r.bytes("iv"), r.bytes("key"), part, 0);
    EXPECT_EQ(part, ByteArray(cipher.begin(), cipher.begin() + 21));
}

// Every catalogue code, with the key and nonce lengths its row gives: the output is one tag
// longer, comes back, and any change fails the tag.
TEST(EncryptorPI, EveryCodeRoundTripsAndAuthenticates) {
    const EncryptorPI pi;
    std::mt19937 rng(8);
    for (const auto& row : AlgorithmCatalogue::algorithmsCodeBook()) {
        const int code = row->getInnerCode();
        SCOPED_TRACE(code);
        // Key size is given in bits, so a 256-bit row gets 32 random bytes; the nonce is one
        // cipher block long.
        const ByteArray key = randomBytes(rng, static_cast<std::size_t>(row->getKeySize() / 8));
        const ByteArray nonce =
            randomBytes(rng, static_cast<std::size_t>(row->getBlockSizeInBytes()));
        const ByteArray ad = test::bytesOf("header");
        // The lengths cover empty input, one short of, exactly at and one past a 16-byte block,
        // and longer bodies.
        for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 129u, 1000u}) {
            const ByteArray data = randomBytes(rng, n);
            const ByteArray sealed = pi.encryptByteArrayEAX(nonce, key, data, &ad, row.get());
            // The output is the ciphertext, as long as the input, followed by the tag.
            ASSERT_EQ(sealed.size(), n + static_cast<std::size_t>(tagBytes(code)));
            EXPECT_EQ(pi.decryptByteArrayEAX(nonce, key, sealed, &ad, row.get()), data);
            // This is checked only for non-empty input, since an empty ciphertext trivially equals
            // empty data.
            if (n != 0) {
                EXPECT_NE(ByteArray(sealed.begin(), sealed.begin() + static_cast<long>(n)), data);
            }

            // Five forgeries follow: a bit of the tag, the top bit of the first ciphertext byte, a
            // bit of the associated data, no associated data at all, and the key's last byte, and
            // each must fail the tag.
            ByteArray changedTag = sealed, changedText = sealed;
            changedTag.back() ^= 1;
            changedText.front() ^= 0x80;
            ByteArray changedAd = ad;
            changedAd[2] ^= 1;
            ByteArray wrongKey = key;
            wrongKey.back() ^= 1;
            const std::string mac = "mac check in EAX failed";
            EXPECT_TRUE(test::raises<InvalidCipherTextException>(
                [&] { pi.decryptByteArrayEAX(nonce, key, changedTag, &ad, row.get()); }, mac));
            EXPECT_TRUE(test::raises<InvalidCipherTextException>(
                [&] { pi.decryptByteArrayEAX(nonce, key, changedText, &ad, row.get()); }, mac));
            EXPECT_TRUE(test::raises<InvalidCipherTextException>(
                [&] { pi.decryptByteArrayEAX(nonce, key, sealed, &changedAd, row.get()); }, mac));
            EXPECT_TRUE(test::raises<InvalidCipherTextException>(
                [&] { pi.decryptByteArrayEAX(nonce, key, sealed, nullptr, row.get()); }, mac));
            EXPECT_TRUE(test::raises<InvalidCipherTextException>(
                [&] { pi.decryptByteArrayEAX(nonce, wrongKey, sealed, &ad, row.get()); }, mac));
        }
        // An input one byte shorter than a tag cannot hold one, and it gets its own message
        // instead of a tag failure.
        const ByteArray shortInput(static_cast<std::size_t>(tagBytes(code) - 1));
        EXPECT_TRUE(test::raises<InvalidCipherTextException>(
            [&] { pi.decryptByteArrayEAX(nonce, key, shortInput, &ad, row.get()); },
            "data too short"));
        // No associated data is the same as an empty one.
        const ByteArray empty;
        EXPECT_EQ(pi.encryptByteArrayEAX(nonce, key, ByteArray{1, 2, 3}, nullptr, row.get()),
                  pi.encryptByteArrayEAX(nonce, key, ByteArray{1, 2, 3}, &empty, row.get()));
    }
    // A null row is rejected with NullReferenceError even when every other input is empty.
    EXPECT_THROW(pi.encryptByteArrayEAX({}, {}, {}, nullptr, nullptr), NullReferenceError);
    EXPECT_THROW(pi.decryptByteArrayEAX({}, {}, {}, nullptr, nullptr), NullReferenceError);
}

// In the caller's buffer: the same bytes as the copying forms for every row, behind a prefix
// that stays as it is; the plain bytes land at the start of the buffer (trailing the
// ciphertext) and a failed check leaves none of them behind.
TEST(EncryptorPI, InPlaceFormsGiveTheSameBytes) {
    const EncryptorPI pi;
    std::mt19937 rng(10);
    for (const auto& row : AlgorithmCatalogue::algorithmsCodeBook()) {
        const int code = row->getInnerCode();
        SCOPED_TRACE(code);
        const ByteArray key = randomBytes(rng, static_cast<std::size_t>(row->getKeySize() / 8));
        const ByteArray nonce =
            randomBytes(rng, static_cast<std::size_t>(row->getBlockSizeInBytes()));
        const ByteArray ad = test::bytesOf("salt and header");
        // The sizes straddle the 32-byte boundary and go up to 70000 bytes.
        for (std::size_t n : {0u, 1u, 31u, 32u, 33u, 1000u, 70000u}) {
            const ByteArray data = randomBytes(rng, n);
            const ByteArray sealed = pi.encryptByteArrayEAX(nonce, key, data, &ad, row.get());
            // The prefix is 1 to 40 bytes long and varies with n, so the body starts at a
            // different offset in each case.
            const ByteArray prefix = randomBytes(rng, 1 + n % 40);
            ByteArray buffer = prefix;
            buffer.insert(buffer.end(), data.begin(), data.end());
            // Encrypts the bytes after the prefix and appends the tag, so the buffer must equal
            // the prefix followed by the copying form's output.
            pi.encryptByteArrayEAXInPlace(nonce, key, buffer, prefix.size(), &ad, row.get());
            ASSERT_EQ(ByteArray(buffer.begin(), buffer.begin() + static_cast<long>(prefix.size())),
                      prefix);
            ASSERT_EQ(ByteArray(buffer.begin() + static_cast<long>(prefix.size()), buffer.end()),
                      sealed);

            buffer.push_back(0x30);  // a header byte after the body stays out of it
            // The body length covers ciphertext and tag, and the byte pushed after it must not be
            // read.
            const int body = static_cast<int>(sealed.size());
            // Returns the plain length and writes the plain text from the buffer's start, over the
            // prefix.
            const int plain = pi.decryptByteArrayEAXInPlace(nonce, key, buffer,
                                                            static_cast<int>(prefix.size()), body,
                                                            0, &ad, row.get());
            ASSERT_EQ(plain, static_cast<int>(n));
            ASSERT_EQ(ByteArray(buffer.begin(), buffer.begin() + plain), data);

            // Rebuilds the sealed layout behind the prefix and flips its last tag byte.
            ByteArray forged = prefix;
            forged.insert(forged.end(), sealed.begin(), sealed.end());
            forged.back() ^= 1;
            EXPECT_TRUE(test::raises<InvalidCipherTextException>(
                [&] {
                    pi.decryptByteArrayEAXInPlace(nonce, key, forged,
                                                  static_cast<int>(prefix.size()), body, 0, &ad,
                                                  row.get());
                },
                "mac check in EAX failed"));
            // Only bodies of 64 bytes or more are checked, by searching for the first 32 plain
            // bytes anywhere in the buffer.
            if (n >= 64) {
                // Nothing of the plain text is left where it would have gone.
                const auto at = std::search(forged.begin(), forged.end(), data.begin(),
                                            data.begin() + 32);
                EXPECT_EQ(at, forged.end());
            }
        }
        // A 40-byte buffer: with offset 4 and length 30, a sixth argument of 5 stays inside the
        // buffer yet is refused as an invalid argument, while length 40 from offset 4 runs past
        // the end and is an index error.
        ByteArray buffer(40);
        EXPECT_THROW(pi.decryptByteArrayEAXInPlace(nonce, key, buffer, 4, 30, 5, &ad, row.get()),
                     InvalidArgumentError);
        EXPECT_THROW(pi.decryptByteArrayEAXInPlace(nonce, key, buffer, 4, 40, 0, &ad, row.get()),
                     IndexError);
    }
}

// Codes 3 and 6 are the same Blowfish engine; the key length tells them apart.
TEST(EncryptorPI, BlowfishCodesShareTheEngine) {
    const EncryptorPI pi;
    std::mt19937 rng(36);
    // Uses 56 random key bytes, a nonce of eight equal bytes, and the same text under both codes.
    const ByteArray key = randomBytes(rng, 56), nonce(8, 1), data = test::bytesOf("same engine");
    EXPECT_EQ(pi.encryptEAXPI(nonce, key, data, nullptr, 3),
              pi.encryptEAXPI(nonce, key, data, nullptr, 6));
    // Keeping only the first 32 key bytes changes the output under code 3.
    const ByteArray shortKey(key.begin(), key.begin() + 32);
    EXPECT_NE(pi.encryptEAXPI(nonce, shortKey, data, nullptr, 3),
              pi.encryptEAXPI(nonce, key, data, nullptr, 3));
}

// The cascade is Threefish-1024, Serpent and AES in counter mode under consecutive key and
// nonce pieces from the start, then SHACAL-2 in EAX mode with the associated data.
TEST(EncryptorPI, CascadeLayout) {
    const EncryptorPI pi;
    std::mt19937 rng(9);
    const auto row = AlgorithmCatalogue::getAlgorithmBean(9);
    // 256 key bytes and 192 nonce bytes are exactly the four pieces added together.
    const ByteArray key = randomBytes(rng, 256), nonce = randomBytes(rng, 192);
    const ByteArray ad = test::bytesOf("ad"), data = randomBytes(rng, 777);
    // Copies len bytes starting at off.
    auto piece = [](const ByteArray& a, int off, int len) {
        return ByteArray(a.begin() + off, a.begin() + off + len);
    };
    ByteArray expected = data;
    // Threefish layer: the first 128 nonce bytes and the first 128 key bytes, code 7.
    CipherProvider::getCTRCipher(true, piece(nonce, 0, 128), piece(key, 0, 128), 7)
        ->processBytes(expected, 0, 777, expected, 0);
    // Serpent layer: nonce bytes 128 to 143 and key bytes 128 to 159, code 2.
    CipherProvider::getCTRCipher(true, piece(nonce, 128, 16), piece(key, 128, 32), 2)
        ->processBytes(expected, 0, 777, expected, 0);
    // AES layer: nonce bytes 144 to 159 and key bytes 160 to 191, code 0.
    CipherProvider::getCTRCipher(true, piece(nonce, 144, 16), piece(key, 160, 32), 0)
        ->processBytes(expected, 0, 777, expected, 0);
    // SHACAL-2 in EAX with code 8, over the counter output: the last 32 nonce bytes, the last 64
    // key bytes, and the associated data.
    expected = pi.encryptEAXPI(piece(nonce, 160, 32), piece(key, 192, 64), expected, &ad, 8);
    EXPECT_EQ(pi.encryptByteArrayEAX(nonce, key, data, &ad, row.get()), expected);
    // The cascade adds nothing to the 777 bytes but SHACAL-2's 32-byte tag.
    EXPECT_EQ(expected.size(), 777u + 32u);

    // Empty data: just SHACAL-2's tag.
    EXPECT_EQ(pi.encryptByteArrayEAX(nonce, key, {}, &ad, row.get()).size(), 32u);
    EXPECT_EQ(
        pi.decryptByteArrayEAX(nonce, key, pi.encryptByteArrayEAX(nonce, key, {}, &ad, row.get()),
                               &ad, row.get()),
        ByteArray{});
}

// Decryption takes the key pieces from the end and runs the EAX member first: with a key that
// only holds the SHACAL-2 piece, a forged input fails on its tag, and only an authentic one
// reaches the counter layers, which then lack their key pieces.
TEST(EncryptorPI, CascadeChecksTheTagBeforeAnyCounterLayer) {
    const EncryptorPI pi;
    const auto row = AlgorithmCatalogue::getAlgorithmBean(9);
    // The 64 key bytes match exactly the SHACAL-2 piece, and nonce bytes 160 to 191 are its nonce.
    const ByteArray shacalKey(64, 5), nonce(192, 3);
    const ByteArray shacalNonce(nonce.begin() + 160, nonce.end());
    const ByteArray authentic =
        pi.encryptEAXPI(shacalNonce, shacalKey, test::bytesOf("x"), nullptr, 8);
    ByteArray forged = authentic;
    // Changing the first ciphertext byte breaks the tag, which is checked before anything else.
    forged[0] ^= 1;
    EXPECT_TRUE(test::raises<InvalidCipherTextException>(
        [&] { pi.decryptByteArrayEAX(nonce, shacalKey, forged, nullptr, row.get()); },
        "mac check in EAX failed"));
    // The authentic input passes the tag, after which the counter layers need key bytes that the
    // 64-byte key does not have.
    EXPECT_THROW(pi.decryptByteArrayEAX(nonce, shacalKey, authentic, nullptr, row.get()),
                 IndexError);
    // Too short a key or nonce for the pieces.
    EXPECT_THROW(pi.encryptByteArrayEAX(nonce, ByteArray(255), {}, nullptr, row.get()), IndexError);
    // The nonce is one byte short of 192.
    EXPECT_THROW(pi.encryptByteArrayEAX(ByteArray(191), ByteArray(256), {}, nullptr, row.get()),
                 IndexError);
}

TEST(EncryptorPI, CounterCascadeWithoutEax) {
    const EncryptorPI pi;
    std::mt19937 rng(10);
    // 64 key bytes, split 32 and 32 between the two layers.
    const ByteArray key = randomBytes(rng, 64);
    const std::vector<CounterCTR> counters{CounterCTR(randomBytes(rng, 16)),
                                           CounterCTR(randomBytes(rng, 16))};
    // Layer i uses counters[i], the next split[i] key bytes and codes[i], here code 0 and then
    // code 2.
    const IntArray split{32, 32}, codes{0, 2};
    const ByteArray data = randomBytes(rng, 50);

    ByteArray twoLayers = data;
    // Encrypts in place through both layers in order.
    pi.encryptByteArrayCTR(&counters, key, &split, twoLayers, &codes);
    ByteArray expected = data;
    // Applies the same two layers by hand, taking the key halves in order.
    pi.encryptByteArrayCTR(counters[0].getCounter(), ByteArray(key.begin(), key.begin() + 32),
                           expected, 0);
    pi.encryptByteArrayCTR(counters[1].getCounter(), ByteArray(key.begin() + 32, key.end()),
                           expected, 2);
    EXPECT_EQ(twoLayers, expected);
    // Decryption undoes both layers in the same buffer.
    pi.decryptByteArrayCTR(&counters, key, &split, twoLayers, &codes);
    EXPECT_EQ(twoLayers, data);

    // Without a split: one pass, the first counter, the whole key, the first code.
    ByteArray one = data, reference = data;
    const ByteArray aesKey(key.begin(), key.begin() + 32);
    pi.encryptByteArrayCTR(&counters, aesKey, nullptr, one, &codes);
    pi.encryptByteArrayCTR(counters[0].getCounter(), aesKey, reference, 0);
    EXPECT_EQ(one, reference);
    pi.decryptByteArrayCTR(&counters, aesKey, nullptr, one, &codes);
    EXPECT_EQ(one, data);

    const std::vector<CounterCTR> none;
    ByteArray unchanged = data;
    // With a split, an empty counter list runs no layer, so the data comes back as it was.
    EXPECT_EQ(pi.encryptByteArrayCTR(&none, key, &split, unchanged, &codes), data);
    // Without a split, the single pass asks for the first counter, which an empty list does not
    // have.
    EXPECT_THROW(pi.encryptByteArrayCTR(&none, key, nullptr, unchanged, &codes), IndexError);
    // Null counters or null codes are refused with NullReferenceError, for decryption as well.
    EXPECT_THROW(pi.encryptByteArrayCTR(nullptr, key, &split, unchanged, &codes),
                 NullReferenceError);
    EXPECT_THROW(pi.encryptByteArrayCTR(&counters, key, &split, unchanged, nullptr),
                 NullReferenceError);
    EXPECT_THROW(pi.decryptByteArrayCTR(&counters, key, nullptr, unchanged, nullptr),
                 NullReferenceError);
}

}  // namespace
}  // namespace encengine
