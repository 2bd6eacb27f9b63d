// When the system gives no thread, the random sources report it in the engine's own family,
// and a session still draws its salts once threads can be had again.
#include <gtest/gtest.h>

#include <chrono>
#include <system_error>
#include <thread>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/ThreadedSeedGenerator.h"
#include "encengine/textengine/Encryptor.h"
#include "encengine/textengine/SaltReserve.h"
#include "tests/common/Expect.h"
#include "tests/interposed/Interposers.h"

namespace encengine {
namespace {

using interposed::ThreadStartsFail;
using test::raises;

bool causedBySystemError(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const RuntimeError& e) {
        try {
            if (e.getCause()) std::rethrow_exception(e.getCause());
        } catch (const std::system_error&) {
            return true;
        }
    }
    return false;
}

TEST(ThreadStartFailure, RandomSourcesRaiseTheEnginesError) {
    const ThreadStartsFail failing;
    EXPECT_TRUE(raises<RuntimeError>([] { ThreadedSeedGenerator().generateSeed(64, true); }));
    EXPECT_TRUE(raises<RuntimeError>([] { Encryptor::getRandomBA(16); }));
    EXPECT_TRUE(causedBySystemError([] { Encryptor::getRandomBA(16); }));
}

// A session made while no thread can start has no worker for its salts: its encryptions draw
// on their own thread, and fail in the engine's family while threads still cannot start.
TEST(ThreadStartFailure, SessionWithoutASaltWorker) {
    std::unique_ptr<Encryptor> session;
    {
        const ThreadStartsFail failing;
        session = std::make_unique<Encryptor>(u"abc", 0, 2, true);
        EXPECT_TRUE(raises<RuntimeError>([&] { session->encryptStringToBytesVer3(u"text"); }));
    }
    EXPECT_EQ(session->decryptStringFromBytesVerX(session->encryptStringToBytesVer3(u"text")),
              u"text");
}

// A seed drawn ahead is handed out even when threads fail meanwhile; the draw that fails then
// reports at the next take, and the take after threads are back gets a fresh seed.
TEST(ThreadStartFailure, SeedDrawnAheadSurvivesAndFailuresReport) {
    SaltReserve reserve;
    const ByteArray first = reserve.take();
    while (!reserve.ready())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ByteArray ahead;
    {
        const ThreadStartsFail failing;
        ahead = reserve.take();
        EXPECT_TRUE(raises<RuntimeError>([&] { reserve.take(); }));
    }
    const ByteArray fresh = reserve.take();
    EXPECT_EQ(ahead.size(), 64u);
    EXPECT_EQ(fresh.size(), 64u);
    EXPECT_NE(ahead, first);
    EXPECT_NE(fresh, ahead);
}

}  // namespace
}  // namespace encengine
