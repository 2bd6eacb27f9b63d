// Failures shared by the six engines: exact messages and classes, and the promise that a
// rejected init leaves an engine exactly as it was.
#include <gtest/gtest.h>

#include "encengine/ciphers/engines/BlowfishEngine.h"
#include "encengine/ciphers/engines/GOST28147Engine.h"
#include "encengine/ciphers/engines/RC6Engine.h"
#include "encengine/ciphers/engines/SerpentEngine.h"
#include "encengine/ciphers/engines/Shacal2Engine.h"
#include "encengine/ciphers/engines/TwofishEngine.h"
#include "encengine/foundation/ParametersWithIV.h"
#include "encengine/foundation/ParametersWithSBox.h"
#include "tests/ciphers/engines/EngineTestUtil.h"
#include "tests/common/TestSupport.h"

namespace encengine {
namespace {

using namespace test;

struct Kind {
    std::string name;
    std::function<std::unique_ptr<BlockCipher>()> make;
    int keyLength;  // the catalogue's key length
    std::string notInitialised;
};

template <typename Engine>
Kind kind(const std::string& name, int keyLength, const std::string& notInitialised) {
    return {name, [] { return std::make_unique<Engine>(); }, keyLength, notInitialised};
}

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all{
        kind<SerpentEngine>("Serpent", 32, "Serpent not initialised"),
        kind<TwofishEngine>("Twofish", 32, "Twofish not initialised"),
        kind<RC6Engine>("RC6", 32, "RC6 engine not initialised"),
        kind<BlowfishEngine>("Blowfish", 56, "Blowfish not initialised"),
        kind<GOST28147Engine>("GOST28147", 32, "GOST28147 engine not initialised"),
        kind<Shacal2Engine>("Shacal2", 64, "Shacal2 not initialised"),
    };
    return all;
}

// The edges of the buffer checks (the shared contract covers the short-buffer messages).
TEST(EngineFailures, BufferEdges) {
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        auto engine = k.make();
        engine->init(true, keyParam(pseudoRandomBytes(k.keyLength, 1)));
        const int b = engine->getBlockSize();
        ByteArray in(b + 3), out(b + 3);
        EXPECT_EQ(engine->processBlock(in, 3, out, 3),
                  b);  // the block ends exactly at the array end
        EXPECT_TRUE(raises<DataLengthException>([&] { engine->processBlock(in, 4, out, 0); },
                                                "input buffer too short"));
        // An offset whose sum with the block size wraps around, or a negative one, is an index
        // error and reads nothing.
        EXPECT_TRUE(raises<IndexError>([&] { engine->processBlock(in, 0x7FFFFFFF, out, 0); }));
        EXPECT_TRUE(raises<IndexError>([&] { engine->processBlock(in, 0, out, 0x7FFFFFFE); }));
        EXPECT_TRUE(raises<IndexError>([&] { engine->processBlock(in, -1, out, 0); }));
        EXPECT_TRUE(raises<IndexError>([&] { engine->processBlock(in, 0, out, -1); }));
    }
}

TEST(EngineFailures, NullParameters) {
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        auto engine = k.make();
        if (k.name == "GOST28147") {
            engine->init(true, nullptr);  // accepted, and the engine stays unkeyed
            ByteArray block(8);
            EXPECT_TRUE(
                raises<InvalidStateError>([&] { processOne(*engine, block); }, k.notInitialised));
        } else if (k.name == "Shacal2") {
            EXPECT_TRUE(raises<InvalidArgumentError>([&] { engine->init(true, nullptr); },
                                                     "only simple KeyParameter expected."));
        } else {
            EXPECT_TRUE(raises<NullReferenceError>([&] { engine->init(true, nullptr); }));
        }
    }
}

// Each refused init, after a good one for encryption: the engine must go on encrypting with the
// first key. The same refusals on a fresh engine leave it unkeyed.
TEST(EngineFailures, RejectedInitChangesNothing) {
    auto gostWith = [](int keyLength, int sBoxLength) -> CipherParametersPtr {
        return std::make_shared<ParametersWithSBox>(keyParam(pseudoRandomBytes(keyLength, 9)),
                                                    std::make_shared<ByteArray>(sBoxLength, 3));
    };
    const std::map<std::string, std::vector<CipherParametersPtr>> refused{
        {"Serpent",
         {keyParam(pseudoRandomBytes(5, 2)), keyParam(pseudoRandomBytes(36, 2)), keyParam({})}},
        {"Twofish", {keyParam(pseudoRandomBytes(7, 2)), keyParam(pseudoRandomBytes(40, 2))}},
        {"RC6", {keyParam({})}},
        {"Blowfish", {keyParam({})}},
        {"GOST28147", {keyParam(pseudoRandomBytes(31, 2)), gostWith(33, 128), gostWith(32, 127)}},
        {"Shacal2", {keyParam(pseudoRandomBytes(20, 2)), keyParam(pseudoRandomBytes(72, 2))}},
    };
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        std::vector<CipherParametersPtr> bad = refused.at(k.name);
        bad.push_back(std::make_shared<ParametersWithIV>(
            keyParam(pseudoRandomBytes(k.keyLength, 2)), ByteArray(8)));
        auto engine = k.make();
        const ByteArray block = pseudoRandomBytes(engine->getBlockSize(), 5);
        const ByteArray expected =
            processOne(*engine, true, keyParam(pseudoRandomBytes(k.keyLength, 1)), block);
        for (std::size_t i = 0; i < bad.size(); ++i) {
            SCOPED_TRACE("refused parameters #" + std::to_string(i));
            EXPECT_THROW(engine->init(false, bad[i]), RuntimeError);
            EXPECT_EQ(toHex(processOne(*engine, block)), toHex(expected));

            auto fresh = k.make();
            EXPECT_THROW(fresh->init(true, bad[i]), RuntimeError);
            EXPECT_THROW(processOne(*fresh, block), InvalidStateError);
        }
    }
}

}  // namespace
}  // namespace encengine
