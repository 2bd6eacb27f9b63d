/*
 * Checks that RC6Engine round-trips one block under keys of every length from 1 to 300 bytes, and
 * that an empty key is rejected with IndexError and its message.
 */
#include <gtest/gtest.h>

#include "encengine/ciphers/RC6Engine.h"
#include "tests/ciphers/EngineTestUtil.h"
#include "tests/common/TestSupport.h"

namespace encengine {
namespace {

using namespace test;

TEST(RC6Engine, EveryKeyLengthFrom1To300BytesRoundTrips) {
    const ByteArray block = pattern(16, 3);
    ByteArray previous;
    for (int length = 1; length <= 300; ++length) {
        SCOPED_TRACE(length);
        RC6Engine engine;
        const ByteArray encrypted = processOne(engine, true, keyParam(pattern(length, 1)), block);
        // pattern's bytes depend only on index and seed, so each key is the previous one plus one
        // byte; a changed cipher text shows that the new byte counts. At length 1 the empty
        // previous value always differs.
        EXPECT_NE(encrypted, previous);  // every key byte takes part, the last one included
        EXPECT_EQ(processOne(engine, false, keyParam(pattern(length, 1)), encrypted), block);
        previous = encrypted;
    }
}

TEST(RC6Engine, EmptyKeyIsAnIndexError) {
    RC6Engine engine;
    expectFailure([&] { engine.init(true, keyParam({})); }, typeid(IndexError), "RC6 key must not be empty");
}

}  // namespace
}  // namespace encengine
