// Our Argon2 against libargon2's argon2_ctx over a table of random settings.
#include <gtest/gtest.h>

#include <random>

#include "encengine/kdfalt/Argon2.h"
#include "tests/common/TestSupport.h"
#include "tests/kdfalt/Peers.h"

namespace encengine::argon2 {
namespace {

// Fills a new array of the given length with the low byte of each generator draw, so a length of 0
// gives an empty array and uses no draws.
ByteArray randomBytes(std::mt19937& random, int length) {
    ByteArray bytes(static_cast<std::size_t>(length));
    for (auto& b : bytes)
        b = static_cast<std::int8_t>(random());
    return bytes;
}

// Draws uniformly from the closed range, both ends included, so between(random, 1, 8) can return 1
// as well as 8.
int between(std::mt19937& random, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

// A fixed seed: the same table on every run.
std::vector<test::Argon2Call> randomCalls() {
    std::mt19937 random(20260612);
    std::vector<test::Argon2Call> calls;
    for (int i = 0; i < 48; ++i) {
        test::Argon2Call call;
        // Type and version both follow the index mod 6, so each of the six pairings of type (0, 1,
        // 2) with version (0x13 on even, 0x10 on odd) comes up exactly 8 times in the 48 calls.
        call.type = i % 3;
        call.version = i % 2 == 0 ? 0x13 : 0x10;
        call.lanes = between(random, 1, 8);
        // libargon2 needs 8 blocks per lane; above that, sizes that are not multiples of 4 x lanes.
        call.memoryKiB = 8 * call.lanes + between(random, 0, 120);
        call.iterations = between(random, 1, 4);
        // Every eighth call (i = 0, 8, ..., 40, six in all) may ask for up to 1024 bytes; the rest
        // stay within 4..130, which still spans both sides of 64.
        call.outputLength = i % 8 == 0 ? between(random, 4, 1024) : between(random, 4, 130);
        call.password = randomBytes(random, between(random, 0, 40));
        // libargon2 needs at least 8 bytes of salt.
        call.salt = randomBytes(random, between(random, 8, 32));
        // Secret and associated data are each set on their own coin flip, and a set one may still
        // be empty because its length is drawn from 0 upward.
        if (random() % 2 != 0) call.secret = randomBytes(random, between(random, 0, 32));
        if (random() % 2 != 0) call.additional = randomBytes(random, between(random, 0, 32));
        calls.push_back(call);
    }
    // Many more lanes than threads, and outputs across the H' cases (one digest, r = 1, r = 2).
    test::Argon2Call manyLanes;
    manyLanes.lanes = 64;
    // 8 blocks for each of the 64 lanes, the least libargon2 accepts; type, version and output
    // length keep the Argon2Call defaults.
    manyLanes.memoryKiB = 8 * 64;
    manyLanes.iterations = 2;
    manyLanes.password = {1, 2};
    manyLanes.salt = ByteArray(8, 3);
    calls.push_back(manyLanes);
    for (const int outputLength : {64, 65, 96, 97, 100, 128, 129}) {
        // Apart from the output length, each of these calls keeps the defaults (Argon2id, version
        // 0x13, 3 passes, 4 lanes), so 64 KiB is 16 blocks per lane.
        test::Argon2Call tag;
        tag.memoryKiB = 64;
        tag.outputLength = outputLength;
        tag.password = {7};
        tag.salt = ByteArray(16, 9);
        calls.push_back(tag);
    }
    return calls;
}

// Failures show the settings through SCOPED_TRACE and both results as hex, so a mismatch names the
// call it came from.
TEST(Argon2Differential, AgreesWithLibargon2) {
    for (const auto& call : randomCalls()) {
        SCOPED_TRACE(testing::Message()
                     << "type " << call.type << ", version " << call.version << ", lanes "
                     << call.lanes << ", " << call.memoryKiB << " KiB, t " << call.iterations
                     << ", " << call.outputLength << " bytes");
        Argon2 argon2;
        // The numeric type indexes values(), which matches Peers.h's 0 d, 1 i, 2 id only because
        // values() lists the types in that order (Argon2Test checks index 2 and ordinal 0).
        argon2.setType(Argon2Type::values()[static_cast<std::size_t>(call.type)])
            .setVersion(call.version)
            .setParallelism(call.lanes)
            .setMemoryInKiB(call.memoryKiB)
            .setIterations(call.iterations)
            .setOutputLength(call.outputLength);
        // The implementation gets its own copies of every input because hashing wipes the arrays
        // it is handed, while call must still hold the originals for the libargon2 run below.
        if (call.secret) argon2.setSecret(std::make_shared<ByteArray>(*call.secret));
        if (call.additional) argon2.setAdditional(std::make_shared<ByteArray>(*call.additional));
        const ByteArray ours = argon2.hashBytes(std::make_shared<ByteArray>(call.password),
                                                std::make_shared<ByteArray>(call.salt));
        EXPECT_EQ(test::toHex(ours), test::toHex(test::libargon2(call)));
    }
}

}  // namespace
}  // namespace encengine::argon2
