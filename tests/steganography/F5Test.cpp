// The F5 key stream and permutation against an independent Python model, the choice of the
// matrix parameter, and embedding and extraction round trips for every k.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/OutputStream.h"
#include "encengine/foundation/SHA256Digest.h"
#include "encengine/steganography/CoeffWrapper.h"
#include "encengine/steganography/Embed.h"
#include "encengine/steganography/Extract.h"
#include "encengine/steganography/F5Embedding.h"
#include "encengine/steganography/F5RandomPW.h"
#include "encengine/steganography/JpegEncoder.h"
#include "encengine/steganography/Permutation.h"
#include "tests/common/TestSupport.h"
#include "tests/steganography/JpegTestSupport.h"

namespace encengine {
namespace {

// Each record holds a key and three expected results. The first is 1100 raw bytes from a fresh
// stream. The second is the order a 10-element permutation draws from a second stream. The third
// is the 8 bytes that stream yields afterwards, which pins down exactly how much of the stream the
// permutation consumed.
TEST(F5KeyStream, MatchesTheIndependentModel) {
    const auto records = test::readVectorFile("steganography/f5keystream.vec");
    ASSERT_EQ(records.size(), 4u);
    for (const auto& r : records) {
        SCOPED_TRACE("key " + r.text("key"));
        const ByteArray key = r.bytes("key");
        F5RandomPW stream(key);
        ByteArray bytes;
        for (int i = 0; i < 1100; ++i) {
            const int b = stream.getNextByte();
            // getNextByte returns a signed byte value, so both bounds must hold before the
            // narrowing cast below keeps it unchanged.
            ASSERT_GE(b, -128);
            ASSERT_LE(b, 127);
            bytes.push_back(static_cast<std::int8_t>(b));
        }
        EXPECT_EQ(test::toHex(bytes), r.text("bytes"));

        // A second stream from the same key, so the permutation starts from the first byte of the
        // stream, just as the 1100 bytes above did.
        F5RandomPW fresh(key);
        const Permutation permutation(10, fresh);
        std::ostringstream order;
        for (int i = 0; i < 10; ++i)
            order << (i ? " " : "") << permutation.getShuffled(i);
        EXPECT_EQ(order.str(), r.text("perm10"));
        ByteArray after;
        for (int i = 0; i < 8; ++i)
            after.push_back(static_cast<std::int8_t>(fresh.getNextByte()));
        EXPECT_EQ(test::toHex(after), r.text("after10"))
            << "the permutation takes exactly 4 x 10 bytes";
    }
}

// The expected values follow from v being the bitwise OR of the sign-extended bytes, b0 lowest,
// reduced into [0, max). For example, -128 % 10 is -8 in C++, and adding 10 gives 2. For b0 = -1
// the sign extension already sets every higher bit, so b1 to b3 change nothing.
TEST(F5KeyStream, ValuesComposeSignedBytes) {
    struct Case {
        int b0, b1, b2, b3, max, value;
    };
    for (const Case& c : std::vector<Case>{{-128, 0, 0, 0, 10, 2},      // v = -128
                                           {1, -1, 0, 0, 10, 5},        // v = -255
                                           {1, 2, 3, 4, 10, 5},         // v = 67305985
                                           {-1, -1, -1, 127, 7, 6},     // v = -1: b0 decides
                                           {0, 0, 0, -128, 1000, 352},  // v = INT_MIN
                                           {55, -3, 9, 1, 1, 0}}) {
        EXPECT_EQ(F5RandomPW::valueOf(c.b0, c.b1, c.b2, c.b3, c.max), c.value)
            << c.b0 << " " << c.b1;
    }
}

// nextByteAfter runs one draw on a fresh stream and returns the byte after it, and skip returns
// the byte after n plain bytes. Equal results therefore mean the draw consumed exactly n bytes:
// four per getNextValue, four per permutation element, and none for an empty permutation.
TEST(F5KeyStream, DrawsAdvanceTheStreamByFixedAmounts) {
    const ByteArray key = test::bytesOf("k");
    const auto nextByteAfter = [&key](const std::function<void(F5RandomPW&)>& draw) {
        F5RandomPW stream(key);
        draw(stream);
        return stream.getNextByte();
    };
    const auto skip = [&key](int n) {
        F5RandomPW stream(key);
        for (int i = 0; i < n; ++i)
            stream.getNextByte();
        return stream.getNextByte();
    };
    EXPECT_EQ(nextByteAfter([](F5RandomPW& s) { EXPECT_EQ(s.getNextValue(1), 0); }), skip(4));
    EXPECT_EQ(nextByteAfter([](F5RandomPW& s) {
                  const Permutation one(1, s);
                  EXPECT_EQ(one.getShuffled(0), 0);
              }),
              skip(4));
    EXPECT_EQ(nextByteAfter([](F5RandomPW& s) { EXPECT_EQ(Permutation(0, s).size(), 0); }),
              skip(0));
    EXPECT_EQ(nextByteAfter([](F5RandomPW& s) { Permutation(1000, s); }), skip(4000));

    F5RandomPW stream(key);
    const Permutation permutation(10, stream);
    // Indices outside [0, size) raise IndexError on both sides rather than reading past the drawn
    // order.
    EXPECT_THROW(permutation.getShuffled(10), IndexError);
    EXPECT_THROW(permutation.getShuffled(-1), IndexError);
    // Two keys a bit apart give unrelated streams.
    F5RandomPW a(test::hex("00")), b(test::hex("01"));
    // For independent uniform bytes about 1000 / 256, or roughly 4, would match by chance, so
    // fewer than 20 leaves a wide margin.
    int same = 0;
    for (int i = 0; i < 1000; ++i)
        same += a.getNextByte() == b.getNextByte();
    EXPECT_LT(same, 20);
}

TEST(F5Embedding, F5BitsAndChoiceOfK) {
    // Odd positive and even negative values give 1, the others 0: 3 gives 1, -3 gives 0, and
    // INT32_MIN, even and negative, gives 1.
    for (auto [v, bit] :
         {std::pair{1, 1}, {2, 0}, {3, 1}, {-1, 0}, {-2, 1}, {-3, 0}, {INT32_MIN, 1}}) {
        EXPECT_EQ(CoeffWrapper::f5Bit(v), bit) << v;
    }
    EXPECT_EQ(F5Embedding::chooseK(10000, 200), 4);  // bytes_i 1250, 833, 535, 331, 201 < 204
    EXPECT_EQ(F5Embedding::chooseK(100, 10), 0);     // bytes_1 = 12 < 14
    EXPECT_EQ(F5Embedding::chooseK(1000000, 1000), 7);
    EXPECT_EQ(F5Embedding::chooseK(7, 0), 0);  // no whole byte at all
    // 100 coefficients of 3, 3 of 1 and 30 zeros in two blocks' AC positions.
    ShortArray c(128, 0);
    // Indices 1 to 63 are the first block's AC positions. From i = 64 the index shifts by one to
    // skip 64, the second block's DC, so the 100 threes land at 1 to 63 and 65 to 101.
    for (int i = 1; i <= 100; ++i)
        c[i < 64 ? i : i + 1] = 3;
    c[0] = c[64] = 500;  // DC counts for nothing
    c[102] = c[103] = 1;
    c[104] = -1;
    EXPECT_EQ(F5Embedding::expectedCapacity(c), 100 + 1);  // + (int) (0.49 * 3)
}

// Decoded flags as the extractor reads them, from the encoder's natural-order layout.
CoeffWrapper flagsOf(const ShortArray& natural) {
    // Per 64-value block, z walks zig-zag order and jpegNaturalOrder[z] fetches the natural-order
    // value, so flag b + z is the z-th coefficient as the decoder reads it. A zero gets the null
    // flag and bit 0.
    CoeffWrapper::Flags bits(natural.size()), nulls(natural.size());
    for (std::size_t b = 0; b < natural.size(); b += 64) {
        for (int z = 0; z < 64; ++z) {
            const std::int32_t v = natural[b + JpegEncoder::jpegNaturalOrder[z]];
            nulls[b + z] = v == 0;
            bits[b + z] = static_cast<std::uint8_t>(v == 0 ? 0 : CoeffWrapper::f5Bit(v));
        }
    }
    return CoeffWrapper(bits, nulls, static_cast<int>(natural.size()));
}

// Only the quantised coefficients are wanted; the encoded file goes to an in-memory sink and is
// dropped.
ShortArray coefficientsOf(const RawImage& image, int quality) {
    ByteArrayOutputStream sink;
    JpegEncoder encoder(image, quality, sink, u"");
    return encoder.quantizedCoefficients();
}

ByteArray payloadOf(std::size_t length, int seed) {
    ByteArray p(length);
    for (std::size_t i = 0; i < length; ++i)
        p[i] = static_cast<std::int8_t>((i * 131 + seed * 17 + (i >> 3)) & 0xFF);
    return p;
}

// Only magnitudes shrink, toward zero, and DC stays.
void expectOnlyShrinkage(const ShortArray& before, const ShortArray& after) {
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t p = 0; p < before.size(); ++p) {
        // Index p % 64 == 0 is each block's DC in natural order and must stay unchanged. Any
        // changed AC value must lose exactly one unit of magnitude, so 3 may become 2 and -1 may
        // become 0, but never 4 or a flipped sign.
        if (p % 64 == 0) {
            ASSERT_EQ(after[p], before[p]) << "DC at " << p;
        } else if (after[p] != before[p]) {
            ASSERT_EQ(after[p], before[p] > 0 ? before[p] - 1 : before[p] + 1) << p;
        }
    }
}

// "1000::Incomplete file: only N of L bytes extracted": N and L.
std::pair<long, long> incompleteCounts(const std::function<void()>& run) {
    try {
        run();
    } catch (const InvalidStateError& e) {
        long found = -1, announced = -1;
        char tail[32] = {};
        // sscanf pulls both counts and the last word, then the full message is rebuilt from them
        // and compared. Extra text, other spacing or leading zeros therefore fail the match and
        // are reported as failures.
        if (std::sscanf(e.what(), "1000::Incomplete file: only %ld of %ld bytes %31s", &found,
                        &announced, tail) == 3 &&
            std::string(tail) == "extracted" &&
            e.getMessage() == "1000::Incomplete file: only " + std::to_string(found) + " of " +
                                  std::to_string(announced) + " bytes extracted") {
            return {found, announced};
        }
        ADD_FAILURE() << e.what();
    }
    // Reached when run does not throw or the message does not match; -1 can never equal a real
    // count.
    return {-1, -1};
}

struct Carrier {
    const char* name;
    std::function<RawImage()> picture;
    int quality;
};

class F5RoundTrip : public ::testing::TestWithParam<Carrier> {};

TEST_P(F5RoundTrip, EveryMatrixParameterCarriesItsPayload) {
    const ShortArray original = coefficientsOf(GetParam().picture(), GetParam().quality);
    const std::int64_t expected = F5Embedding::expectedCapacity(original);
    const ByteArray key = test::bytesOf(std::string("key of ") + GetParam().name);
    for (int k = 0; k <= 7; ++k) {
        // Matrix codes (k >= 2) take the heaviest load the estimate gives them. With one bit
        // per coefficient the estimate is no promise, so k = 1 takes the middle of its range,
        // and k = 0 (the estimate says "does not fit") the smallest payload that gets it.
        std::int64_t low = -1, high = -1;
        // Tries every payload length up to a few bytes past the estimated byte capacity and keeps
        // the first and last that map to k.
        for (std::int64_t l = 0; l <= expected / 8 + 4; ++l) {
            if (F5Embedding::chooseK(expected, l) != k) continue;
            if (low < 0) low = l;
            high = l;
        }
        ASSERT_GE(low, 0) << "no payload length gives k = " << k;
        const std::int64_t length = k >= 2 ? high : (k == 1 ? (low + high) / 2 : low);
        SCOPED_TRACE("k = " + std::to_string(k) + ", " + std::to_string(length) + " bytes");
        const ByteArray payload = payloadOf(static_cast<std::size_t>(length), k);

        ShortArray coefficients = original;
        // embed returns the code length n, which is 2^k - 1 coefficients per group (7 for k = 3,
        // 127 for k = 7), or 1 for k = 0.
        EXPECT_EQ(F5Embedding::embed(coefficients, key, payload), k == 0 ? 1 : (1 << k) - 1);
        expectOnlyShrinkage(original, coefficients);
        if (k > 0) {
            EXPECT_EQ(Extract::fromCoefficients(key, flagsOf(coefficients)), payload);
            continue;
        }
        // At k = 0 the payload may exceed what shrinkage leaves. Extraction then either still
        // returns it, or reports the full length as announced with at most 7 bytes short, as found
        // > length - 8 requires.
        try {
            EXPECT_EQ(Extract::fromCoefficients(key, flagsOf(coefficients)), payload);
        } catch (const InvalidStateError&) {
            const auto [found, announced] =
                incompleteCounts([&] { Extract::fromCoefficients(key, flagsOf(coefficients)); });
            EXPECT_EQ(announced, length);
            EXPECT_GT(found, length - 8) << "the estimate is close to the real capacity";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Carriers, F5RoundTrip,
    ::testing::Values(Carrier{"photograph", test::forestPhotograph, 85},
                      Carrier{"photographLowQuality", test::forestPhotograph, 50},
                      Carrier{"flat", [] { return test::flatPicture(256, 160, 6); }, 95},
                      Carrier{"textured", [] { return test::texturedPicture(160, 120); }, 70}),
    [](const auto& info) { return std::string(info.param.name); });

// Stored steganograms are read back by later versions, so the files must not change by a bit:
// SHA-256 of what Embed::go writes for fixed pictures, keys and payloads (every k from 0 to 7),
// as written by the encoder before its key stream and walk were made faster (commit aaebef4).
TEST(F5Embedding, WritesTheSameFilesAsEver) {
    struct Case {
        const char* name;
        std::function<RawImage()> picture;
        int quality;
        std::size_t length;
        int k;
        const char* sha256;
    };
    const std::vector<Case> cases{
        {"photograph", test::forestPhotograph, 85, 3000, 0,
         "be8e43c8908377e5047c41114836decbe13315e3220a69582bd016954f4f3dda"},
        {"photograph", test::forestPhotograph, 85, 2000, 1,
         "15d1281db5b45cc240bf6da354c0b59655188cc2a92736333a3de55c2dc320ea"},
        {"photograph", test::forestPhotograph, 85, 1000, 3,
         "b536b48524f99d9254bd705fabd7c672ddf7a1e05f46fb73e3be8aa9c3dea738"},
        {"photograph", test::forestPhotograph, 50, 120, 5,
         "bcb0bc5b7f3c32bf78c6c0621cc8ce1f8f986f12774072d9b9f8390edb443cd1"},
        {"photograph", test::forestPhotograph, 85, 100, 7,
         "b033c28ad343ff9a54ff8c16d22c7b9c7a0e657f8252bf7009f2dfcb9e301b9d"},
        {"flat", [] { return test::flatPicture(256, 160, 6); }, 95, 500, 2,
         "a082a5921f83cef8a8a476d34d75c2aac868926965fbbae4b8ed076cd266e170"},
        {"textured", [] { return test::texturedPicture(161, 119); }, 70, 100, 4,
         "40688804453cd6fc033284a17aa1998c42f8ca7582f677c89e9350ab204ea204"},
        {"textured", [] { return test::texturedPicture(40, 600, 3); }, 90, 100, 6,
         "ffa529898a3dc2edf4e636d1fbe7eb57756ed4bc5ae8788e5339a593f8c12e46"},
    };
    // One temporary path serves every case; each Embed::go overwrites the file there.
    const std::string path = test::tempPath("stable.jpg");
    for (const Case& c : cases) {
        const std::string name = std::string(c.name) + ", k " + std::to_string(c.k);
        SCOPED_TRACE(name);
        const RawImage picture = c.picture();
        const ByteArray key = test::bytesOf("stable " + name);
        const ByteArray payload = payloadOf(c.length, static_cast<int>(c.length));
        // Guards that each case still lands on the k it names, so the set of digests covers every
        // matrix parameter from 0 to 7.
        ASSERT_EQ(
            F5Embedding::chooseK(F5Embedding::expectedCapacity(coefficientsOf(picture, c.quality)),
                                 static_cast<std::int64_t>(c.length)),
            c.k);
        Embed::go(key, payload, picture, path, c.quality);
        const ByteArray file = test::readFile(path);
        SHA256Digest sha;
        // The digest covers the whole file, headers and scan alike.
        sha.update(file, 0, static_cast<int>(file.size()));
        ByteArray digest(32);
        sha.doFinal(digest, 0);
        EXPECT_EQ(test::toHex(digest), c.sha256);
        // Files made at k = 0 are not extracted, since at that load extraction may report an
        // incomplete file, as the round-trip test allows.
        if (c.k > 0) {
            EXPECT_EQ(Extract::go(key, path), payload);
        }
    }
    std::remove(path.c_str());
}

TEST(F5Extraction, EmptyPayloadExtractsAsEmpty) {
    const ShortArray original = coefficientsOf(test::forestPhotograph(), 80);
    // A large carrier with an empty payload chooses the longest code, which the 127 returned below
    // shows as k = 7.
    for (std::int64_t expected : {F5Embedding::expectedCapacity(original)})
        EXPECT_GT(expected, 1000);
    ShortArray coefficients = original;
    EXPECT_EQ(F5Embedding::embed(coefficients, test::bytesOf("k"), ByteArray()), 127);
    expectOnlyShrinkage(original, coefficients);
    EXPECT_EQ(Extract::fromCoefficients(test::bytesOf("k"), flagsOf(coefficients)), ByteArray());
    // A payload whose bits fill whole groups (3 bytes, k = 4) is followed by one more group.
    ShortArray small(768, 0);
    // Skipping i % 64 == 0 leaves every DC zero. The other values alternate sign with magnitudes 2
    // to 5, never ±1, and fill 300 of the 12 blocks' 756 AC slots.
    for (int i = 0, placed = 0; placed < 300; ++i) {
        if (i % 64 != 0) small[i] = (placed++ % 2 ? -1 : 1) * (2 + i % 4);
    }
    ASSERT_EQ(F5Embedding::expectedCapacity(small), 300);
    ASSERT_EQ(F5Embedding::chooseK(300, 3), 4);
    // For k = 4 each group spans n = 2^4 - 1 = 15 coefficients.
    EXPECT_EQ(F5Embedding::embed(small, test::bytesOf("k"), test::hex("a1b2c3")), 15);
    EXPECT_EQ(Extract::fromCoefficients(test::bytesOf("k"), flagsOf(small)), test::hex("a1b2c3"));
}

TEST(F5Extraction, ACarrierTooSmallForThePayloadReportsBothCounts) {
    const ShortArray original = coefficientsOf(test::texturedPicture(64, 48), 75);
    const std::int64_t expected = F5Embedding::expectedCapacity(original);
    const ByteArray payload =
        payloadOf(static_cast<std::size_t>(expected / 4), 1);  // twice the capacity
    ShortArray coefficients = original;
    // A payload past the estimate gets k = 0, so embed reports a code length of 1.
    EXPECT_EQ(F5Embedding::embed(coefficients, test::bytesOf("k"), payload), 1);
    expectOnlyShrinkage(original, coefficients);
    const auto [found, announced] = incompleteCounts(
        [&] { Extract::fromCoefficients(test::bytesOf("k"), flagsOf(coefficients)); });
    EXPECT_EQ(announced, static_cast<long>(payload.size()));
    EXPECT_GT(found, 0);
    EXPECT_LT(found, announced);

    // The status word announces at most 0x7FFFFF bytes.
    ShortArray again = original;
    // One byte more than the largest length the status word can announce, so the announced count
    // comes back clamped.
    F5Embedding::embed(again, test::bytesOf("k"), ByteArray(0x800000, 1));
    EXPECT_EQ(incompleteCounts([&] {
                  Extract::fromCoefficients(test::bytesOf("k"), flagsOf(again));
              }).second,
              0x7FFFFF);
}

TEST(F5Extraction, TooFewUsableCoefficientsForTheStatusWordIsAnIndexError) {
    const std::string path = test::tempPath("flat.jpg");
    // An 8 x 8 picture of one colour gives a single flat block per component, with next to no
    // nonzero AC coefficients to carry the status word.
    Embed::go(test::bytesOf("k"), test::bytesOf("hello"), test::uniformPicture(8, 8, 0x336699),
              path, 90);
    EXPECT_THROW(Extract::go(test::bytesOf("k"), path), IndexError);
    std::filesystem::remove(path);
}

TEST(F5Extraction, SteganogramFilesRoundTripAndStayValidJpegs) {
    const RawImage photo = test::forestPhotograph();
    for (int quality : {50, 80, 100}) {
        const ByteArray key = test::bytesOf("key at quality " + std::to_string(quality));
        const ByteArray payload = payloadOf(400, quality);
        const std::string path = test::tempPath("stego.jpg");
        Embed::go(key, payload, photo, path, quality);
        EXPECT_EQ(Extract::go(key, path), payload) << quality;

        const ByteArray file = test::readFile(path);
        const test::LibjpegCoefficients read = test::readCoefficients(file);
        EXPECT_EQ(read.error, "");
        EXPECT_EQ(read.warnings, 0);
        const ByteArray plain = test::encodePlain(photo, quality);
        // The first 607 bytes, the headers up to the scan, must match a plain encoding, so
        // embedding changes only scan data.
        EXPECT_EQ(ByteArray(file.begin(), file.begin() + 607),
                  ByteArray(plain.begin(), plain.begin() + 607))
            << "same headers, only coefficients differ";

        // The same inputs give the same file; another key another file and no payload.
        const std::string again = test::tempPath("again.jpg");
        Embed::go(key, payload, photo, again, quality);
        EXPECT_EQ(test::readFile(again), file);
        Embed::go(test::bytesOf("another key"), payload, photo, again, quality);
        EXPECT_NE(test::readFile(again), file);
        // With the wrong key, extraction may either throw or return other bytes; only the expected
        // payload would be a failure.
        try {
            EXPECT_NE(Extract::go(key, again), payload);
        } catch (const Exception&) {
            // A wrong key usually announces more bytes than the carrier holds.
        }
        std::filesystem::remove(path);
        std::filesystem::remove(again);
    }
    EXPECT_THROW(Extract::go(test::bytesOf("k"), test::tempPath("missing.jpg")), IOError);
    // A damaged file fails in the decoder; the permutation drawn meanwhile is abandoned.
    const std::string cut = test::tempPath("cut.jpg");
    Embed::go(test::bytesOf("k"), payloadOf(100, 0), test::texturedPicture(640, 480), cut, 90);
    ByteArray half = test::readFile(cut);
    half.resize(half.size() / 2);
    test::writeFile(cut, half);
    // Half a file ends inside the scan, which surfaces as DataFormatError from the decoder, not as
    // IOError.
    EXPECT_THROW(Extract::go(test::bytesOf("k"), cut), DataFormatError);
    std::filesystem::remove(cut);
    // A directory path cannot be read as a file and gives IOError.
    EXPECT_THROW(Extract::go(test::bytesOf("k"), std::filesystem::temp_directory_path().string()),
                 IOError);
    // Embedding draws the permutation from the start; a file that cannot be written abandons it.
    const RawImage large = test::uniformPicture(1024, 1024, 0x808080);
    EXPECT_THROW(
        Embed::go(test::bytesOf("k"), payloadOf(10, 0), large, "/nonexistent-dir/x.jpg", 90),
        IOError);
    // /dev/full opens but fails every write for lack of space, so this IOError comes from writing,
    // not opening.
    EXPECT_THROW(Embed::go(test::bytesOf("k"), payloadOf(10, 0), large, "/dev/full", 90), IOError);
}

// One key per thread index, differing only in the appended last byte.
ByteArray keyOf(int i) {
    ByteArray key = test::bytesOf("parallel key");
    key.push_back(static_cast<std::int8_t>(i));
    return key;
}

TEST(F5Extraction, ExtractionsRunSideBySide) {
    std::vector<std::string> paths;
    std::vector<ByteArray> payloads;
    for (int i = 0; i < 4; ++i) {
        paths.push_back(test::tempPath("parallel.jpg"));
        payloads.push_back(payloadOf(100 + 50 * i, i));
        Embed::go(keyOf(i), payloads[i], test::texturedPicture(200, 150, i + 1), paths[i], 85);
    }
    std::vector<ByteArray> results(4);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        // Each thread captures i by value and writes only results[i]. Three rounds per thread
        // widen the window in which extractions overlap.
        threads.emplace_back([&, i] {
            for (int round = 0; round < 3; ++round)
                results[i] = Extract::go(keyOf(i), paths[i]);
        });
    }
    // All threads are joined before any result is read or file removed.
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(results[i], payloads[i]) << i;
        std::filesystem::remove(paths[i]);
    }
}

}  // namespace
}  // namespace encengine
