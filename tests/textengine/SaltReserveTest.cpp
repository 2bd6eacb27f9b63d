#include "encengine/textengine/SaltReserve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <set>
#include <thread>
#include <vector>

#include "encengine/textengine/Encryptor.h"

namespace encengine {
namespace {

void waitUntilReady(const SaltReserve& reserve) {
    while (!reserve.ready())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Every take hands out a seed of its own, also when several threads take at once.
TEST(SaltReserve, EverySeedIsHandedOutOnce) {
    SaltReserve reserve;
    std::vector<std::future<std::vector<ByteArray>>> takers;
    for (int t = 0; t < 3; ++t) {
        takers.push_back(std::async(std::launch::async, [&] {
            std::vector<ByteArray> seeds;
            for (int i = 0; i < 3; ++i)
                seeds.push_back(reserve.take());
            return seeds;
        }));
    }
    std::set<ByteArray> distinct;
    for (auto& taker : takers) {
        for (const ByteArray& seed : taker.get()) {
            EXPECT_EQ(seed.size(), static_cast<std::size_t>(SaltReserve::kSeedBytes));
            distinct.insert(seed);
        }
    }
    EXPECT_EQ(distinct.size(), 9u);
}

// After a take the next seed is drawn without being asked for; a reserve goes away cleanly
// whether it never drew, is drawing, or holds a seed.
TEST(SaltReserve, DrawsAheadAndStopsInEveryState) {
    { SaltReserve untouched; }
    {
        SaltReserve drawing;
        drawing.take();
    }
    SaltReserve holding;
    const ByteArray first = holding.take();
    waitUntilReady(holding);
    EXPECT_NE(holding.take(), first);
}

// The session takes each message's salt from its own reserve: texts sealed at the same time on
// several threads never share a salt.
TEST(SaltReserve, SessionMessagesNeverShareASalt) {
    Encryptor session(u"abc", 0, 2, true);
    std::vector<std::future<std::vector<ByteArray>>> writers;
    for (int t = 0; t < 3; ++t) {
        writers.push_back(std::async(std::launch::async, [&] {
            std::vector<ByteArray> salts;
            for (int i = 0; i < 2; ++i) {
                const ByteArray envelope = session.encryptStringToBytesVer3(u"same text", false);
                EXPECT_EQ(session.decryptStringFromBytesVerX(envelope), u"same text");
                salts.emplace_back(envelope.begin(), envelope.begin() + 16);
            }
            return salts;
        }));
    }
    std::set<ByteArray> distinct;
    for (auto& writer : writers) {
        for (const ByteArray& salt : writer.get())
            distinct.insert(salt);
    }
    EXPECT_EQ(distinct.size(), 6u);
}

}  // namespace
}  // namespace encengine
