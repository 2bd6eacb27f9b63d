// Steganograms of every catalogue row, and sessions exporting and importing side by side.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "encengine/textengine/Encryptor.h"
#include "tests/steganography/JpegTestSupport.h"
#include "tests/textengine/EnvelopeTestSupport.h"

namespace encengine {
namespace {

// Each algorithm code from 0 to 9 is set on one writer and hidden in the same photograph at
// quality 75. A fresh session with the same password and settings then reads the file, and it must
// recover both the text and the code from the file alone.
TEST(SteganogramBridgeSlow, EveryAlgorithmOnThePhotograph) {
    const RawImage photo = test::forestPhotograph();
    Encryptor e(u"every row", 0, 2, true);
    for (int code = 0; code <= 9; ++code) {
        SCOPED_TRACE("code " + std::to_string(code));
        e.changeCurrentAlgorithm(code);
        // The text grows with the code, so every row is tried at its own length: code 0 hides 300
        // units and code 9 hides 1650.
        const std::u16string text = envelope_test::sampleText(300 + 150 * code);
        const std::string path = test::tempPath("row" + std::to_string(code) + ".f5.jpg");
        e.exportTextToSteganogram(text, photo, path, 75);
        EXPECT_EQ(e.getDecryptAlgorithmCode(), code);
        Encryptor reader(u"every row", 0, 2, true);
        EXPECT_EQ(reader.importTextFromSteganogram(path, -1, -1), text);
        EXPECT_EQ(reader.getDecryptAlgorithmCode(), code);
    }
}

TEST(SteganogramBridgeSlow, SessionsSideBySide) {
    const RawImage photo = test::forestPhotograph();
    const RawImage carrier = test::texturedPicture(200, 150, 3);
    std::vector<std::thread> threads;
    std::vector<std::u16string> results(4);
    for (int i = 0; i < 4; ++i) {
        // The thread takes i by value and the rest by reference. It writes only its own results
        // slot, so the vector needs no lock.
        threads.emplace_back([&, i] {
            // Each thread has its own password, from "side 0" to "side 3", and its own second
            // argument i.
            Encryptor e(u"side " + std::u16string(1, static_cast<char16_t>(u'0' + i)), i, 2, true);
            const std::string path = test::tempPath("side" + std::to_string(i) + ".f5.jpg");
            const std::u16string text = envelope_test::sampleText(100 + 40 * i);
            // Even threads use the shared photograph and odd ones the 200 x 150 textured carrier,
            // so two sessions write into each picture at once.
            e.exportTextToSteganogram(text, i % 2 == 0 ? photo : carrier, path, 80);
            results[i] = e.importTextFromSteganogram(path, -1, -1) == text ? u"same" : u"different";
        });
    }
    // Every join must finish before results is read below.
    for (auto& t : threads)
        t.join();
    for (const auto& r : results)
        EXPECT_EQ(r, u"same");
}

}  // namespace
}  // namespace encengine
