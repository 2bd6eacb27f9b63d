// The digest-based generator's stream, the threaded seed generator and the entropy text.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <thread>

#include "encengine/foundation/DigestRandomGenerator.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/ExtendedEntropyProvider.h"
#include "encengine/foundation/Strings.h"
#include "encengine/foundation/ThreadedSeedGenerator.h"
#include "tests/foundation/DigestTestSupport.h"

namespace encengine {
namespace {

using test::hex;
using test::sequence;
using test::toHex;

// Each call builds a fresh unseeded generator over SHA-256, so two of them give the same stream
// and one can serve as the reference for another.
DigestRandomGenerator overSha256() {
    return DigestRandomGenerator(std::make_shared<SHA256Digest>());
}

// Draws all n bytes in a single nextBytes call; the tests below rely on one call and several calls
// giving different streams.
ByteArray next(DigestRandomGenerator& generator, int n) {
    ByteArray out(static_cast<std::size_t>(n));
    generator.nextBytes(out);
    return out;
}

// Hex of bytes[from, from + length), used to pick parts of single states out of a long draw.
std::string slice(const ByteArray& bytes, int from, int length) {
    return toHex(ByteArray(bytes.begin() + from, bytes.begin() + from + length));
}

TEST(DigestRandomGenerator, PublishedSha256Figures) {
    auto generator = overSha256();
    EXPECT_EQ(toHex(next(generator, 16)), "43da581b578449e4ad3c0ab7ff917b90");

    // Ten states in one call: the seed is cycled after the ninth, the tenth uses the new seed.
    auto tenStates = overSha256();
    // With SHA-256 each state gives 32 bytes, so 320 bytes are ten states; offset 256 opens the
    // ninth, still drawn with the old seed, and 288 the tenth, drawn with the cycled one.
    const ByteArray bytes = next(tenStates, 320);
    EXPECT_EQ(slice(bytes, 0, 16), "43da581b578449e4ad3c0ab7ff917b90");
    EXPECT_EQ(slice(bytes, 256, 16), "17e6dcee3a8ba31300af9659ea394506");
    EXPECT_EQ(slice(bytes, 288, 16), "2ec6045ffe8cf746d77e8f515736d5e2");
}

// The first record checks that a seeded stream carries on across two 512-byte calls; the second
// pins the unseeded stream over the same digest.
TEST(DigestRandomGenerator, KeyStreamOverBlake2b) {
    const auto records = test::readVectorFile("random/digest_random_blake2b.vec");
    ASSERT_EQ(records.size(), 2u);
    DigestRandomGenerator seeded(std::make_shared<Blake2bDigest>());
    seeded.addSeedMaterial(records[0].bytes("seed"));
    EXPECT_EQ(toHex(next(seeded, 512)), records[0].text("first"));
    EXPECT_EQ(toHex(next(seeded, 512)), records[0].text("second"));
    DigestRandomGenerator unseeded(std::make_shared<Blake2bDigest>());
    EXPECT_EQ(toHex(next(unseeded, 512)), records[1].text("unseeded"));
}

TEST(DigestRandomGenerator, EveryCallStartsANewState) {
    auto twoCalls = overSha256();
    next(twoCalls, 16);
    const ByteArray second = next(twoCalls, 16);
    auto oneCall = overSha256();
    // The first 16-byte call used up the whole first state, so the second call returns the start
    // of the second state, bytes 32 to 47 of a single 64-byte draw, not bytes 16 to 31.
    EXPECT_EQ(toHex(second), slice(next(oneCall, 64), 32, 16));

    // Nothing is written for len 0, yet the state advances.
    auto empty = overSha256();
    ByteArray none;
    // An empty array here and a zero length at offset 2 below are two calls that each consume a
    // state while writing nothing.
    empty.nextBytes(none);
    ByteArray untouched(4, 7);
    empty.nextBytes(untouched, 2, 0);
    EXPECT_EQ(untouched, ByteArray(4, 7));
    auto reference = overSha256();
    const ByteArray threeStates = next(reference, 96);
    // After those two empty calls the next draw starts at the third state, bytes 64 to 79 of a
    // 96-byte reference draw.
    EXPECT_EQ(toHex(next(empty, 16)), slice(threeStates, 64, 16));
}

TEST(DigestRandomGenerator, WritesOnlyItsRange) {
    auto generator = overSha256();
    ByteArray out(40, 0x55);
    // Offset 5 and length 30 cover indices 5 to 34, so the guard bytes at 4 and 35 must keep 0x55.
    generator.nextBytes(out, 5, 30);
    auto reference = overSha256();
    EXPECT_EQ(slice(out, 5, 30), toHex(next(reference, 30)));
    EXPECT_EQ(out[4], 0x55);
    EXPECT_EQ(out[35], 0x55);
}

TEST(DigestRandomGenerator, BadRangeChangesNothing) {
    auto generator = overSha256();
    ByteArray out(16, 0x55);
    // The three ranges are a negative length, an end past the array (10 + 7 = 17 > 16) and a
    // negative offset; each is refused before any byte or the state changes, which the published
    // first 16 bytes then confirm.
    EXPECT_THROW(generator.nextBytes(out, 0, -1), IndexError);
    EXPECT_THROW(generator.nextBytes(out, 10, 7), IndexError);
    EXPECT_THROW(generator.nextBytes(out, -1, 4), IndexError);
    EXPECT_EQ(out, ByteArray(16, 0x55)) << "nothing written";
    EXPECT_EQ(toHex(next(generator, 16)), "43da581b578449e4ad3c0ab7ff917b90") << "state unchanged";
}

TEST(DigestRandomGenerator, SeedingByNumberIsSeedingByItsBytes) {
    auto byNumber = overSha256();
    auto byBytes = overSha256();
    // A 64-bit seed is taken as its eight bytes lowest first, so 0x0102030405060708 matches 08 07
    // 06 05 04 03 02 01.
    byNumber.addSeedMaterial(std::int64_t{0x0102030405060708});
    byBytes.addSeedMaterial(hex("0807060504030201"));
    EXPECT_EQ(next(byNumber, 50), next(byBytes, 50));
    // -2 in two's complement, lowest byte first, is fe followed by seven ff bytes.
    byNumber.addSeedMaterial(std::int64_t{-2});
    byBytes.addSeedMaterial(hex("feffffffffffffff"));
    EXPECT_EQ(next(byNumber, 50), next(byBytes, 50));
    auto unseeded = overSha256();
    // Seed material must change the stream, so a generator that never received any differs.
    EXPECT_NE(next(unseeded, 50), next(byBytes, 50));
}

TEST(DigestRandomGenerator, NeedsADigest) {
    EXPECT_THROW(DigestRandomGenerator(nullptr), NullReferenceError);
}

TEST(DigestRandomGenerator, ADigestWhoseLengthChangesIsRefused) {
    // The generator keeps counter, state and seed side by side, sized by the length it read.
    struct Shrinking : SHA256Digest {
        int size = 32;
        int getDigestSize() const override { return size; }
        int doFinal(ByteArray& out, int outOff) override {
            ByteArray full(32);
            SHA256Digest::doFinal(full, 0);
            std::copy_n(full.begin(), size, out.begin() + outOff);
            return size;
        }
    };
    const auto digest = std::make_shared<Shrinking>();
    DigestRandomGenerator generator(digest);
    // The first call reads the digest length while it is still 32 and succeeds; once the length
    // drops to 16 the next call is refused.
    next(generator, 32);
    digest->size = 16;
    ByteArray out(32);
    EXPECT_THROW(generator.nextBytes(out), InvalidStateError);
}

TEST(DigestRandomGenerator, SharedByThreadsEachCallGetsWholeStates) {
    // Calls are serialised, so the outputs of concurrent calls are those of the same calls one
    // after another, in some order.
    constexpr int threads = 4, calls = 60;
    auto shared = overSha256();
    std::vector<std::vector<ByteArray>> outputs(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&shared, &outputs, t] {
            for (int i = 0; i < calls; ++i) {
                ByteArray out(40);
                shared.nextBytes(out);
                outputs[static_cast<std::size_t>(t)].push_back(out);
                // Threads also add seed material on their calls 0, 7, 14 and so on, so seeding and
                // drawing interleave across threads.
                if (i % 7 == 0) shared.addSeedMaterial(std::int64_t{0});
            }
        });
    }
    for (auto& w : workers)
        w.join();
    std::vector<ByteArray> all;
    for (const auto& o : outputs)
        all.insert(all.end(), o.begin(), o.end());
    // Sorting puts equal outputs side by side, so adjacent_find finding no equal pair means all
    // 240 outputs (4 threads times 60 calls) differ.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "no state handed out twice";
    EXPECT_EQ(all.size(), static_cast<std::size_t>(threads * calls));
}

// --- seed generator ------------------------------------------------------------------------

int threadsOfThisProcess() {
    // Counts the entries of /proc/self/task other than "." and "..", one per thread; where that
    // directory cannot be opened it returns 0 and the thread checks compare 0 with 0.
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir))
            count += entry->d_name[0] != '.';
        closedir(dir);
    }
    return count;
}

TEST(ThreadedSeedGenerator, SizesAndNoThreadLeftRunning) {
    const int before = threadsOfThisProcess();
    ThreadedSeedGenerator generator;
    // A zero-byte seed is empty with either flag value.
    EXPECT_TRUE(generator.generateSeed(0, true).empty());
    EXPECT_TRUE(generator.generateSeed(0, false).empty());
    EXPECT_EQ(generator.generateSeed(64, true).size(), 64u);
    EXPECT_EQ(generator.generateSeed(16, false).size(), 16u);
    // Workers started for the 64- and 16-byte seeds must all be joined by the time generateSeed
    // returns.
    EXPECT_EQ(threadsOfThisProcess(), before) << "every worker is joined before the call returns";
    // A negative size raises, and the thread count must still match afterwards.
    EXPECT_THROW(generator.generateSeed(-1, true), NegativeArraySizeError);
    EXPECT_EQ(threadsOfThisProcess(), before);
}

TEST(ThreadedSeedGenerator, SamplesDiffer) {
    // A free-running counter sampled 64 times does not give 64 equal bytes.
    ThreadedSeedGenerator generator;
    const ByteArray seed = generator.generateSeed(64, true);
    // All 64 bytes equal to the first would mean the sampled counter never moved.
    EXPECT_NE(std::count(seed.begin(), seed.end(), seed[0]), 64);
    // The nested SeedGenerator is used directly; calling generateSeed a second time on the same
    // object must still work.
    ThreadedSeedGenerator::SeedGenerator one;
    EXPECT_EQ(one.generateSeed(8, false).size(), 8u);
    EXPECT_EQ(one.generateSeed(3, true).size(), 3u) << "a SeedGenerator can run again";
}

// --- entropy text --------------------------------------------------------------------------

// A decimal number with an optional leading minus, taken from the front of text.
bool takeNumber(std::string& text) {
    // Takes an optional leading minus and at least one digit; for "-5--6 " it removes "-5" and
    // leaves "--6 ". A lone minus or no digit returns false and leaves text as it was.
    std::size_t n = text.size() > 0 && text[0] == '-' ? 1 : 0;
    const std::size_t digitsFrom = n;
    while (n < text.size() && std::isdigit(static_cast<unsigned char>(text[n])))
        ++n;
    if (n == digitsFrom) return false;
    text.erase(0, n);
    return true;
}

// Removes c from the front of text only when text starts with it.
bool take(std::string& text, char c) {
    if (text.empty() || text[0] != c) return false;
    text.erase(0, 1);
    return true;
}

// "n n n n n-n " exactly.
bool hasTheEntropyTextForm(std::string text) {
    // The first four items are each a number followed by one blank.
    for (int item = 0; item < 4; ++item) {
        if (!takeNumber(text) || !take(text, ' ')) return false;
    }
    // The fifth item is two numbers joined by a minus and ended by a blank, with nothing after it.
    return takeNumber(text) && take(text, '-') && takeNumber(text) && take(text, ' ') &&
           text.empty();
}

TEST(ExtendedEntropyProvider, TextHasFiveBlankEndedItems) {
    const std::u16string text = ExtendedEntropyProvider::getSystemStateData();
    const ByteArray utf8 = Strings::toUTF8ByteArray(text);
    const std::string ascii(utf8.begin(), utf8.end());
    EXPECT_TRUE(hasTheEntropyTextForm(ascii)) << ascii;
    // The fifth item lacks its closing blank, so the form is refused.
    EXPECT_FALSE(hasTheEntropyTextForm("1 2 3 4 5-6"));
    // Negative numbers are allowed anywhere, so "-5--6" reads as -5, the joining minus, then -6.
    EXPECT_TRUE(hasTheEntropyTextForm("1 -2 3 4 -5--6 "));
    EXPECT_EQ(std::count(ascii.begin(), ascii.end(), ' '), 5);
    // Two calls in a row must give different text, since the clock values they read change between
    // them.
    EXPECT_NE(ExtendedEntropyProvider::getSystemStateData(), text) << "the clocks moved";
}

TEST(ExtendedEntropyProvider, DigestsWithSha3) {
    // The digested system state is 32 bytes long.
    EXPECT_EQ(ExtendedEntropyProvider::getSystemStateDataDigested().size(), 32u);
    SHA3Digest sha3(384);
    EXPECT_EQ(ExtendedEntropyProvider::getSHA3Hash(sequence(100), 384),
              test::digestOf(sha3, sequence(100)));
    try {
        // 288 is not one of the SHA-3 output lengths the provider accepts, and the message names
        // the rejected value.
        ExtendedEntropyProvider::getSHA3Hash(sequence(1), 288);
        ADD_FAILURE();
    } catch (const InvalidArgumentError& e) {
        EXPECT_EQ(e.getMessage(), "'bitLength' 288 not supported for SHA-3");
    }
}

}  // namespace
}  // namespace encengine
