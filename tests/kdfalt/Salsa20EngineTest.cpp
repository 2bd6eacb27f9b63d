/*
 * Checks the Salsa20 stream engine against published key-stream vectors and against its own state.
 * The state covers the key and IV words it lays out, the block counter that spans two 32-bit
 * words, seeking and skipping in both directions, the per-IV byte limit and the bare core
 * function. Most tests build parameters with keyAndIV, read key stream by encrypting zeros through
 * keyStream, and compare getPosition after each move. OpenSalsa20 re-exports protected members, so
 * tests can read or plant state words and byte counts directly. Several refused calls are also
 * checked for leaving the position and the output as they were.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/ParametersWithIV.h"
#include "encengine/kdfalt/Salsa20Engine.h"
#include "tests/common/Expect.h"
#include "tests/common/TestSupport.h"

namespace encengine {
namespace {

using test::hex;
using test::toHex;

// Wraps the key in a KeyParameter inside a ParametersWithIV, the form init takes for a full
// key-and-IV setup.
CipherParametersPtr keyAndIV(const ByteArray& key, const ByteArray& iv) {
    return std::make_shared<ParametersWithIV>(std::make_shared<KeyParameter>(key), iv);
}

// A null key with an IV. init accepts it only to change the IV of an engine that already has a
// key; on a fresh engine it throws InvalidStateError.
CipherParametersPtr ivOnly(const ByteArray& iv) {
    return std::make_shared<ParametersWithIV>(nullptr, iv);
}

// Encrypting zeros yields the raw key stream, since XOR with zero leaves each key byte unchanged.
// The call advances the engine's position by length.
ByteArray keyStream(Salsa20Engine& engine, std::size_t length) {
    const ByteArray zeros(length);
    ByteArray out(length);
    engine.processBytes(zeros, 0, static_cast<int>(length), out, 0);
    return out;
}

// Exposes the state words and the byte counter.
class OpenSalsa20 : public Salsa20Engine {
public:
    using Salsa20Engine::cW0;
    using Salsa20Engine::cW1;
    using Salsa20Engine::cW2;
    using Salsa20Engine::engineState;
    using Salsa20Engine::getCounter;
    using Salsa20Engine::Salsa20Engine;
};

// Runs once per vector file. Each record gives rounds, key, iv, position and the expected
// keystream.
class Salsa20Vectors : public testing::TestWithParam<const char*> {};

TEST_P(Salsa20Vectors, KeyStreamBothWaysAndEverySplit) {
    for (const auto& v : test::readVectorFile(GetParam())) {
        SCOPED_TRACE(v.text("name"));
        const ByteArray expected = v.bytes("keystream");
        const auto length = static_cast<int>(expected.size());
        // The round count comes from the record, so reduced-round variants go through the same
        // test.
        Salsa20Engine engine(static_cast<int>(v.number("rounds")));
        engine.init(true, keyAndIV(v.bytes("key"), v.bytes("iv")));

        // Seeking to the position, then encrypting zeros, gives the key stream.
        engine.seekTo(v.number("position"));
        EXPECT_EQ(engine.getPosition(), v.number("position"));
        EXPECT_EQ(toHex(keyStream(engine, expected.size())), toHex(expected));
        // The position advances by exactly the bytes produced. For example, a record at position
        // 448 with 64 expected bytes ends at 512.
        EXPECT_EQ(engine.getPosition(), v.number("position") + length);

        // Stepping back over the same bytes and decrypting the key stream gives zeros, byte by
        // byte.
        engine.skip(-static_cast<std::int64_t>(length));
        // returnByte XORs one byte with the next key byte, so feeding the key stream back cancels
        // it to zero.
        ByteArray plain(expected.size());
        for (int i = 0; i < length; ++i)
            plain[static_cast<std::size_t>(i)] =
                engine.returnByte(expected[static_cast<std::size_t>(i)]);
        EXPECT_EQ(plain, ByteArray(expected.size()));

        // In place, in uneven pieces, reached by skipping from the start.
        engine.reset();
        engine.skip(v.number("position"));
        ByteArray data(expected.size());
        // Piece sizes run 1, 3, 7, 15, each 2n + 1, with the last one clipped to what remains.
        // This crosses block edges at uneven points, with input and output in the same buffer.
        for (int off = 0, piece = 1; off < length; off += piece, piece = piece * 2 + 1) {
            const int n = std::min(piece, length - off);
            // processBytes returns the number of bytes it handled.
            EXPECT_EQ(engine.processBytes(data, off, n, data, off), n);
        }
        EXPECT_EQ(data, expected);
    }
}

// Every test of the suite runs once for each named vector file.
INSTANTIATE_TEST_SUITE_P(Published, Salsa20Vectors,
                         testing::Values("salsa20/estream.vec", "salsa20/cryptopp-reduced.vec"));

TEST(Salsa20Engine, CounterCarriesAcrossTheWordBoundaryBothWays) {
    // The 32 zero-byte key stream around block 2^32 (estream.vec); position of block 2^32 - 1.
    const std::int64_t before = 0x3fffffffc0;
    const std::int64_t blockBoundary = std::int64_t{1} << 38;
    OpenSalsa20 engine;
    engine.init(true, keyAndIV(ByteArray(32), ByteArray(8)));
    engine.seekTo(before);
    // 128 bytes cover blocks 2^32 - 1 and 2^32, so the counter must carry from its low state word
    // into its high one.
    const ByteArray across = keyStream(engine, 128);
    EXPECT_EQ(toHex(across).substr(0, 16), "59fc4dd73f4b7b28");
    // After two blocks the counter names block 2^32 + 1: the low word (state 8) is 1 and the high
    // word (state 9) is 1.
    EXPECT_EQ(engine.getCounter(), std::int64_t{1} << 32 | 1);
    EXPECT_EQ(engine.engineState[9], 1U);
    EXPECT_EQ(engine.engineState[8], 1U);

    // One byte before the boundary, one block back over it, and a long backward jump.
    engine.seekTo(blockBoundary - 1);
    // Byte 2^38 - 1 is 63 bytes past before, so it equals across[63]. Reading it moves the
    // position onto the boundary.
    EXPECT_EQ(engine.returnByte(0), across[63]);
    EXPECT_EQ(engine.getPosition(), blockBoundary);
    // Going back 64 bytes crosses the boundary downward, so the high counter word must borrow.
    engine.skip(-64);
    EXPECT_EQ(engine.getPosition(), before);
    EXPECT_EQ(keyStream(engine, 128), across);
    // The position here is before + 128, so this lands on 0 and both counter words return to 0.
    engine.skip(-before - 128);
    EXPECT_EQ(engine.getPosition(), 0);
    EXPECT_EQ(engine.getCounter(), 0);
}

TEST(Salsa20Engine, StateLayoutForBothKeySizes) {
    const ByteArray key32 = hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    // With a 256-bit key, constants sit in words 0 and 5, key bytes 0-15 in words 1-4, the IV in
    // words 6-7 and key bytes 16-31 in words 11-14. Each word is little-endian, so bytes 00 01 02
    // 03 give 0x03020100.
    OpenSalsa20 engine;
    engine.init(false, keyAndIV(key32, hex("a0a1a2a3a4a5a6a7")));
    EXPECT_EQ(engine.engineState[0], 0x61707865U);  // "expa"
    EXPECT_EQ(engine.engineState[5], 0x3320646eU);  // "nd 3"
    EXPECT_EQ(engine.engineState[1], 0x03020100U);
    EXPECT_EQ(engine.engineState[11], 0x13121110U);
    EXPECT_EQ(engine.engineState[6], 0xa3a2a1a0U);
    EXPECT_EQ(engine.engineState[7], 0xa7a6a5a4U);

    // A 128-bit key is the first 16 bytes. It fills words 1-4 and again words 11-14, and the
    // constant words change.
    const ByteArray key16(key32.begin(), key32.begin() + 16);
    engine.init(false, keyAndIV(key16, hex("a0a1a2a3a4a5a6a7")));
    EXPECT_EQ(engine.engineState[5], 0x3120646eU);   // "nd 1"
    EXPECT_EQ(engine.engineState[10], 0x79622d36U);  // "6-by"
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(engine.engineState[11 + i], engine.engineState[1 + i]);
}

TEST(Salsa20Engine, NamesAndRounds) {
    // The default constructor gives plain "Salsa20"; other round counts append "/rounds". Two
    // rounds is accepted.
    EXPECT_EQ(Salsa20Engine().getAlgorithmName(), "Salsa20");
    EXPECT_EQ(Salsa20Engine(12).getAlgorithmName(), "Salsa20/12");
    EXPECT_EQ(Salsa20Engine(2).getAlgorithmName(), "Salsa20/2");
    // The constructor refuses zero, negative and odd counts: -2 is negative, while 7 and 21 are
    // odd.
    for (const int rounds : {0, -2, 7, 21}) {
        SCOPED_TRACE(rounds);
        EXPECT_TRUE(test::raises<InvalidArgumentError>([&] { Salsa20Engine engine(rounds); },
                                                       "'rounds' must be a positive, even number"));
    }
}

// A parameter object that is neither a key nor an IV.
class OtherParameters : public CipherParameters {
public:
    std::string getClassName() const override { return "OtherParameters"; }
};

TEST(Salsa20Engine, FailedInitLeavesTheEngineAsItWas) {
    const ByteArray key = hex("0f62b5085bae0154a7fa4da0f34699ec3f92e5388bde3184d72a7dd02376c91c");
    const ByteArray iv = hex("288ff65dc42b92f9");
    // reference holds the 100-byte key stream an undisturbed engine produces, for comparison after
    // refused inits.
    Salsa20Engine reference(12);
    reference.init(true, keyAndIV(key, iv));
    const ByteArray expected = keyStream(reference, 100);

    struct Case {
        CipherParametersPtr params;
        std::string message;
        bool stateError;
    };
    // Each case fails one check, and each message carries the round count. A bare KeyParameter and
    // a null pointer both lack an IV, IVs of 10 and 0 bytes are not 8, and a 24-byte key is
    // neither 16 nor 32 bytes.
    const std::vector<Case> cases = {
        {std::make_shared<KeyParameter>(key), "Salsa20/12 Init parameters must include an IV",
         false},
        {nullptr, "Salsa20/12 Init parameters must include an IV", false},
        {keyAndIV(key, ByteArray(10)), "Salsa20/12 requires exactly 8 bytes of IV", false},
        {keyAndIV(key, ByteArray()), "Salsa20/12 requires exactly 8 bytes of IV", false},
        {std::make_shared<ParametersWithIV>(std::make_shared<OtherParameters>(), iv),
         "Salsa20/12 Init parameters must contain a KeyParameter (or null for re-init)", false},
        {keyAndIV(ByteArray(24), iv), "Salsa20/12 requires 128 bit or 256 bit key", false},
    };
    // Each case runs on a fresh engine and on one already 30 bytes into the stream.
    for (const bool started : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.message);
            Salsa20Engine engine(12);
            if (started) {
                engine.init(true, keyAndIV(key, iv));
                keyStream(engine, 30);
            }
            EXPECT_TRUE(test::raises<InvalidArgumentError>([&] { engine.init(true, c.params); },
                                                           c.message));
            if (started) {
                // A started engine keeps its key, IV and position, so the next 70 bytes are bytes
                // 30 to 99 of the reference stream.
                const ByteArray rest = keyStream(engine, 70);
                EXPECT_EQ(rest, ByteArray(expected.begin() + 30, expected.end()));
            } else {
                // An engine never initialised stays that way and refuses to produce key stream.
                EXPECT_THROW(keyStream(engine, 1), InvalidStateError);
            }
        }
    }

    // A null key on a first init throws InvalidStateError, not InvalidArgumentError, so it is
    // caught by its own type.
    Salsa20Engine fresh(12);
    try {
        fresh.init(true, ivOnly(iv));
        FAIL() << "accepted";
    } catch (const InvalidStateError& e) {
        EXPECT_EQ(e.getMessage(),
                  "Salsa20/12 KeyParameter can not be null for first initialisation");
    }
}

TEST(Salsa20Engine, ReinitialisingWithoutKeyChangesOnlyTheIV) {
    const ByteArray key(16, 7);
    Salsa20Engine direct;
    direct.init(true, keyAndIV(key, hex("0102030405060708")));
    Salsa20Engine rekeyed;
    rekeyed.init(true, keyAndIV(key, ByteArray(8)));
    keyStream(rekeyed, 10);
    // An IV-only re-init keeps the 16-byte key, takes the new IV and returns the position to 0
    // although 10 bytes were used. The stream then matches an engine keyed directly with that IV.
    rekeyed.init(true, ivOnly(hex("0102030405060708")));
    EXPECT_EQ(rekeyed.getPosition(), 0);
    EXPECT_EQ(keyStream(rekeyed, 200), keyStream(direct, 200));
}

TEST(Salsa20Engine, UninitialisedEngineRefusesToEncrypt) {
    Salsa20Engine engine;
    ByteArray buffer(4);
    // Both the bulk path and the single-byte path check that the engine is initialised.
    for (const auto& call :
         std::vector<std::function<void()>>{[&] { engine.processBytes(buffer, 0, 4, buffer, 0); },
                                            [&] { engine.returnByte(0); }}) {
        EXPECT_TRUE(test::raises<InvalidStateError>([&] { call(); }, "Salsa20 not initialised"));
    }
}

TEST(Salsa20Engine, BufferChecks) {
    Salsa20Engine engine;
    engine.init(true, keyAndIV(ByteArray(32), ByteArray(8)));
    ByteArray in(10);
    ByteArray out(10);
    // An empty request at the very end of both buffers (offset 10 of 10) is allowed and produces
    // nothing.
    EXPECT_EQ(engine.processBytes(in, 10, 0, out, 10), 0);
    EXPECT_EQ(engine.getPosition(), 0);
    // 5 + 6 = 11 exceeds the 10 input bytes. The next call overruns the output buffer the same
    // way.
    EXPECT_TRUE(test::raises<DataLengthException>([&] { engine.processBytes(in, 5, 6, out, 0); },
                                                  "input buffer too short"));
    EXPECT_TRUE(test::raises<OutputLengthException>([&] { engine.processBytes(in, 0, 6, out, 5); },
                                                    "output buffer too short"));
    // Negative offsets and lengths raise IndexError rather than the length exceptions.
    EXPECT_THROW(engine.processBytes(in, -1, 2, out, 0), IndexError);
    EXPECT_THROW(engine.processBytes(in, 0, -1, out, 0), IndexError);
    // None of the refused calls wrote output or moved the position.
    EXPECT_EQ(out, ByteArray(10));
    EXPECT_EQ(engine.getPosition(), 0);
}

TEST(Salsa20Engine, SkipAndSeek) {
    Salsa20Engine engine;
    engine.init(true, keyAndIV(ByteArray(32, 1), ByteArray(8, 2)));
    // stream holds the first 256 key-stream bytes (four blocks) for positional comparison.
    const ByteArray stream = keyStream(engine, 256);

    engine.reset();
    // At position 0 any backward step is refused.
    EXPECT_TRUE(test::raises<InvalidStateError>([&] { engine.skip(-1); },
                                                "attempt to reduce counter past zero."));
    EXPECT_EQ(engine.getPosition(), 0);
    // skip returns the signed distance it moved.
    EXPECT_EQ(engine.skip(64), 64);
    EXPECT_EQ(engine.getPosition(), 64);
    EXPECT_EQ(keyStream(engine, 64), ByteArray(stream.begin() + 64, stream.begin() + 128));

    // A backward skip past the start is refused as a whole, from any position.
    engine.seekTo(70);
    // From 70, a step of -71 is one byte too far, and -200 and INT64_MIN are much more. The checks
    // below show the position stays 70 and the stream continues from byte 70.
    EXPECT_THROW(engine.skip(-71), InvalidStateError);
    EXPECT_THROW(engine.skip(-200), InvalidStateError);
    EXPECT_THROW(engine.skip(INT64_MIN), InvalidStateError);
    EXPECT_EQ(engine.getPosition(), 70);
    EXPECT_EQ(keyStream(engine, 10), ByteArray(stream.begin() + 70, stream.begin() + 80));

    // seekTo returns the new position. Positions 63, 64 and 65 straddle the first block edge, and
    // 255 is the last byte of stream.
    for (const std::int64_t p : {0, 1, 63, 64, 65, 200, 255}) {
        EXPECT_EQ(engine.seekTo(p), p);
        EXPECT_EQ(engine.getPosition(), p);
        EXPECT_EQ(engine.returnByte(0), stream[static_cast<std::size_t>(p)]);
    }
    engine.seekTo(200);
    // 200 - 137 = 63, a backward skip across whole blocks.
    EXPECT_EQ(engine.skip(-137), -137);
    EXPECT_EQ(engine.getPosition(), 63);
    // Reading two bytes from 63 crosses into the second block.
    EXPECT_EQ(keyStream(engine, 2), ByteArray(stream.begin() + 63, stream.begin() + 65));
}

TEST(Salsa20Engine, ByteLimitPerIV) {
    OpenSalsa20 engine;
    engine.init(true, keyAndIV(ByteArray(16), ByteArray(8)));
    ByteArray buffer(16);

    // 2^69 - 1 bytes counted: one more reaches the limit.
    engine.cW0 = -1;
    engine.cW1 = -1;
    engine.cW2 = 31;
    EXPECT_TRUE(test::raises<MaxBytesExceededException>([&] { engine.returnByte(0); },
                                                        "2^70 byte limit per IV; Change IV"));

    // reset clears the count words, which cW2 returning to 0 shows.
    engine.reset();
    EXPECT_EQ(engine.cW2, 0);
    // cW0 = -5 puts the count 4 below 2^69 - 1. Four bytes pass, then 10 more are refused with the
    // "would be exceeded" message instead of the single-byte one.
    engine.cW0 = -5;
    engine.cW1 = -1;
    engine.cW2 = 31;
    EXPECT_EQ(engine.processBytes(buffer, 0, 4, buffer, 0), 4);
    EXPECT_TRUE(test::raises<MaxBytesExceededException>(
        [&] { engine.processBytes(buffer, 0, 10, buffer, 0); },
        "2^70 byte limit per IV would be exceeded; Change IV"));
    // After the refused call, cW2 reads 32.
    EXPECT_EQ(engine.cW2, 32);

    // Skipping does not count.
    engine.reset();
    // A skip of 2^62 bytes leaves the byte count untouched.
    engine.skip(std::int64_t{1} << 62);
    EXPECT_EQ(engine.cW0, 0);
}

TEST(Salsa20Engine, CoreChecksAndZeroRounds) {
    IntArray input(16);
    // Word i is i * 0x10000001, so word 2 is 0x20000002 and no two words are equal.
    for (std::uint32_t i = 0; i < 16; ++i)
        input[i] = static_cast<std::int32_t>(i * 0x10000001U);
    IntArray x(16);
    // With 0 rounds nothing is mixed, and the core's final addition of the input gives 2 * input,
    // wrapped to 32 bits.
    Salsa20Engine::salsaCore(0, input, x);
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(x[i], static_cast<std::int32_t>(2U * static_cast<std::uint32_t>(input[i])));
    // A negative even count also runs no rounds.
    Salsa20Engine::salsaCore(-4, input, x);
    EXPECT_EQ(x[3], 2 * input[3]);

    IntArray shortArray(15);
    // A 15-word array on either side is refused with an exception that carries no message.
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { Salsa20Engine::salsaCore(8, shortArray, x); },
             [&] { Salsa20Engine::salsaCore(8, input, shortArray); }}) {
        try {
            call();
            FAIL();
        } catch (const InvalidArgumentError& e) {
            EXPECT_FALSE(e.hasMessage());
        }
    }
    // The even check does carry a message; 7 is refused as odd.
    EXPECT_TRUE(test::raises<InvalidArgumentError>([&] { Salsa20Engine::salsaCore(7, input, x); },
                                                   "Number of rounds must be even"));
}

}  // namespace
}  // namespace encengine
