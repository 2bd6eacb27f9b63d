// A window calls the session's accessors while a worker runs one of its text operations. Here
// Argon2id, the longest step of every text operation, is held in mid-call until the test lets it
// go, so "meanwhile" is a fact and not a matter of timing. What the window does runs on a thread
// of its own: were it to wait for the held operation, the test would see it still running after
// a generous bound, let the operation go and fail, instead of hanging.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "encengine/foundation/Exceptions.h"
#include "encengine/textengine/Encryptor.h"
#include "tests/interposed/Interposers.h"
#include "tests/textengine/EncryptorTestAccess.h"

namespace encengine {
namespace {

using interposed::HeldArgon2;
using interposed::QuickArgon2;
using Access = EncryptorTestAccess;

constexpr auto kPatience = std::chrono::seconds(60);
const std::u16string kPassword = u"correct horse battery staple";

// Runs window on a thread of its own while a held operation waits, and tells whether it
// finished before the bound; the held operation is let go either way.
bool finishesWhileHeld(HeldArgon2& hold, const std::function<void()>& window) {
    auto running = std::async(std::launch::async, window);
    const bool finished = running.wait_for(kPatience) == std::future_status::ready;
    hold.release();
    running.get();
    return finished;
}

TEST(SessionConcurrency, AccessorsAnswerWhileATextOperationIsHeld) {
    Encryptor session(kPassword, 0, 2, true);
    const std::u16string hash = session.getCurrentKeyHash();
    const std::int32_t strength = session.getCurrentPasswordStrenght();
    const std::u16string other = session.encryptString(u"another text", 0, 0, true);
    const struct {
        const char* name;
        std::function<void()> operation;
    } operations[] = {
        {"encryptString",
         [&] {
             const std::u16string printed = session.encryptString(u"held text", 0, 0, true);
             EXPECT_EQ(session.decryptString(printed), u"held text");
         }},
        {"decryptString", [&] { EXPECT_EQ(session.decryptString(other), u"another text"); }},
    };
    for (const auto& held : operations) {
        SCOPED_TRACE(held.name);
        HeldArgon2 hold;
        auto worker = std::async(std::launch::async, held.operation);
        hold.waitUntilHeld();
        const bool answered = finishesWhileHeld(hold, [&] {
            EXPECT_EQ(session.getCurrentKeyHash(), hash);
            EXPECT_TRUE(session.verifyCurrentPassword(kPassword));
            EXPECT_FALSE(session.verifyCurrentPassword(u"correct horse battery stable"));
            EXPECT_EQ(session.getCurrentPasswordStrenght(), strength);
            session.changeCurrentAlgorithm(0);
            EXPECT_EQ(session.getEncryptAlgorithmComment(), u"AES (256 bit)");
            // A second text operation of the same session runs beside the held one.
            EXPECT_EQ(session.decryptString(other), u"another text");
        });
        worker.get();
        EXPECT_TRUE(answered) << "the window waited for the held text operation";
    }
}

// What a reading finds in its header (algorithm code, compression flag) is published when the
// reading ends, so the comment after a decryption is that decryption's own.
TEST(SessionConcurrency, ReadingsPublishWhatTheyFoundWhenTheyEnd) {
    Encryptor writer(kPassword, 7, 2, true);
    const ByteArray seven = writer.encryptStringToBytesVer3(u"seven", true);
    writer.changeCurrentAlgorithm(3);
    const std::u16string long3(400, u'x');
    const ByteArray three = writer.encryptStringToBytesVer3(long3, true);
    ASSERT_EQ(seven.back(), 0x37);
    ASSERT_EQ(three.back(), static_cast<std::int8_t>(0xB3));

    Encryptor reader(kPassword, 0, 2, true);
    HeldArgon2 hold;
    auto worker = std::async(std::launch::async,
                             [&] { return reader.decryptStringFromBytesVerX(seven); });
    hold.waitUntilHeld();
    // The held reading has read its header, and keeps it to itself.
    EXPECT_EQ(reader.getDecryptAlgorithmCode(), 0);
    const bool finished = finishesWhileHeld(hold, [&] {
        EXPECT_EQ(reader.decryptStringFromBytesVerX(three), long3);
        EXPECT_EQ(reader.getDecryptAlgorithmCode(), 3);
        EXPECT_TRUE(Access::lastDecZipped(reader));
    });
    EXPECT_TRUE(finished) << "the second reading waited for the held one";
    EXPECT_EQ(worker.get(), u"seven");
    EXPECT_EQ(reader.getDecryptAlgorithmCode(), 7);
    EXPECT_FALSE(Access::lastDecZipped(reader));
}

// Copies of the master keys race with wiping and replacing them: every copy is whole (the keys
// it derives are the session's) or there is none ("Master Key is NULL"); a torn copy would fail
// the integrity check or derive other keys. Run under ThreadSanitizer as well.
TEST(SessionConcurrency, WipingRacesCopiesOfTheKeys) {
    const QuickArgon2 quick;
    Encryptor session(kPassword, 0, 2, true);
    const ByteArray salt(16, 7);
    const auto derive = [&] {
        return session.deriveParamsArgon2id(salt, std::nullopt, 32, 16, std::nullopt, 2, 3);
    };
    const Encryptor::MessageKeys reference = derive();
    const std::u16string hash = session.getCurrentKeyHash();
    const ByteArray stegoKey = Access::steganogramKey(session, 16, 9);

    std::atomic<bool> stop{false};
    std::atomic<int> whole{0}, none{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&] {
            while (!stop) {
                try {
                    const Encryptor::MessageKeys keys = derive();
                    EXPECT_EQ(keys.key, reference.key);
                    EXPECT_EQ(keys.nonce, reference.nonce);
                    ++whole;
                } catch (const FatalError& e) {
                    EXPECT_EQ(e.getMessage(), "MKE Error: Master Key is NULL");
                    ++none;
                }
            }
        });
    }
    threads.emplace_back([&] {
        while (!stop) {
            try {
                EXPECT_EQ(session.getCurrentKeyHash(), hash);
            } catch (const NullReferenceError&) {
            }
            session.verifyCurrentPassword(kPassword);
            try {
                EXPECT_EQ(Access::steganogramKey(session, 16, 9), stegoKey);
            } catch (const FatalError& e) {
                EXPECT_EQ(e.getMessage(), "MKE Error: Master Key is NULL");
            }
        }
    });
    std::vector<ByteArray> envelopes;
    threads.emplace_back([&] {
        while (!stop) {
            try {
                envelopes.push_back(session.encryptStringToBytesVer3(u"sealed in a race", false));
            } catch (const FatalError& e) {
                EXPECT_EQ(e.getMessage(), "MKE Error: Master Key is NULL");
            }
        }
    });
    // 300 rounds at least, and on a loaded machine as many more as it takes the workers to finish
    // one derivation among them (within a bound, so that a worker that never ends still fails).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int round = 0; round < 300 || (whole + none == 0 && std::chrono::steady_clock::now() < deadline);
         ++round) {
        session.wipeMasterKeys();
        std::this_thread::yield();
        session.generateL0PasswordHash(kPassword);
        std::this_thread::yield();
    }
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_GT(whole + none, 0);
    for (const ByteArray& envelope : envelopes)
        EXPECT_EQ(session.decryptStringFromBytesVerX(envelope), u"sealed in a race");
    EXPECT_EQ(session.getCurrentKeyHash(), hash);
}

}  // namespace
}  // namespace encengine
