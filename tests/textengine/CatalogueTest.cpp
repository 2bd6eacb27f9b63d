/*
 * Checks the algorithm catalogue's rows against a table kept here, then the cascade row's split of
 * key and counter across its members, the default row and the picker positions. It then checks the
 * cipher provider's engines and modes by code, and the counter arithmetic. Code 9 is the cascade.
 * It is the only row with nested algorithms and splits. The provider builds no single engine for
 * it, so its getters return empty and its keyed builders throw NullReferenceError. Every test
 * reads the catalogue through static calls only and shares no state with the others.
 */
#include <gtest/gtest.h>

#include "encengine/foundation/Exceptions.h"
#include "encengine/textengine/AlgorithmCatalogue.h"
#include "encengine/textengine/CipherProvider.h"
#include "encengine/textengine/CounterCTR.h"
#include "tests/common/TestSupport.h"

namespace encengine {
namespace {

using test::hex;

// One catalogue row as expected here: sizes are in bits as the bean reports them, and the byte
// lengths are what the tests derive from them (keySize / 8, getBlockSizeInBytes).
struct Row {
    int innerCode;
    const char16_t* code;
    int keySize, blockSize, tweakSize;
    const char16_t* shortComment;
    const char16_t* comment;
    int keyBytes, nonceBytes, tagBytes;
};

// Ordered by code, because TenRows indexes the catalogue's list by innerCode, so that list must
// hold the beans in code order too.
const Row kRows[] = {
    {0, u"AES-256", 256, 128, 0, u"AES-256", u"AES (256 bit)", 32, 16, 16},
    {1, u"RC6-256", 256, 128, 0, u"RC6-256", u"RC6 (256 bit)", 32, 16, 16},
    {2, u"Serpent-256", 256, 128, 0, u"SERPENT-256", u"Serpent (256 bit)", 32, 16, 16},
    {3, u"BLOWFISH-256", 256, 64, 0, u"BLOWFISH-256", u"Blowfish (256 bit)", 32, 8, 8},
    {4, u"TWOFISH-256", 256, 128, 0, u"TWOFISH-256", u"Twofish (256 bit)", 32, 16, 16},
    {5, u"GOST28147-256", 256, 64, 0, u"GOST-256", u"GOST28147 (256 bit)", 32, 8, 8},
    {6, u"BLOWFISH-448", 448, 64, 0, u"BLOWFISH-448", u"Blowfish (448 bit)", 56, 8, 8},
    {7, u"THREEFISH-1024", 1024, 1024, 128, u"THREEFISH-1024", u"Threefish (1024 bit)", 128, 128,
     32},
    {8, u"SHACAL2-512", 512, 256, 0, u"SHACAL2-512", u"SHACAL-2 (512 bit)", 64, 32, 32},
    {9, u"C4-2048", 2048, 1536, 0, u"C4-2048", u"Tessaly C4 (2048 bit)", 256, 192, 32},
};

// Each row is reached three ways (list position, byCode map, getAlgorithmBean), and all three must
// give the same bean pointer. Codes outside 0..9 give nullptr rather than throwing.
TEST(AlgorithmCatalogue, TenRows) {
    const auto& books = AlgorithmCatalogue::getAlgorithmsCodeBooks();
    ASSERT_EQ(books.list.size(), std::size(kRows));
    ASSERT_EQ(books.byCode.size(), std::size(kRows));
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.innerCode);
        const auto& bean = books.list[static_cast<std::size_t>(r.innerCode)];
        EXPECT_EQ(books.byCode.at(r.innerCode), bean);
        EXPECT_EQ(AlgorithmCatalogue::getAlgorithmBean(r.innerCode), bean);
        EXPECT_EQ(bean->getInnerCode(), r.innerCode);
        EXPECT_EQ(bean->getStringCode(), std::u16string(r.code));
        EXPECT_EQ(bean->getKeySize(), r.keySize);
        EXPECT_EQ(bean->getBlockSize(), r.blockSize);
        // The nonce is one block: a 128-bit block gives 16 bytes, Threefish's 1024-bit block 128,
        // C4's 1536-bit block 192.
        EXPECT_EQ(bean->getBlockSizeInBytes(), r.nonceBytes);
        EXPECT_EQ(bean->getKeySize() / 8, r.keyBytes);
        EXPECT_EQ(bean->getTweakSize(), r.tweakSize);
        EXPECT_EQ(bean->getShortComment(), r.shortComment);
        EXPECT_EQ(bean->getComment(), r.comment);
        EXPECT_FALSE(bean->isNativeCodeAvailable());
        EXPECT_EQ(bean->getNestedAlgs().has_value(), r.innerCode == 9);
        EXPECT_EQ(bean->getKeySplit().has_value(), r.innerCode == 9);
        EXPECT_EQ(bean->getNonceSplit().has_value(), r.innerCode == 9);
    }
    EXPECT_EQ(&AlgorithmCatalogue::algorithmsCodeBook(), &books.list);
    for (int code : {10, -1, 100})
        EXPECT_EQ(AlgorithmCatalogue::getAlgorithmBean(code), nullptr);
}

// Worked sums: key pieces 128+32+32+64 = 256 bytes = 2048 / 8, and counter pieces 128+16+16+32 =
// 192 bytes = 1536 / 8. Members 7, 2, 0 and 8 are the Threefish, Serpent, AES and SHACAL-2 rows.
TEST(AlgorithmCatalogue, CascadeRow) {
    const auto cascade = AlgorithmCatalogue::getAlgorithmBean(AlgorithmCatalogue::CASCADE_CODE);
    EXPECT_EQ(*cascade->getNestedAlgs(), (IntArray{7, 2, 0, 8}));
    EXPECT_EQ(*cascade->getKeySplit(), (IntArray{128, 32, 32, 64}));
    EXPECT_EQ(*cascade->getNonceSplit(), (IntArray{128, 16, 16, 32}));
    int keyBytes = 0, nonceBytes = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        keyBytes += (*cascade->getKeySplit())[i];
        nonceBytes += (*cascade->getNonceSplit())[i];
        // Every member's key piece is its own row's key, every counter piece one block.
        const auto member = AlgorithmCatalogue::getAlgorithmBean((*cascade->getNestedAlgs())[i]);
        EXPECT_EQ((*cascade->getKeySplit())[i], member->getKeySize() / 8);
        EXPECT_EQ((*cascade->getNonceSplit())[i], member->getBlockSizeInBytes());
    }
    EXPECT_EQ(keyBytes, cascade->getKeySize() / 8);
    EXPECT_EQ(nonceBytes, cascade->getBlockSizeInBytes());
}

TEST(AlgorithmCatalogue, DefaultRowAndPositions) {
    const AlgorithmBean empty;
    EXPECT_FALSE(empty.getStringCode().has_value());
    EXPECT_EQ(empty.getInnerCode(), 0);
    EXPECT_EQ(empty.getKeySize(), 0);
    EXPECT_EQ(empty.getBlockSize(), 0);
    EXPECT_EQ(empty.getTweakSize(), 0);
    EXPECT_EQ(empty.getComment(), u"");
    EXPECT_EQ(empty.getShortComment(), u"");
    EXPECT_FALSE(empty.getNestedAlgs().has_value());

    // Positions skip code 3 (BLOWFISH-256), so the nine positions map to codes 0..2 and 4..9, and
    // position 3 already gives code 4.
    const int codes[] = {0, 1, 2, 4, 5, 6, 7, 8, 9};
    for (int position = 0; position < 9; ++position) {
        EXPECT_EQ(AlgorithmCatalogue::positionToAlgCode(position), codes[position]);
    }
    // Positions outside 0..8 raise NullReferenceError rather than a range error.
    EXPECT_THROW(AlgorithmCatalogue::positionToAlgCode(9), NullReferenceError);
    EXPECT_THROW(AlgorithmCatalogue::positionToAlgCode(-1), NullReferenceError);
}

// Codes 3 and 6 report the same Blowfish engine name. Their rows differ in key size only.
TEST(CipherProvider, EnginesByCode) {
    const struct {
        int code;
        const char* name;
        int blockSize;
    } engines[] = {
        {0, "AES", 16},     {1, "RC6", 16},      {2, "Serpent", 16}, {3, "Blowfish", 8},
        {4, "Twofish", 16}, {5, "GOST28147", 8}, {6, "Blowfish", 8}, {7, "Threefish-1024", 128},
        {8, "Shacal2", 32},
    };
    for (const auto& e : engines) {
        const BlockCipherPtr engine = CipherProvider::getEngine(e.code);
        ASSERT_TRUE(engine) << e.code;
        EXPECT_EQ(engine->getAlgorithmName(), e.name);
        EXPECT_EQ(engine->getBlockSize(), e.blockSize);
        EXPECT_EQ(CipherProvider::getBaseEAXCipher(e.code)->getAlgorithmName(),
                  std::string(e.name) + "/EAX");
        EXPECT_TRUE(CipherProvider::getBaseCTRCipher(e.code));
        EXPECT_TRUE(CipherProvider::getBaseCBCCipher(e.code));
    }
    const ByteArray key(32), nonce(16);
    // Code 9 fails like the unknown codes 10 and -1: the base getters return empty pointers, and
    // every builder that takes a key and nonce throws.
    for (int code : {9, 10, -1}) {
        EXPECT_FALSE(CipherProvider::getEngine(code));
        EXPECT_FALSE(CipherProvider::getBaseEAXCipher(code));
        EXPECT_FALSE(CipherProvider::getBaseCTRCipher(code));
        EXPECT_FALSE(CipherProvider::getBaseCBCCipher(code));
        EXPECT_THROW(CipherProvider::getEAXCipher(true, nonce, key, code, nullptr),
                     NullReferenceError);
        EXPECT_THROW(CipherProvider::getCTRCipher(true, nonce, key, code), NullReferenceError);
        EXPECT_THROW(CipherProvider::getBufferedBlockCipher(true, nonce, key, code),
                     NullReferenceError);
        EXPECT_THROW(CipherProvider::getBufferedBlockCipher(true, nonce, key, code, false),
                     NullReferenceError);
    }
}

TEST(CipherProvider, CbcAndBufferedCounter) {
    const ByteArray key = hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const ByteArray iv = hex("000102030405060708090a0b0c0d0e0f");
    const ByteArray plain = test::bytesOf("seventeen bytes!!");
    // Padded CBC: 17 bytes become two blocks and come back.
    auto enc = CipherProvider::getBufferedBlockCipher(true, iv, key, 0);
    // With AES's 16-byte block, padding turns 17 plain bytes into two blocks. processBytes and
    // doFinal together must write exactly 32 bytes.
    ByteArray c(static_cast<std::size_t>(enc->getOutputSize(17)));
    int n = enc->processBytes(plain, 0, 17, c, 0);
    n += enc->doFinal(c, n);
    ASSERT_EQ(n, 32);
    auto dec = CipherProvider::getBufferedBlockCipher(false, iv, key, 0, true);
    ByteArray p(static_cast<std::size_t>(dec->getOutputSize(32)));
    int m = dec->processBytes(c, 0, 32, p, 0);
    m += dec->doFinal(p, m);
    // The decrypt buffer is sized for 32 bytes, so trimming it to m drops the room the padding
    // took and leaves the 17 plain bytes.
    p.resize(static_cast<std::size_t>(m));
    EXPECT_EQ(p, plain);
    // Unpadded CBC takes whole blocks only.
    auto raw = CipherProvider::getBufferedBlockCipher(true, iv, key, 0, false);
    ByteArray out(16);
    raw->processBytes(plain, 0, 15, out, 0);
    // Fifteen bytes are less than one block and this cipher does not pad, so doFinal throws
    // DataLengthException instead of writing a partial block.
    EXPECT_THROW(raw->doFinal(out, 0), DataLengthException);

    // The buffered counter mode runs any length.
    auto ctr = CipherProvider::getCTRCipherBuffered(true, iv, key, 0);
    ByteArray k(17);
    int w = ctr->processBytes(plain, 0, 17, k, 0);
    w += ctr->doFinal(k, w);
    EXPECT_EQ(w, 17);
    auto back = CipherProvider::getCTRCipher(false, iv, key, 0);
    // Counter mode is its own inverse under the same key and IV, so the plain counter cipher
    // decrypts in place, with k as both input and output.
    back->processBytes(k, 0, 17, k, 0);
    EXPECT_EQ(k, plain);
}

TEST(CounterCTR, Arithmetic) {
    // add works big-endian with carry over a's length and drops the final carry: 00ff + 0001 =
    // 0100, and ff + 01 wraps to 00.
    EXPECT_EQ(CounterCTR::add(hex("00ff"), hex("0001")), hex("0100"));
    EXPECT_EQ(CounterCTR::add(hex("ff"), hex("01")), hex("00"));
    EXPECT_EQ(CounterCTR::add(hex("ffff"), hex("0001")), hex("0000"));
    EXPECT_EQ(CounterCTR::add(hex("0102"), hex("0304ff")), hex("0406"));  // only b's first bytes
    // A b shorter than a raises IndexError.
    EXPECT_THROW(CounterCTR::add(hex("0102"), hex("01")), IndexError);

    // The result holds the value's two's-complement bytes, zero-padded on the left. 1 fills
    // sixteen bytes, and 0x10000 needs three bytes (01 00 00), which come out as four with length
    // 2.
    EXPECT_EQ(CounterCTR::bigIntegerToByteArray(1, 16), hex("00000000000000000000000000000001"));
    EXPECT_EQ(CounterCTR::bigIntegerToByteArray(1, 1), hex("01"));
    EXPECT_EQ(CounterCTR::bigIntegerToByteArray(255, 4), hex("000000ff"));  // 00 ff: two bytes
    EXPECT_EQ(CounterCTR::bigIntegerToByteArray(0x10000, 2), hex("00010000"));
    // -1 is padded with zero bytes, not sign-extended with ff. With length -1, the minimal bytes
    // ff 7f of -129 come back unpadded.
    EXPECT_EQ(CounterCTR::bigIntegerToByteArray(-1, 4), hex("000000ff"));
    EXPECT_EQ(CounterCTR::bigIntegerToByteArray(-129, -1), hex("ff7f"));
    EXPECT_EQ(CounterCTR::bigIntegerToByteArray(INT64_MIN, 8), hex("8000000000000000"));
    // A zero length raises ArithmeticError with the message "/ by zero", and a length of -2 raises
    // NegativeArraySizeError.
    try {
        CounterCTR::bigIntegerToByteArray(1, 0);
        ADD_FAILURE();
    } catch (const ArithmeticError& e) {
        EXPECT_EQ(e.getMessage(), "/ by zero");
    }
    EXPECT_THROW(CounterCTR::bigIntegerToByteArray(1, -2), NegativeArraySizeError);

    // The counter adds with big-endian carry: 0xff + 1 = 0x100, then 0x100 + 0x102 = 0x202.
    const ByteArray start = hex("00000000000000ff");
    CounterCTR counter(start);
    counter.add(1);
    EXPECT_EQ(counter.getCounter(), hex("0000000000000100"));
    EXPECT_EQ(start, hex("00000000000000ff"));  // a copy was stored
    counter.add(0x0102);
    EXPECT_EQ(counter.getCounter(), hex("0000000000000202"));
    EXPECT_EQ(CounterCTR::getByteArrayCopy(start), start);
}

}  // namespace
}  // namespace encengine
