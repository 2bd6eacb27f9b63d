/*
 * Tests the Skein digest, MAC, parameter builder and engine internals. Published answers are fed
 * in varied splits, and cached initial chains are recomputed from the configuration block with
 * ThreefishEngine. Output sizes and offsets, Memoable copy and restore, HMAC over Skein, exact
 * error messages and untouched state after failures are also checked. When ENCENGINE_HAVE_BOTAN is
 * defined, results are compared with Botan, including a hand-built Skein-512 over Botan's
 * Threefish-512 for keyed and multi-parameter cases. The skein and mac helpers do one-shot runs;
 * finish also checks that doFinal reports the full output size.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>

#include "encengine/ciphers/threefish/SkeinDigest.h"
#include "encengine/ciphers/threefish/SkeinEngine.h"
#include "encengine/ciphers/threefish/SkeinMac.h"
#include "encengine/ciphers/threefish/SkeinParameters.h"
#include "encengine/ciphers/threefish/ThreefishEngine.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/HMac.h"
#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/Strings.h"
#include "tests/common/BlockCipherContract.h"
#include "tests/common/TestSupport.h"

#ifdef ENCENGINE_HAVE_BOTAN
#include <botan/block_cipher.h>
#include <botan/hash.h>
#include <botan/mac.h>
#endif

namespace encengine {
namespace {

using test::bytesOf;
using test::toHex;

ByteArray randomBytes(std::size_t n, unsigned seed) {
    return test::pseudoRandomBytes(n, seed);
}

// Byte i is the low byte of 0xFF - i, so the pattern runs 0xFF, 0xFE, ... 0x00 and repeats every
// 256 bytes: i = 255 gives 0x00 and i = 256 gives 0xFF again.
ByteArray katMessage(std::size_t length) {
    ByteArray m(length);
    for (std::size_t i = 0; i < length; ++i)
        m[i] = static_cast<std::int8_t>(0xFF - i);
    return m;
}

template <class D>
ByteArray finish(D& digest) {
    // The output buffer is sized from the digest itself, and the returned count must match it
    // exactly.
    ByteArray out(static_cast<std::size_t>(digest.getDigestSize()));
    EXPECT_EQ(digest.doFinal(out, 0), digest.getDigestSize());
    return out;
}

ByteArray skein(int state, int outputBits, const ByteArray& message,
                const SkeinParametersPtr& params = nullptr) {
    SkeinDigest digest(state, outputBits);
    // A null params pointer skips init, leaving the digest as its constructor set it.
    if (params) digest.init(params.get());
    digest.update(message, 0, static_cast<int>(message.size()));
    return finish(digest);
}

ByteArray mac(int state, int outputBits, const CipherParametersPtr& params,
              const ByteArray& message) {
    SkeinMac m(state, outputBits);
    // SkeinMac must be initialised before update; params may be a plain KeyParameter or a full
    // SkeinParameters set.
    m.init(params);
    m.update(message, 0, static_cast<int>(message.size()));
    ByteArray out(static_cast<std::size_t>(m.getMacSize()));
    EXPECT_EQ(m.doFinal(out, 0), m.getMacSize());
    return out;
}

// Published values, fed whole, in two pieces at every block boundary's neighbours, byte by
// byte, and twice through the same digest (doFinal leaves it as freshly built).
TEST(SkeinDigest, KnownAnswers) {
    for (const auto& r : test::readVectorFile("skein/skein-kat.vec")) {
        SCOPED_TRACE("line " + std::to_string(r.line));
        const int state = static_cast<int>(r.number("state")),
                  output = static_cast<int>(r.number("output"));
        const ByteArray message = katMessage(static_cast<std::size_t>(r.number("length")));
        const std::string expected = r.text("digest");
        const int n = static_cast<int>(message.size());

        // One digest serves every split and the byte-by-byte pass, so each doFinal must return it
        // to a fresh state or later results would differ.
        SkeinDigest digest(state, output);
        EXPECT_EQ(digest.getAlgorithmName(),
                  "Skein-" + std::to_string(state) + "-" + std::to_string(output));
        EXPECT_EQ(digest.getDigestSize(), output / 8);
        EXPECT_EQ(digest.getByteLength(), state / 8);
        // The splits are empty, one byte, one block minus one, exactly one block, one block plus
        // one, and the whole message. Splits past the message length are skipped: for Skein-512
        // with a 10-byte message, 63, 64 and 65 are dropped.
        for (int split : {0, 1, state / 8 - 1, state / 8, state / 8 + 1, n}) {
            if (split > n) continue;
            digest.update(message, 0, split);
            digest.update(message, split, n - split);
            EXPECT_EQ(toHex(finish(digest)), expected) << "split " << split;
        }
        // Repeats the message through the single-byte update overload.
        for (std::int8_t b : message)
            digest.update(b);
        EXPECT_EQ(toHex(finish(digest)), expected) << "byte by byte";
    }
}

// The cache holds exactly what the configuration UBI yields over a zero chain: one block of
// type 4 with First and Final set, position 32, encrypted under the zero key and fed forward.
TEST(SkeinEngine, CachedInitialStatesEqualTheConfigurationBlock) {
    const std::pair<int, int> cached[] = {{256, 128}, {256, 160}, {256, 224},
                                          {256, 256}, {512, 128}, {512, 160},
                                          {512, 224}, {512, 384}, {512, 512}};
    for (const auto& [state, output] : cached) {
        SCOPED_TRACE(std::to_string(state) + "-" + std::to_string(output));
        // The lookup takes sizes in bytes, so 512/256 becomes (64, 32).
        const LongArray* chain = SkeinEngine::cachedInitialState(state / 8, output / 8);
        ASSERT_NE(chain, nullptr);

        // Words per block: 4 for Skein-256, 8 for Skein-512.
        const auto nw = static_cast<std::size_t>(state / 64);
        const ByteArray config = SkeinEngine::Configuration(output).getBytes();
        LongArray key(nw, 0), block(nw, 0), computed(nw);
        // Only the first four words come from the 32-byte configuration; the rest of a larger
        // block stays zero.
        for (int i = 0; i < 4; ++i)
            block[static_cast<std::size_t>(i)] = ThreefishEngine::bytesToWord(config, 8 * i);
        // Tweak word 0 is the position, the 32 configuration bytes. Word 1 carries the First and
        // Final flags and the configuration type shifted into bits 56 and up.
        const LongArray tweak{32, SkeinEngine::UbiTweak::T1_FIRST |
                                      SkeinEngine::UbiTweak::T1_FINAL |
                                      (std::int64_t{SkeinEngine::PARAM_TYPE_CONFIG} << 56)};
        ThreefishEngine threefish(state);
        threefish.init(true, &key, &tweak);
        threefish.processBlock(block, computed);
        // Feed-forward: the new chain is the encrypted block XOR the plaintext block, under the
        // zero key.
        for (std::size_t i = 0; i < nw; ++i)
            computed[i] ^= block[i];
        EXPECT_EQ(*chain, computed);
    }
    // 512/256 and 1024/1024 are absent from the cached list above, so they must come back null and
    // be computed.
    EXPECT_EQ(SkeinEngine::cachedInitialState(64, 32), nullptr);
    EXPECT_EQ(SkeinEngine::cachedInitialState(128, 128), nullptr);
    EXPECT_EQ(toHex(SkeinEngine::Configuration(1024).getBytes()),
              "5348413301000000000400000000000000000000000000000000000000000000");
}

// The configuration carries the output length, so no output is a prefix of a longer one; the
// 64-bit variant identifier keeps huge output sizes off the cached initial states.
TEST(SkeinDigest, OutputSizeIsPartOfTheConfiguration) {
    const ByteArray message = bytesOf("The quick brown fox jumps over the lazy dog");
    const ByteArray full = skein(1024, 1024, message);
    const ByteArray longer = skein(1024, 200 * 8, message);
    ASSERT_EQ(longer.size(), 200u);
    // Both outputs come from the same state size and message, but the output length differs, so
    // the first 128 bytes must differ.
    EXPECT_NE(ByteArray(longer.begin(), longer.begin() + 128), full);

    // 65556 bytes would wrap a 32-bit identifier onto that of Skein-512-160.
    const ByteArray huge = skein(512, 65556 * 8, message);
    // Only the first 20 bytes are compared, the length of a 160-bit output.
    EXPECT_NE(ByteArray(huge.begin(), huge.begin() + 20), skein(512, 160, message));
}

// Output sizes that are not whole words or blocks: exactly the output bytes are written at the
// offset, and an output size of 0 writes nothing.
TEST(SkeinDigest, WritesExactlyTheOutputAtTheOffset) {
    // The sizes cover zero, a single byte, and values around the 64-byte block size.
    for (int bytes : {0, 1, 20, 63, 64, 65, 200}) {
        SCOPED_TRACE(bytes);
        SkeinDigest digest(512, bytes * 8);
        // Six extra bytes give three sentinel bytes before offset 3 and three after the output,
        // all checked to still hold 0x5A.
        ByteArray out(static_cast<std::size_t>(bytes) + 6, 0x5A);
        digest.update(bytesOf("abc"), 0, 3);
        EXPECT_EQ(digest.doFinal(out, 3), bytes);
        const ByteArray alone = skein(512, bytes * 8, bytesOf("abc"));
        EXPECT_EQ(ByteArray(out.begin() + 3, out.begin() + 3 + bytes), alone);
        for (std::size_t i : {0u, 1u, 2u})
            EXPECT_EQ(out[i], 0x5A);
        for (std::size_t i = 3 + static_cast<std::size_t>(bytes); i < out.size(); ++i)
            EXPECT_EQ(out[i], 0x5A);
    }
}

#ifdef ENCENGINE_HAVE_BOTAN

ByteArray botanSkein512(int outputBits, const std::string& personalisation,
                        const ByteArray& message) {
    // The Botan name is "Skein-512(bits)", or "Skein-512(bits,personalisation)" when a string is
    // given.
    auto hash = Botan::HashFunction::create_or_throw(
        "Skein-512(" + std::to_string(outputBits) +
        (personalisation.empty() ? "" : "," + personalisation) + ")");
    hash->update(reinterpret_cast<const uint8_t*>(message.data()), message.size());
    const auto out = hash->final();
    return ByteArray(out.begin(), out.end());
}

// Unkeyed Skein-512 against Botan: cached and computed initial states, personalisation strings,
// messages around the block boundaries.
TEST(SkeinDigest, Skein512MatchesBotan) {
    unsigned seed = 0;
    for (int outputBits : {8, 128, 160, 224, 256, 384, 448, 512}) {
        // An empty string leaves params null, exercising the default path. Output sizes of 8, 256
        // and 448 bits have no cached chain for 512-bit state, so they exercise the computed path.
        for (const std::string personalisation : {"", "20240305 me@example.com myapp"}) {
            for (std::size_t length : {0u, 1u, 63u, 64u, 65u, 128u, 129u, 1000u}) {
                SCOPED_TRACE(std::to_string(outputBits) + " bits, '" + personalisation + "', " +
                             std::to_string(length));
                const ByteArray message = randomBytes(length, ++seed);
                SkeinParametersPtr params;
                if (!personalisation.empty()) {
                    params = SkeinParameters::Builder()
                                 .setPersonalisation(bytesOf(personalisation))
                                 .build();
                }
                EXPECT_EQ(toHex(skein(512, outputBits, message, params)),
                          toHex(botanSkein512(outputBits, personalisation, message)));
            }
        }
    }
}

// An independent Skein-512 over Botan's Threefish-512, for what Botan's Skein does not offer:
// keys, other parameter blocks and outputs longer than one block. Parameters are UBI blocks in
// ascending type order: the key (0), the configuration (4), those below the message type (48),
// the message, then those above it.
class ReferenceSkein512 {
public:
    explicit ReferenceSkein512(int outputBits) : outputBits(outputBits) {
        cipher = Botan::BlockCipher::create_or_throw("Threefish-512");
        // The cast is needed because set_tweak is only on Botan's tweakable interface; ubi uses
        // both pointers on the same object.
        tweakable = dynamic_cast<Botan::Tweakable_Block_Cipher*>(cipher.get());
    }
    // params is taken by value, so adding the configuration (4) and the message (48) leaves the
    // caller's map untouched. std::map iterates in ascending type order.
    ByteArray hash(std::map<int, ByteArray> params, const ByteArray& message) {
        ByteArray config(32, 0);
        config[0] = 'S', config[1] = 'H', config[2] = 'A', config[3] = '3', config[4] = 1;
        // The output length in bits is written little-endian into bytes 8 to 15.
        for (int i = 0; i < 8; ++i) {
            config[static_cast<std::size_t>(8 + i)] =
                static_cast<std::int8_t>(static_cast<std::uint64_t>(outputBits) >> (8 * i));
        }
        params[4] = config;
        params[48] = message;
        // The chain starts as 64 zero bytes, so the first block is encrypted under a zero key.
        std::vector<uint8_t> g(64, 0);
        for (const auto& [type, value] : params)
            ubi(g, type, value);
        ByteArray out;
        // Each output block runs UBI of type 63 over an 8-byte little-endian counter from the same
        // final chain. For 1032 bits (129 bytes), counters 0, 1 and 2 give 192 bytes, which are
        // then cut to 129.
        for (std::uint64_t i = 0; out.size() < static_cast<std::size_t>(outputBits / 8); ++i) {
            std::vector<uint8_t> block = g;
            ByteArray counter(8);
            for (int j = 0; j < 8; ++j)
                counter[static_cast<std::size_t>(j)] = static_cast<std::int8_t>(i >> (8 * j));
            ubi(block, 63, counter);
            out.insert(out.end(), block.begin(), block.end());
        }
        out.resize(static_cast<std::size_t>(outputBits / 8));
        return out;
    }

private:
    void ubi(std::vector<uint8_t>& g, int type, const ByteArray& value) {
        // An empty value still processes one all-zero block with position 0, so the chain always
        // changes.
        const std::size_t blocks = value.empty() ? 1 : (value.size() + 63) / 64;
        for (std::size_t b = 0; b < blocks; ++b) {
            uint8_t block[64] = {};
            // n is the number of value bytes in this block; a short last block is zero-padded.
            const std::size_t n = std::min<std::size_t>(64, value.size() - 64 * b);
            if (n > 0) std::memcpy(block, value.data() + 64 * b, n);
            uint8_t tweak[16] = {};
            // The position counts real bytes through this block, not padding. For a 70-byte value,
            // block 0 has position 64 and block 1 has position 70.
            const std::uint64_t position = 64 * b + n;
            for (int j = 0; j < 8; ++j)
                tweak[j] = static_cast<uint8_t>(position >> (8 * j));
            // The top tweak byte holds the type in its low bits, 0x40 on the first block and 0x80
            // on the last. A one-block value gets both.
            tweak[15] =
                static_cast<uint8_t>(type | (b == 0 ? 0x40 : 0) | (b + 1 == blocks ? 0x80 : 0));
            // The chain is the key, and the new chain is ciphertext XOR plaintext, as in the
            // configuration test above.
            cipher->set_key(g.data(), 64);
            tweakable->set_tweak(tweak, 16);
            uint8_t encrypted[64];
            cipher->encrypt(block, encrypted);
            for (int j = 0; j < 64; ++j)
                g[static_cast<std::size_t>(j)] = encrypted[j] ^ block[j];
        }
    }

    int outputBits;
    std::unique_ptr<Botan::BlockCipher> cipher;
    Botan::Tweakable_Block_Cipher* tweakable = nullptr;
};

TEST(SkeinMac, Skein512MatchesReferenceOverBotanThreefish) {
    unsigned seed = 50;
    // 1032 bits is not a multiple of the 512-bit block, so the output stage runs three counters
    // and truncates.
    for (int outputBits : {128, 256, 512, 1032}) {
        // Key lengths are the 16-byte minimum, exactly one block, one over, and several blocks.
        for (std::size_t keyLength : {16u, 64u, 65u, 200u}) {
            for (std::size_t length : {0u, 64u, 300u}) {
                SCOPED_TRACE(std::to_string(outputBits) + " bits, key " +
                             std::to_string(keyLength) + ", message " + std::to_string(length));
                const ByteArray key = randomBytes(keyLength, ++seed),
                                message = randomBytes(length, ++seed);
                ReferenceSkein512 reference(outputBits);
                EXPECT_EQ(toHex(mac(512, outputBits, std::make_shared<KeyParameter>(key), message)),
                          toHex(reference.hash({{0, key}}, message)));

                // Types 8, 20 and 33 are processed before the message (48), and 50 after it.
                const std::map<int, ByteArray> table = {{0, key},
                                                        {8, bytesOf("20240305 a@b.c x")},
                                                        {20, randomBytes(24, ++seed)},
                                                        {33, randomBytes(70, ++seed)},
                                                        {50, randomBytes(5, ++seed)}};
                const auto params = SkeinParameters::Builder(table).build();
                EXPECT_EQ(toHex(mac(512, outputBits, params, message)),
                          toHex(reference.hash(table, message)));
            }
        }
    }
}

// HMAC over Skein-512 against Botan's, with keys shorter and longer than the 64-byte block.
TEST(SkeinDigest, HmacOverSkein512MatchesBotan) {
    for (std::size_t keyLength : {1u, 64u, 65u, 300u}) {
        SCOPED_TRACE(keyLength);
        const ByteArray key = randomBytes(keyLength, 70), message = randomBytes(200, 71);
        HMac hmac(std::make_shared<SkeinDigest>(512, 512));
        hmac.init(std::make_shared<KeyParameter>(key));
        ByteArray ours(64);
        // Only the second tag is compared. It can match Botan's single run only if the first
        // doFinal returned the HMAC to its keyed starting state.
        for (int round = 0; round < 2; ++round) {  // the second message starts from the saved state
            hmac.update(message, 0, 200);
            hmac.doFinal(ours, 0);
        }
        auto botan = Botan::MessageAuthenticationCode::create_or_throw("HMAC(Skein-512)");
        botan->set_key(reinterpret_cast<const uint8_t*>(key.data()), key.size());
        botan->update(reinterpret_cast<const uint8_t*>(message.data()), message.size());
        const auto expected = botan->final();
        EXPECT_EQ(toHex(ours), toHex(ByteArray(expected.begin(), expected.end())));
    }
}

#endif  // ENCENGINE_HAVE_BOTAN

// HMAC over Skein-1024, as the session keys use it: a pad length of 128 bytes and keyed states
// restored through Memoable for every message, checked against RFC 2104 written out with fresh
// digests, over several messages and after a reset mid-message.
TEST(SkeinDigest, HmacOverSkein1024RestoresItsStates) {
    const ByteArray key = randomBytes(40, 80);
    const auto reference = [&key](const ByteArray& message) {
        // The 40-byte key is shorter than the 128-byte pad, so it is zero-padded rather than
        // hashed first. The inner and outer blocks are XORed with 0x36 and 0x5C.
        ByteArray block = key;
        block.resize(128, 0);
        ByteArray inner = block, outer = block;
        for (auto& b : inner)
            b ^= 0x36;
        for (auto& b : outer)
            b ^= 0x5C;
        inner.insert(inner.end(), message.begin(), message.end());
        const ByteArray innerHash = skein(1024, 1024, inner);
        outer.insert(outer.end(), innerHash.begin(), innerHash.end());
        return skein(1024, 1024, outer);
    };
    HMac hmac(std::make_shared<SkeinDigest>(1024, 1024));
    EXPECT_EQ(hmac.getAlgorithmName(), "Skein-1024-1024/HMAC");
    // The MAC size equals the digest's 128-byte output.
    EXPECT_EQ(hmac.getMacSize(), 128);
    hmac.init(std::make_shared<KeyParameter>(key));
    ByteArray tag(128);
    for (std::size_t length : {0u, 1u, 128u, 129u, 1000u}) {
        SCOPED_TRACE(length);
        const ByteArray message = randomBytes(length, 81 + static_cast<unsigned>(length));
        // These bytes are discarded by the reset, so the tag must depend only on the message.
        hmac.update(bytesOf("dropped by reset"), 0, 16);
        hmac.reset();
        hmac.update(message, 0, static_cast<int>(length));
        EXPECT_EQ(hmac.doFinal(tag, 0), 128);
        EXPECT_EQ(toHex(tag), toHex(reference(message)));
    }
}

// A personalisation-only set gives the configuration block followed by the personalisation
// block, with no key block: the same as Skein-512 with that personalisation.
TEST(SkeinDigest, PersonalisationWithoutKey) {
    const auto params =
        SkeinParameters::Builder().setPersonalisation(bytesOf("me@example.com")).build();
    const ByteArray message = bytesOf("abc");
    const ByteArray personalised = skein(512, 256, message, params);
    // Personalisation must change the result compared with plain Skein-512-256.
    EXPECT_NE(personalised, skein(512, 256, message));

    SkeinDigest digest(512, 256);
    digest.init(params.get());
    digest.update(message, 0, 3);
    finish(digest);
    digest.init(nullptr);  // back to no parameters
    digest.update(message, 0, 3);
    EXPECT_EQ(finish(digest), skein(512, 256, message));
}

// The digest and the engine save and restore their whole state mid-message.
TEST(SkeinDigest, MemoableCopyAndRestore) {
    const ByteArray message = randomBytes(300, 9);
    SkeinDigest digest(1024, 1024);
    digest.update(message, 0, 150);
    // copy() returns a Memoable, cast back to SkeinDigest below to continue hashing.
    const auto saved = digest.copy();
    digest.update(message, 150, 150);
    const ByteArray expected = finish(digest);

    auto& copy = dynamic_cast<SkeinDigest&>(*saved);
    copy.update(message, 150, 150);
    EXPECT_EQ(finish(copy), expected);

    SkeinDigest other(1024, 1024);
    other.update(bytesOf("unrelated"), 0, 9);
    // After finish the digest is fresh again, so this refeeds the first half. reset(digest) then
    // replaces all of other's state, discarding "unrelated".
    digest.update(message, 0, 150);
    other.reset(digest);
    other.update(message, 150, 150);
    EXPECT_EQ(finish(other), expected);

    // A keyed engine restored from a copy keeps key and parameters across messages.
    SkeinMac keyed(256, 256);
    // 16 bytes is the 128-bit minimum that the failure test below enforces.
    keyed.init(std::make_shared<KeyParameter>(ByteArray(16, 7)));
    keyed.update(message, 0, 10);
    ByteArray first(32), second(32);
    keyed.doFinal(first, 0);
    keyed.update(message, 0, 10);
    keyed.doFinal(second, 0);
    // Equal tags show that doFinal returned the MAC to its keyed state, not an unkeyed one.
    EXPECT_EQ(first, second);
}

// A failed output check or init changes nothing.
TEST(SkeinDigest, FailuresLeaveTheStateAlone) {
    const ByteArray message = bytesOf("message");
    const ByteArray expected = skein(512, 512, message);
    SkeinDigest digest(512, 512);
    digest.update(message, 0, 7);
    ByteArray small(64);
    // The 64-byte output cannot fit at offset 1 (63 bytes left), so DataLengthException. A
    // negative offset gives IndexError, a 15-byte key is rejected, and reading 3 bytes from offset
    // 5 of a 7-byte message overruns. The final digest still matches, so none of these touched the
    // buffered input.
    EXPECT_THROW(digest.doFinal(small, 1), DataLengthException);
    EXPECT_THROW(digest.doFinal(small, -1), IndexError);
    EXPECT_THROW(digest.init(SkeinParameters::Builder().setKey(ByteArray(15)).build().get()),
                 InvalidArgumentError);
    EXPECT_THROW(digest.update(message, 5, 3), IndexError);
    EXPECT_EQ(finish(digest), expected);

    digest.update(message, 0, -1);  // a negative length adds nothing
    digest.update(message, 0, 7);
    EXPECT_EQ(finish(digest), expected);
}

template <class E>
void expectError(const std::function<void()>& action, const std::string& message) {
    try {
        action();
        ADD_FAILURE() << "no exception, expected: " << message;
    } catch (const E& e) {
        EXPECT_EQ(e.getMessage(), message);
    }
}

// A parameters type SkeinMac does not accept; its class name appears in the expected error text.
class OtherParameters final : public CipherParameters {
public:
    std::string getClassName() const override { return "OtherParameters"; }
};

TEST(Skein, Failures) {
    expectError<InvalidArgumentError>([] { SkeinDigest d(1024, 1020); },
                                      "Output size must be a multiple of 8 bits. :1020");
    // Both sizes here are invalid, and the output-size message wins, so the output size is checked
    // before the block size.
    expectError<InvalidArgumentError>([] { SkeinDigest d(1000, 1020); },
                                      "Output size must be a multiple of 8 bits. :1020");
    expectError<InvalidArgumentError>(
        [] { SkeinDigest d(1000, 1024); },
        "Invalid blocksize - Threefish is defined with block size of 256, 512, or 1024 bits");
    expectError<InvalidArgumentError>([] { SkeinDigest d(512, -8); },
                                      "Output size must not be negative: -8");

    SkeinDigest digest(512, 256);
    ByteArray out(40);
    // Offset 9 in a 40-byte buffer leaves 31 bytes, one short of the 32-byte output.
    expectError<DataLengthException>([&] { digest.doFinal(out, 9); },
                                     "Output buffer is too short to hold output of 32 bytes");
    SkeinDigest otherSize(512, 512);
    expectError<InvalidArgumentError>([&] { digest.reset(otherSize); },
                                      "Incompatible parameters in provided SkeinEngine.");
    SkeinEngine engine(512, 256);
    // SkeinDigest and SkeinEngine are distinct types, so resetting one from the other throws
    // ClassCastError in both directions.
    EXPECT_THROW(digest.reset(engine), ClassCastError);
    EXPECT_THROW(engine.reset(digest), ClassCastError);

    SkeinMac mac(512, 256);
    EXPECT_EQ(mac.getAlgorithmName(), "Skein-MAC-512-256");
    EXPECT_EQ(mac.getMacSize(), 32);
    // Both update and doFinal refuse to run before init.
    expectError<InvalidArgumentError>([&] { mac.update(1); }, "Skein engine is not initialised.");
    expectError<InvalidArgumentError>([&] { mac.doFinal(out, 0); },
                                      "Skein engine is not initialised.");
    expectError<InvalidArgumentError>(
        [&] { mac.init(std::make_shared<KeyParameter>(ByteArray(15))); },
        "Skein key must be at least 128 bits.");
    expectError<InvalidArgumentError>(
        [&] { mac.init(SkeinParameters::Builder().setPersonalisation(ByteArray(4)).build()); },
        "Skein MAC requires a key parameter.");
    expectError<InvalidArgumentError>(
        [&] { mac.init(std::make_shared<OtherParameters>()); },
        "Invalid parameter passed to Skein MAC init - OtherParameters");
    EXPECT_THROW(mac.init(nullptr), NullReferenceError);
    mac.reset();  // never initialised: nothing happens

    SkeinParameters::Builder builder;
    // Types 4 and 48 are rejected, as are 1, -1, 63 and 64. The loop below confirms that 0 and the
    // range edges 5, 47, 49 and 62 are accepted.
    for (int type : {-1, 1, 4, 48, 63, 64}) {
        expectError<InvalidArgumentError>([&] { builder.set(type, ByteArray(1)); },
                                          "Parameter types must be in the range 0,5..47,49..62.");
    }
    for (int type : {0, 5, 47, 49, 62})
        EXPECT_NO_THROW(builder.set(type, ByteArray(1)));
}

// The built parameters keep their own table; a key given as type 0 is the key.
TEST(SkeinParameters, BuildCopiesTheTable) {
    SkeinParameters::Builder builder;
    // Type 0 set through the generic setter is then read back below as the key.
    builder.set(SkeinParameters::PARAM_TYPE_KEY, ByteArray(16, 1)).setNonce(ByteArray(3, 2));
    const auto built = builder.build();
    // These changes happen after build, so the built set must not show them.
    builder.setNonce(ByteArray(3, 9)).setPublicKey(ByteArray(2, 4));
    EXPECT_EQ(*built->getNonce(), ByteArray(3, 2));
    EXPECT_EQ(built->getPublicKey(), nullptr);
    EXPECT_EQ(*built->getKey(), ByteArray(16, 1));
    // Only the key and nonce were set before build, so exactly two entries.
    EXPECT_EQ(built->getParameters().size(), 2u);

    // Copying the built set into a new builder and extending it must leave the original without a
    // key identifier.
    const auto again = SkeinParameters::Builder(*built).setKeyIdentifier(ByteArray(1, 5)).build();
    EXPECT_EQ(*again->getKeyIdentifier(), ByteArray(1, 5));
    EXPECT_EQ(*again->getNonce(), ByteArray(3, 2));
    EXPECT_EQ(built->getKeyIdentifier(), nullptr);
    EXPECT_EQ(again->getPersonalisation(), nullptr);
}

// Sets TZ for the test and puts the previous value back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        // The old TZ value is copied into a string because the pointer from getenv may not stay
        // valid after setenv.
        if (const char* old = std::getenv("TZ")) previous = old, hadPrevious = true;
        setenv("TZ", zone, 1);
        // tzset makes the C time functions read the new TZ before local dates are formed.
        tzset();
    }
    ~ScopedTimeZone() {
        if (hadPrevious)
            setenv("TZ", previous.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string previous;
    bool hadPrevious = false;
};

// The date is the local date: 2024-03-05 23:30 UTC is already 6 March fourteen hours east.
TEST(SkeinParameters, DatedPersonalisationUsesTheLocalDate) {
    const auto date = std::chrono::system_clock::from_time_t(1709681400);  // 2024-03-05T23:30:00Z
    const std::u16string email = u"me@example.com", tool = u"tool \u00e9";
    {
        // "UTC0" is a POSIX zone with zero offset.
        ScopedTimeZone utc("UTC0");
        const auto params =
            SkeinParameters::Builder().setPersonalisation(date, email, tool).build();
        // The personalisation is the local date, a space, the email, a space, and the tool name in
        // UTF-8, where é becomes two bytes.
        EXPECT_EQ(toHex(*params->getPersonalisation()),
                  toHex(bytesOf("20240305 me@example.com tool \xc3\xa9")));
        const auto withLocale = SkeinParameters::Builder()
                                    .setPersonalisation(date, std::locale::classic(), email, tool)
                                    .build();
        // Passing the classic locale explicitly must give the same bytes as the default overload.
        EXPECT_EQ(*withLocale->getPersonalisation(), *params->getPersonalisation());
    }
    {
        // In POSIX TZ syntax the sign is inverted, so "-14" means fourteen hours ahead of UTC.
        ScopedTimeZone east("EAST-14");
        const auto params =
            SkeinParameters::Builder().setPersonalisation(date, email, tool).build();
        EXPECT_EQ(toHex(*params->getPersonalisation()),
                  toHex(bytesOf("20240306 me@example.com tool \xc3\xa9")));
    }
}

TEST(SkeinEngine, UbiTweakFlagsAndText) {
    SkeinEngine::UbiTweak tweak;
    // A fresh tweak starts with First set and Final clear.
    tweak.setType(SkeinEngine::PARAM_TYPE_MESSAGE);
    EXPECT_EQ(tweak.toString(), "48 first: true, final: false");
    tweak.advancePosition(100);
    tweak.setFirst(false);
    tweak.setFinal(true);
    EXPECT_EQ(tweak.toString(), "48 first: false, final: true");
    // Word 0 holds the byte position, here exactly the 100 bytes advanced.
    EXPECT_EQ(tweak.getWords()[0], 100);
    // The top byte combines Final (0x80) with type 48 (0x30); First (0x40) is now clear, giving
    // 0xB0.
    EXPECT_EQ(static_cast<std::uint64_t>(tweak.getWords()[1]), 0xB000000000000000ULL);
}

}  // namespace
}  // namespace encengine
