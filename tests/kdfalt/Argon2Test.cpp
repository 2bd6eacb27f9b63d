/*
 * Tests the engine's Argon2 against a file of published vectors and against libargon2 through the
 * helpers in Peers.h, and checks the Argon2id provider with the engine's cost settings. Beyond the
 * hash values, it pins down side effects a caller depends on: which input arrays are wiped and
 * when, the fixed order in which parameters are checked, that a failed check leaves a preset
 * output untouched, and that memory that cannot be allocated raises Argon2Exception. Smaller tests
 * cover type names and setters, the printed summary, the hex and little-endian helpers, and how
 * the lane join reports a failed task.
 */
#include <gtest/gtest.h>

#include <future>
#include <limits>
#include <sstream>

#include "encengine/kdfalt/Argon2.h"
#include "encengine/kdfalt/Argon2Exception.h"
#include "encengine/kdfalt/Argon2Factory.h"
#include "encengine/kdfalt/Argon2Provider.h"
#include "encengine/kdfalt/FillMemory.h"
#include "encengine/kdfalt/FillSegment.h"
#include "encengine/kdfalt/Instance.h"
#include "encengine/kdfalt/Util.h"
#include "tests/common/Expect.h"
#include "tests/common/TestSupport.h"
#include "tests/kdfalt/Peers.h"

namespace encengine::argon2 {
namespace {

using test::hex;
using test::toHex;

// Each call wraps a fresh copy, so one array can be handed to several hashes in a row even though
// every hash wipes what it is given.
ByteArrayPtr shared(const ByteArray& bytes) {
    return std::make_shared<ByteArray>(bytes);
}

// Without secret and associated data, version 0x13.
ByteArray libargon2Raw(int type, int t, int m, int p, const ByteArray& password,
                       const ByteArray& salt, int outputLength) {
    test::Argon2Call call;
    call.type = type;
    call.iterations = t;
    call.memoryKiB = m;
    call.lanes = p;
    call.password = password;
    call.salt = salt;
    call.outputLength = outputLength;
    return test::libargon2(call);
}

TEST(Argon2, Rfc9106Vectors) {
    for (const auto& v : test::readVectorFile("argon2/rfc9106.vec")) {
        SCOPED_TRACE(v.text("name"));
        const auto password = shared(v.bytes("password"));
        const auto salt = shared(v.bytes("salt"));
        const auto secret = shared(v.bytes("secret"));
        const auto additional = shared(v.bytes("additional"));
        Argon2 argon2 = Argon2Factory::create();
        // The output length is half the tag's hex length (a 64-character tag asks for 32 bytes),
        // so the hex text returned by hash can be compared with the tag as it stands.
        argon2.setType(Argon2Type::valueOf(v.text("type")))
            .setVersion(static_cast<int>(v.number("version")))
            .setIterations(static_cast<int>(v.number("iterations")))
            .setMemoryInKiB(static_cast<int>(v.number("memory")))
            .setParallelism(static_cast<int>(v.number("lanes")))
            .setOutputLength(static_cast<int>(v.text("tag").size() / 2))
            .setSecret(secret)
            .setAdditional(additional);
        EXPECT_EQ(argon2.hash(password, salt), v.text("tag"));
        // Every input array the caller handed over is wiped.
        for (const auto& input : {password, salt, secret, additional})
            EXPECT_EQ(*input, ByteArray(input->size()));
    }
}

TEST(Argon2, DefaultsAgreeWithTheLibrary) {
    const ByteArray password = test::bytesOf("correct horse");
    const ByteArray salt = test::bytesOf("battery staple");
    Argon2 argon2;
    EXPECT_EQ(argon2.getType(), Argon2Type::Argon2i);
    EXPECT_EQ(argon2.getMemory(), 4096);
    const std::string text = argon2.hash(shared(password), shared(salt));
    EXPECT_EQ(text.size(), 64U);
    // The library call spells out the defaults in use: Argon2i (1), 3 passes, 4096 KiB, one lane
    // and 32 bytes, which is why the text has 64 hex characters.
    EXPECT_EQ(text, toHex(libargon2Raw(1, 3, 4096, 1, password, salt, 32)));
    // Raw bytes through hashBytes and the UTF-16 string overload give the same result, so the
    // string overload must encode these characters to the same bytes as bytesOf.
    EXPECT_EQ(toHex(Argon2().hashBytes(shared(password), shared(salt))), text);
    EXPECT_EQ(Argon2().hash(u"correct horse", u"battery staple"), text);
    // hash records how long it ran, so the duration is positive after a call.
    EXPECT_GT(argon2.getDuration(), 0.0);
}

TEST(Argon2Provider, Argon2idWithTheEngineCostAsTheLibraryComputesIt) {
    const ByteArray password = test::bytesOf("pass phrase");
    const ByteArray salt(16, 0x11);
    const Argon2Params te = Argon2Params::getParametersForTE(3);
    // The engine's parameter object maps getT, getM and getH onto libargon2's passes, KiB and
    // lanes.
    EXPECT_EQ(toHex(Argon2Provider::Argon2idHash(password, salt, te, 32)),
              toHex(libargon2Raw(2, te.getT(), te.getM(), te.getH(), password, salt, 32)));
    const Argon2Params custom = Argon2Params::createCustomParameters(2, 100, 3);
    // A 70-byte output goes past a single 64-byte BLAKE2b digest, so the longer tag path is
    // checked against the library too.
    EXPECT_EQ(toHex(Argon2Provider::Argon2idHash(password, salt, custom, 70)),
              toHex(libargon2Raw(2, 2, 100, 3, password, salt, 70)));
    // The caller's arrays stay as they were.
    EXPECT_EQ(password, test::bytesOf("pass phrase"));
    EXPECT_EQ(salt, ByteArray(16, 0x11));

    // The pointer overload refuses a null for each of password, salt and parameters in turn, each
    // with NullReferenceError.
    EXPECT_THROW(Argon2Provider::Argon2idHash(nullptr, &salt, &te, 32), NullReferenceError);
    EXPECT_THROW(Argon2Provider::Argon2idHash(&password, nullptr, &te, 32), NullReferenceError);
    EXPECT_THROW(Argon2Provider::Argon2idHash(&password, &salt, nullptr, 32), NullReferenceError);
    // An object made without values holds -1 everywhere, which validation refuses.
    EXPECT_THROW(Argon2Provider::Argon2idHash(password, salt, Argon2Params(), 32),
                 Argon2InvalidParameterException);
}

TEST(Argon2, EmptyPasswordIsHashed) {
    const ByteArray salt = test::bytesOf("saltsalt");
    const auto password = shared(ByteArray());
    Argon2 argon2;
    // 64 KiB over 2 lanes is 32 KiB per lane, above the minimum.
    argon2.setType(Argon2Type::Argon2id).setMemoryInKiB(64).setParallelism(2).setIterations(1);
    EXPECT_EQ(argon2.hash(password, shared(salt)),
              toHex(libargon2Raw(2, 1, 64, 2, ByteArray(), salt, 32)));
    // An empty password is hashed rather than refused, and wiping an empty array leaves it empty.
    EXPECT_TRUE(password->empty());
}

TEST(Argon2, MemoryOfTwoBlocksPerLane) {
    Argon2 argon2;
    argon2.setParallelism(3).setMemoryInKiB(6).setPassword(shared({1})).setSalt(shared({2}));
    // Laid out as 8 blocks per lane ...
    EXPECT_EQ(Instance(argon2).getMemoryBlocks(), 24);
    const std::string small = argon2.hash();
    // ... while H0 keeps the memory as set, so 24 KiB set explicitly is another hash.
    argon2.setMemoryInKiB(24).setPassword(shared({1})).setSalt(shared({2}));
    EXPECT_NE(argon2.hash(), small);

    // 5 KiB is below 2 KiB for each of the 3 lanes (6), so validation refuses it before any memory
    // is laid out.
    argon2.setMemoryInKiB(5).setPassword(shared({1})).setSalt(shared({2}));
    EXPECT_THROW(argon2.hash(), Argon2InvalidParameterException);
}

TEST(Argon2, ValidationInCheckOrder) {
    struct Case {
        int lanes;
        int memory;
        int iterations;
        bool password;
        bool salt;
        int outputLength;
        const char* message;  // null: NullReferenceError
    };
    // The cases follow the order of the checks: parallelism, memory, iterations, password, salt,
    // output length, and each case passes every check before the one it names. For example,
    // 33554431 is one less than 2 x 16777216, so the largest accepted parallelism fails on memory,
    // while 4 lanes fail at 7 KiB and pass at 8.
    const std::vector<Case> cases = {
        {0, 0, 0, false, false, 0, Constants::Messages::P_MIN_MSG},
        {-1, 4096, 3, true, true, 32, Constants::Messages::P_MIN_MSG},
        {16777217, 0, 0, false, false, 0, Constants::Messages::P_MAX_MSG},
        {std::numeric_limits<int>::max(), 0, 3, true, true, 32, Constants::Messages::P_MAX_MSG},
        // The largest parallelism passes its checks and fails on memory.
        {16777216, 33554431, 0, false, false, 0, Constants::Messages::M_MIN_MSG},
        {4, 7, 0, false, false, 0, Constants::Messages::M_MIN_MSG},
        {1, -8, 3, true, true, 32, Constants::Messages::M_MIN_MSG},
        {4, 8, 0, false, false, 0, Constants::Messages::T_MIN_MSG},
        {1, 8, -1, true, true, 32, Constants::Messages::T_MIN_MSG},
        {1, 8, 1, false, true, 0, nullptr},
        {1, 8, 1, true, false, 0, nullptr},
        {1, 8, 1, true, true, 0, Constants::Messages::OUTLEN_MIN_MSG},
        {1, 8, 1, true, true, -4, Constants::Messages::OUTLEN_MIN_MSG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.lanes << " lanes, " << c.memory << " KiB, " << c.iterations << " passes, "
                     << c.outputLength << " bytes");
        Argon2 argon2;
        // A preset one-byte output lets the test see afterwards that a refused hash wrote nothing.
        argon2.setOutput(shared({9}));
        const auto password = shared({1, 2, 3});
        if (c.password) argon2.setPassword(password);
        if (c.salt) argon2.setSalt(shared({4, 5}));
        argon2.setParallelism(c.lanes)
            .setMemoryInKiB(c.memory)
            .setIterations(c.iterations)
            .setOutputLength(c.outputLength);
        // Both exception types are caught so each case can decide which one was right; a null
        // message in the table stands for NullReferenceError.
        try {
            argon2.hash();
            FAIL() << "accepted";
        } catch (const Argon2InvalidParameterException& e) {
            ASSERT_NE(c.message, nullptr) << e.getMessage();
            EXPECT_EQ(e.getMessage(), c.message);
        } catch (const NullReferenceError&) {
            EXPECT_EQ(c.message, nullptr);
        }
        // Nothing was computed, and the inputs were wiped all the same.
        EXPECT_EQ(*argon2.getOutput(), ByteArray{9});
        if (c.password) {
            EXPECT_EQ(*password, ByteArray(3));
        }
    }
}

TEST(Argon2, MemoryThatCannotBeHadIsAnError) {
    const auto password = shared({1, 2, 3});
    Argon2 argon2;
    argon2.setMemoryInKiB(std::numeric_limits<int>::max())
        .setPassword(password)
        .setSalt(shared({1}));
    // 2147483644 is the requested 2147483647 rounded down to a multiple of 4; the password is
    // wiped even though this hash fails.
    EXPECT_TRUE(test::raises<Argon2Exception>(
        [&] { argon2.hash(); }, "Argon2 working memory of 2147483644 KiB cannot be allocated"));
    EXPECT_EQ(*password, ByteArray(3));
}

// Unlike hash, argon2_hash wipes the password only when clearMemory is set, and it writes the
// 32-byte output either way.
TEST(Argon2, ArgonHashWipesOnlyWithClearMemory) {
    for (const bool clearMemory : {true, false}) {
        const auto password = shared({1, 2, 3});
        Argon2 argon2;
        argon2.setMemoryInKiB(8).setIterations(1).setPassword(password).setSalt(shared({1}));
        argon2.setClearMemory(clearMemory);
        argon2.argon2_hash();
        EXPECT_EQ(*password == ByteArray(3), clearMemory);
        EXPECT_EQ(argon2.getOutput()->size(), 32U);
    }
}

TEST(Argon2, XorIntoOldBlocksFromTheSecondPassExceptVersion10) {
    Argon2 argon2;
    for (const int version : {0x10, 0x13, 0x11, 0}) {
        argon2.setVersion(version);
        // The same Argon2 object is reset through chained setters for each version, so only the
        // version differs between the instances.
        const Instance instance(argon2.setMemoryInKiB(8).setIterations(2));
        EXPECT_FALSE(FillSegment::isWithXor(instance, Position{0, 0, 0, 0}));
        // Only version 0x10 turns the xor off at the later position; 0x11 and 0 behave like 0x13
        // here.
        EXPECT_EQ(FillSegment::isWithXor(instance, Position{1, 0, 3, 0}), version != 0x10);
    }
}

TEST(Argon2, TypesAndSettings) {
    EXPECT_EQ(Argon2Type::values()[2].name(), "Argon2id");
    EXPECT_EQ(Argon2Type::valueOf("Argon2d").ordinal(), 0);
    // valueOf needs the exact name with its capitals: lower case, a bare "Argon2" and the empty
    // string all raise InvalidArgumentError.
    for (const char* name : {"argon2i", "Argon2", ""})
        EXPECT_THROW(Argon2Type::valueOf(name), InvalidArgumentError);

    Argon2 argon2;
    EXPECT_EQ(argon2.setMemory(12).getMemory(), 4096);
    EXPECT_EQ(argon2.setMemory(44).getMemory(), 4096);
    EXPECT_EQ(argon2.setMemory(31).getMemory(), std::numeric_limits<int>::min());
    // An unset secret reports length 0, while an unset password or output raises
    // NullReferenceError when asked about.
    EXPECT_EQ(argon2.getSecretLength(), 0);
    EXPECT_THROW(argon2.getPasswordLength(), NullReferenceError);
    EXPECT_THROW(argon2.getOutputString(), NullReferenceError);
    EXPECT_EQ(argon2.getCharset(), "UTF-8");
    // é is c3 a9 in UTF-8, while a lone surrogate cannot be encoded and raises InvalidStateError.
    EXPECT_EQ(Argon2::toByteArray(u"\u00e9t\u00e9", "UTF-8"), hex("c3a974c3a9"));
    EXPECT_THROW(Argon2::toByteArray(u"\xd800", "UTF-8"), InvalidStateError);
}

TEST(Argon2, PrintSummary) {
    Argon2 argon2;
    argon2.setOutput(shared({0x0a, -1}));
    std::ostringstream all;
    argon2.printSummary(all);
    // The full summary prints the output as hex (the byte -1 as ff), the encoded line as a tab
    // followed by a space, and the duration, which is 0 because nothing was hashed.
    EXPECT_EQ(
        all.str(),
        "Type:\t\tArgon2i\nIterations:\t3\nMemory:\t\t4096 KiB\nParallelism:\t1\nHash:\t\t0aff\n"
        "Encoded:\t \n0 seconds\n");
    std::ostringstream raw;
    argon2.setRawOnly(true);
    argon2.printSummary(raw);
    EXPECT_EQ(raw.str(), "0aff\n");
    std::ostringstream encoded;
    // rawOnly stays set, so when both flags are on only the encoded line is printed, and here it
    // is empty.
    argon2.setEncodedOnly(true);
    argon2.printSummary(encoded);
    EXPECT_EQ(encoded.str(), "\n");
}

TEST(Argon2Util, HexAndLittleEndian) {
    EXPECT_EQ(Util::hexStringToByteArray("0aFf10"), hex("0aff10"));
    // A character that is no digit counts as -1.
    EXPECT_EQ(Util::hexStringToByteArray("zz"), ByteArray{-17});
    // A string of odd length raises IndexError, since its last character has no partner.
    EXPECT_THROW(Util::hexStringToByteArray("abc"), IndexError);
    EXPECT_EQ(Util::bytesToHexString(hex("00ab")), "00ab");
    EXPECT_EQ(Util::intToLong(-1), 0xFFFFFFFFLL);
    EXPECT_EQ(Util::intToLittleEndianBytes(0x01020304), hex("04030201"));
    EXPECT_EQ(Util::longToLittleEndianBytes(-2), hex("feffffffffffffff"));
    // Only the first 8 of the 9 bytes are read, least significant first.
    EXPECT_EQ(Util::littleEndianBytesToLong(hex("0102030405060708ff")), 0x0807060504030201LL);
}

// The first future holds a value and the second an exception; joinThreads rethrows the failure as
// a RuntimeError that carries the same message and keeps the IndexError as its cause, and it
// releases the instance's memory.
TEST(Argon2Pool, AFailedLaneTaskWipesTheInstanceAndNamesTheCause) {
    Argon2 argon2;
    Instance instance(argon2.setMemoryInKiB(8));
    std::vector<std::future<void>> futures;
    std::promise<void> fine;
    fine.set_value();
    futures.push_back(fine.get_future());
    std::promise<void> failed;
    failed.set_exception(std::make_exception_ptr(IndexError("lane 3")));
    futures.push_back(failed.get_future());
    try {
        FillMemory::joinThreads(instance, futures);
        FAIL() << "accepted";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.getMessage(), "lane 3");
        EXPECT_THROW(std::rethrow_exception(e.getCause()), IndexError);
    }
    EXPECT_EQ(instance.getMemory(), nullptr);
}

}  // namespace
}  // namespace encengine::argon2
