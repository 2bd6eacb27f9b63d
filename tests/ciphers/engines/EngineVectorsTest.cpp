// Published and independently made vectors for the Serpent, Twofish, RC6, Blowfish, GOST 28147-89
// and SHACAL-2 engines; every record is checked in both directions.
#include <gtest/gtest.h>

#include "encengine/ciphers/engines/BlowfishEngine.h"
#include "encengine/ciphers/engines/GOST28147Engine.h"
#include "encengine/ciphers/engines/RC6Engine.h"
#include "encengine/ciphers/engines/SerpentEngine.h"
#include "encengine/ciphers/engines/Shacal2Engine.h"
#include "encengine/ciphers/engines/TwofishEngine.h"
#include "encengine/foundation/ParametersWithSBox.h"
#include "tests/ciphers/engines/EngineTestUtil.h"
#include "tests/common/TestSupport.h"

namespace encengine {
namespace {

using namespace test;

// A family gives its test name, the vector file it reads, and a factory that makes a new unkeyed
// engine for each record.
struct Family {
    std::string name;
    std::string file;
    std::function<std::unique_ptr<BlockCipher>()> make;
};

// gtest uses this printer to show a parameter in messages, so a failing case shows the family
// name.
void PrintTo(const Family& family, std::ostream* os) {
    *os << family.name;
}

template <typename Engine>
std::function<std::unique_ptr<BlockCipher>()> maker() {
    return [] { return std::make_unique<Engine>(); };
}

class EngineVectors : public ::testing::TestWithParam<Family> {};

// Only records with an "sbox" field get ParametersWithSBox. The named S-box is widened char by
// char into a u16string for getSBox and then copied into a shared array.
CipherParametersPtr paramsOf(const VectorRecord& record) {
    auto key = keyParam(record.bytes("key"));
    if (!record.has("sbox")) return key;
    const std::string& name = record.text("sbox");
    auto sBox = std::make_shared<ByteArray>(
        GOST28147Engine::getSBox(std::u16string(name.begin(), name.end())));
    return std::make_shared<ParametersWithSBox>(key, sBox);
}

TEST_P(EngineVectors, EncryptAndDecryptEveryRecord) {
    const Family& family = GetParam();
    const auto records = readVectorFile(family.file);
    ASSERT_FALSE(records.empty());
    for (const auto& record : records) {
        SCOPED_TRACE(family.file + " record at line " + std::to_string(record.line));
        const ByteArray plain = record.bytes("plain");
        const ByteArray cipher = record.bytes("cipher");
        auto engine = family.make();
        // Catches a vector file whose blocks do not fit the engine before any processing.
        ASSERT_EQ(static_cast<std::size_t>(engine->getBlockSize()), plain.size());
        EXPECT_EQ(toHex(processOne(*engine, true, paramsOf(record), plain)), toHex(cipher));
        // The same engine is re-keyed for decryption with freshly built parameters, so init must
        // fully replace the first key.
        EXPECT_EQ(toHex(processOne(*engine, false, paramsOf(record), cipher)), toHex(plain));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Engines, EngineVectors,
    ::testing::Values(Family{"Serpent", "serpent/serpent.vec", maker<SerpentEngine>()},
                      Family{"Twofish", "twofish/twofish.vec", maker<TwofishEngine>()},
                      Family{"RC6", "rc6/rc6.vec", maker<RC6Engine>()},
                      Family{"Blowfish", "blowfish/blowfish.vec", maker<BlowfishEngine>()},
                      Family{"GOST28147", "gost28147/gost28147.vec", maker<GOST28147Engine>()},
                      Family{"Shacal2", "shacal2/shacal2.vec", maker<Shacal2Engine>()}),
    [](const ::testing::TestParamInfo<Family>& info) { return info.param.name; });

// Both SHACAL-2 encryption paths (the processor's SHA-256 instructions where present, and the
// portable rounds) give the published results.
TEST(Shacal2Engine, PortableRoundsMatchTheVectors) {
    // The switch is process-wide. EXPECT_EQ does not leave the test, so the restore at the end
    // always runs.
    Shacal2Engine::setHardwareRoundsEnabled(false);
    for (const auto& record : readVectorFile("shacal2/shacal2.vec")) {
        Shacal2Engine engine;
        EXPECT_EQ(
            toHex(processOne(engine, true, keyParam(record.bytes("key")), record.bytes("plain"))),
            toHex(record.bytes("cipher")))
            << "line " << record.line;
    }
    Shacal2Engine::setHardwareRoundsEnabled(true);
}

}  // namespace
}  // namespace encengine
