/*
 * Checks the GOST28147 engine against the shared block-cipher and EAX contract tests, then tests
 * how it handles S-boxes. getSBox looks up a 128-byte table by a name whose case does not matter,
 * and it returns a new copy on each call. ParametersWithSBox carries such a table to init, either
 * with a key or with none. The later tests trace how init combines the two. An S-box without a key
 * only swaps the table. A key alone keeps the table chosen earlier. The caller's array is copied
 * at init, so later edits to it do not reach the engine.
 */
#include <gtest/gtest.h>

#include "encengine/ciphers/engines/GOST28147Engine.h"
#include "encengine/foundation/ParametersWithIV.h"
#include "encengine/foundation/ParametersWithSBox.h"
#include "tests/ciphers/engines/EngineTestUtil.h"
#include "tests/common/TestSupport.h"

namespace encengine {
namespace {

using namespace test;

// The engine accepts only 32-byte keys, so 31 serves as the refused size. Both messages must match
// the engine's exception text exactly.
BlockCipherContract contract() {
    BlockCipherContract c;
    c.make = [] { return std::make_shared<GOST28147Engine>(); };
    c.keySizes = {32};
    c.notInitialisedMessage = "GOST28147 engine not initialised";
    c.wrongParametersMessage = "invalid parameter passed to GOST28147 init - ParametersWithIV";
    c.badKeySize = 31;
    return c;
}

// The EAX contract gets 64, the block size in bits; this engine's blocks are 8 bytes, as the later
// tests use.
ENCENGINE_BLOCK_CIPHER_CONTRACT(GOST28147, contract())
ENCENGINE_EAX_CONTRACT(GOST28147, contract(), 64)

CipherParametersPtr withSBox(CipherParametersPtr key, const std::u16string& name) {
    // Copies the named table into a new shared array, so the parameter never shares storage with
    // the registry. The key may be null to build a parameter that carries only an S-box.
    return std::make_shared<ParametersWithSBox>(
        std::move(key), std::make_shared<ByteArray>(GOST28147Engine::getSBox(name)));
}

// Row 0 of each registered table (the published parameter sets), looked up in two spellings.
TEST(GOST28147Engine, Registry) {
    // Each case pairs a name with a second spelling that differs only in case. row0 is the hex of
    // the table's first 16 bytes.
    const struct {
        std::u16string name, otherCase;
        const char* row0;
    } cases[] = {
        {u"Default", u"DEFAULT", "040a09020d08000e060b010c070f0503"},
        {u"E-TEST", u"e-test", "04020f05090100080e030b0c0d070a06"},
        {u"E-A", u"e-a", "09060302080b01070a040e0f0c000d05"},
        {u"E-B", u"e-B", "08040b0103050009020e0a0c0d06070f"},
        {u"E-C", u"e-c", "010b0c02090d000f0405080e0a070603"},
        {u"E-D", u"e-d", "0f0c020a0604050007090e0d010b0803"},
        {u"D-TEST", u"d-Test", "040a09020d08000e060b010c070f0503"},
        {u"D-A", u"d-a", "0a040506080103070d0c0e0009020b0f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        const ByteArray table = GOST28147Engine::getSBox(c.name);
        // The test reads the table as rows of 16 bytes: row 0 starts at offset 0 and the last row
        // at offset 112.
        ASSERT_EQ(table.size(), 128u);
        EXPECT_EQ(toHex(ByteArray(table.begin(), table.begin() + 16)), toHex(hex(c.row0)));
        // The other spelling must give the whole table, not just the same first row.
        EXPECT_EQ(GOST28147Engine::getSBox(c.otherCase), table);
    }
    const ByteArray defaultTable = GOST28147Engine::getSBox(u"Default");
    // Row 0 of "Default" and "D-TEST" is already equal in the cases; this compares all 128 bytes.
    EXPECT_EQ(defaultTable, GOST28147Engine::getSBox(u"D-TEST"));
    // Bytes 112 to 127, the last 16-byte row of the default table.
    EXPECT_EQ(toHex(ByteArray(defaultTable.begin() + 112, defaultTable.end())),
              "010f0d0005070a040902030e060b080c");
}

TEST(GOST28147Engine, GetSBoxReturnsACopy) {
    ByteArray table = GOST28147Engine::getSBox(u"E-A");
    table[0] = 0;
    // 9 is the first byte of E-A's row 0 in the cases above, so a new lookup still sees the
    // registry's value after the copy was changed.
    EXPECT_EQ(GOST28147Engine::getSBox(u"E-A")[0], 9);
}

TEST(GOST28147Engine, UnknownSBoxName) {
    EXPECT_TRUE(raises<InvalidArgumentError>(
        [] { GOST28147Engine::getSBox(u"E-Z"); },
        "Unknown S-Box - possible types: \"Default\", \"E-Test\", \"E-A\", \"E-B\", \"E-C\", "
        "\"E-D\", \"D-Test\", \"D-A\"."));
}

// Key length must be exactly 32, so both 31 and 33 fail. The S-box must be present and hold 128
// entries. A ParametersWithIV is refused outright.
TEST(GOST28147Engine, RefusedParameters) {
    const struct {
        const char* label;
        CipherParametersPtr params;
        const char* message;
    } cases[] = {
        {"31-byte key", keyParam(pseudoRandomBytes(31, 1)),
         "Key length invalid. Key needs to be 32 byte - 256 bit!!!"},
        {"33-byte key", keyParam(pseudoRandomBytes(33, 1)),
         "Key length invalid. Key needs to be 32 byte - 256 bit!!!"},
        {"127-entry S-box",
         std::make_shared<ParametersWithSBox>(keyParam(pseudoRandomBytes(32, 1)),
                                              std::make_shared<ByteArray>(127, 1)),
         "invalid S-box passed to GOST28147 init"},
        {"no S-box",
         std::make_shared<ParametersWithSBox>(keyParam(pseudoRandomBytes(32, 1)), nullptr),
         "invalid S-box passed to GOST28147 init"},
        {"IV", std::make_shared<ParametersWithIV>(keyParam(pseudoRandomBytes(32, 1)), ByteArray(8)),
         "invalid parameter passed to GOST28147 init - ParametersWithIV"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new engine for each case, so one refused init cannot affect the next.
        GOST28147Engine engine;
        EXPECT_TRUE(raises<InvalidArgumentError>([&] { engine.init(true, c.params); }, c.message));
    }
    // An S-box around parameters that are not a key.
    GOST28147Engine engine;
    // The inner parameter is an IV wrapper with a null key, not a key. Casting it gives
    // ClassCastError rather than InvalidArgumentError, and only the error type is checked.
    EXPECT_TRUE(raises<ClassCastError>([&] {
        engine.init(true,
                    withSBox(std::make_shared<ParametersWithIV>(nullptr, ByteArray(8)), u"E-A"));
    }));
}

TEST(GOST28147Engine, SBoxWithoutKeyOnlySwapsTheSBox) {
    const ByteArray block = pseudoRandomBytes(8, 3);
    auto key = keyParam(pseudoRandomBytes(32, 4));
    GOST28147Engine expected;
    // Reference result: the same key and E-A set in one init.
    const ByteArray withA = processOne(expected, true, withSBox(key, u"E-A"), block);

    GOST28147Engine engine;
    engine.init(true, key);
    engine.init(false, withSBox(nullptr, u"E-A"));  // direction and key stay
    // Without parameters, processOne reuses the engine's current setup. The output still equals
    // the encryption result withA.
    EXPECT_EQ(processOne(engine, block), withA);
    // A later key alone keeps the chosen S-box.
    engine.init(true, keyParam(pseudoRandomBytes(32, 4)));
    EXPECT_EQ(processOne(engine, block), withA);
    // On a fresh engine an S-box alone sets no key.
    GOST28147Engine fresh;
    fresh.init(true, withSBox(nullptr, u"E-A"));
    // No key was ever given to this engine, so processing raises InvalidStateError.
    EXPECT_THROW(processOne(fresh, block), InvalidStateError);
}

TEST(GOST28147Engine, CopiesTheCallersSBox) {
    const ByteArray block = pseudoRandomBytes(8, 3);
    auto sBox = std::make_shared<ByteArray>(GOST28147Engine::getSBox(u"E-B"));
    GOST28147Engine engine;
    const ByteArray before = processOne(
        engine, true,
        std::make_shared<ParametersWithSBox>(keyParam(pseudoRandomBytes(32, 2)), sBox), block);
    (*sBox)[5] ^= 3;
    EXPECT_EQ(processOne(engine, block), before);
}

}  // namespace
}  // namespace encengine
