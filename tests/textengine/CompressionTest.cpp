/*
 * Exercises the LZMA and zlib wrappers: round trips over empty, one-byte, repetitive text and
 * random inputs, the exact headers the encoders write, decoding of streams made by other tools,
 * and the error raised for each kind of damaged input. readFile, randomBytes, wordy and cut build
 * the inputs, and every fault is expected as a DataFormatError whose message names the stage that
 * rejected it. The LZMA cases rely on a 13-byte header: one properties byte, a four-byte
 * little-endian dictionary size at offsets 1 to 4, and an eight-byte little-endian length at
 * offsets 5 to 12.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "encengine/foundation/Exceptions.h"
#include "encengine/textengine/LzmaStream.h"
#include "encengine/textengine/ZlibStream.h"
#include "tests/common/Expect.h"
#include "tests/common/TestSupport.h"

namespace encengine {
namespace {

using test::raises;

// Reads a test data file whole as raw bytes; a file that will not open is recorded as a non-fatal
// test failure, and the empty stream then yields an empty array.
ByteArray readFile(const std::string& relative) {
    std::ifstream in(test::dataPath(relative), std::ios::binary);
    EXPECT_TRUE(in) << relative;
    return ByteArray(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The same seed gives the same bytes, so a failing case reproduces; each 32-bit draw is truncated
// to its low byte.
ByteArray randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    ByteArray out(n);
    for (auto& b : out)
        b = static_cast<std::int8_t>(rng());
    return out;
}

// Text-like data that compresses well.
ByteArray wordy(std::size_t n) {
    // The fixed seed of 11 makes the word sequence identical on every call, so wordy(100) is a
    // prefix of wordy(100000).
    static const std::string words[] = {"alpha ", "beta ", "gamma ", "delta ", "epsilon "};
    std::mt19937 rng(11);
    ByteArray out;
    while (out.size() < n) {
        const std::string& w = words[rng() % 5];
        out.insert(out.end(), w.begin(), w.end());
    }
    // The last word usually overshoots n, and truncation gives exactly n bytes.
    out.resize(n);
    return out;
}

// Copies the first n bytes of a; n must not exceed a.size().
ByteArray cut(const ByteArray& a, std::size_t n) {
    return ByteArray(a.begin(), a.begin() + n);
}

TEST(LzmaStream, RoundTripsAndWritesTheHeader) {
    for (const ByteArray& data :
         {ByteArray{}, ByteArray{0x41}, wordy(100), wordy(100000), randomBytes(70000, 3)}) {
        SCOPED_TRACE(data.size());
        const ByteArray stream = LzmaStream::compress(data);
        // 1 MiB dictionary, lc 3 lp 0 pb 2, then the length little-endian in 8 bytes.
        ByteArray header = test::hex("5d 00 00 10 00");
        // Appends the input length one byte at a time, lowest byte first, so for 100 bytes the
        // header ends in 64 followed by seven 00 bytes.
        for (int i = 0; i < 8; ++i)
            header.push_back(static_cast<std::int8_t>(data.size() >> (8 * i)));
        EXPECT_EQ(cut(stream, 13), header);
        EXPECT_EQ(LzmaStream::decompress(stream), data);
    }
    // The range coder's flush: an empty input still costs 5 bytes after the header.
    EXPECT_EQ(LzmaStream::compress({}).size(), 18u);
    // Repetitive text of 100000 bytes must shrink below a fifth of its size, while random bytes
    // cannot shrink, so their stream is at least the input plus the 13-byte header.
    EXPECT_LT(LzmaStream::compress(wordy(100000)).size(), 20000u);
    EXPECT_GE(LzmaStream::compress(randomBytes(70000, 3)).size(), 70000u + 13);
}

// Streams of unknown length ending in an end marker, with other properties than ours.
TEST(LzmaStream, ReadsStreamsMadeByXz) {
    const ByteArray plain = readFile("lzma/plain.txt");
    // These streams use other properties than the engine's encoder, so the decoder has to follow
    // each stream's header.
    EXPECT_EQ(LzmaStream::decompress(readFile("lzma/default.lzma")), plain);
    EXPECT_EQ(LzmaStream::decompress(readFile("lzma/tuned.lzma")), plain);
    EXPECT_EQ(LzmaStream::decompress(readFile("lzma/empty.lzma")), ByteArray{});
}

// The form the engine stores, known length and no end marker, made by liblzma rather than by
// the engine's encoder (tests/data/lzma/known_size.py).
TEST(LzmaStream, ReadsKnownLengthStreamsMadeByLiblzma) {
    const ByteArray plain = readFile("lzma/plain.txt");
    const ByteArray stream = readFile("lzma/known-size.lzma");
    // The header must show the known-length form: the same properties and dictionary as the engine
    // writes, followed by the plain text's real size rather than all ff bytes.
    ASSERT_EQ(cut(stream, 13), test::hex("5d 00 00 10 00 9d 0d 00 00 00 00 00 00"));
    EXPECT_EQ(LzmaStream::decompress(stream), plain);
    EXPECT_EQ(LzmaStream::decompress(readFile("lzma/known-size-empty.lzma")), ByteArray{});
    // Two independent encoders agree where the output is determined: nothing to encode.
    EXPECT_EQ(LzmaStream::compress({}), readFile("lzma/known-size-empty.lzma"));
}

// The declared dictionary size and length bound nothing that is allocated.
TEST(LzmaStream, DeclaredSizesAllocateNothing) {
    const ByteArray data = wordy(5000);
    ByteArray stream = LzmaStream::compress(data);
    ByteArray hugeDictionary = stream;
    // Bytes 1 to 4 become ff ff ff 7f, a dictionary of 0x7fffffff bytes, the largest positive
    // 32-bit value; decoding still succeeds, so the declared size is not allocated up front.
    for (int i = 1; i <= 4; ++i)
        hugeDictionary[i] = static_cast<std::int8_t>(i == 4 ? 0x7f : 0xff);
    EXPECT_EQ(LzmaStream::decompress(hugeDictionary), data);

    // Setting the length's fourth byte declares far more output than the stream holds, so decoding
    // must fail on the data rather than on an attempt to allocate that much.
    ByteArray hugeLength = stream;
    hugeLength[5 + 3] = 0x40;  // about 2^30 bytes declared for 5000
    EXPECT_TRUE(raises<DataFormatError>([&] { LzmaStream::decompress(hugeLength); },
                                        "Error in data stream"));
    ByteArray beyondArrays = stream;
    beyondArrays[5 + 5] = 0x01;  // 2^40 bytes: more than one array can hold
    EXPECT_TRUE(raises<DataFormatError>([&] { LzmaStream::decompress(beyondArrays); },
                                        "Error in data stream"));
}

TEST(LzmaStream, EveryFaultIsADataFormatError) {
    const ByteArray data = wordy(20000);
    const ByteArray stream = LzmaStream::compress(data);
    ByteArray badProps = stream;
    // 225 is one past the 9 * 5 * 5 combinations of lc, lp and pb, which makes it the smallest
    // invalid properties byte.
    badProps[0] = static_cast<std::int8_t>(225);
    ByteArray negativeDictionary = stream;
    // Setting the top bit of the dictionary size's high byte makes it negative when read as a
    // signed 32-bit value.
    negativeDictionary[4] = static_cast<std::int8_t>(0x80);
    ByteArray shorter = stream;
    // 20000 fits in the two low length bytes, so rewriting only those declares 19999 and leaves
    // the higher bytes zero.
    shorter[5] = static_cast<std::int8_t>((data.size() - 1) & 0xff);
    shorter[6] = static_cast<std::int8_t>((data.size() - 1) >> 8);
    ByteArray longer = stream;
    longer[5] = static_cast<std::int8_t>((data.size() + 1) & 0xff);
    longer[6] = static_cast<std::int8_t>((data.size() + 1) >> 8);
    ByteArray flipped = stream;
    // Flips one bit in the middle of the stream, well past the 13-byte header.
    flipped[stream.size() / 2] ^= 0x10;
    ByteArray unknownWithoutMarker = stream;
    // Setting all eight length bytes to ff declares an unknown length, but the engine's streams
    // carry no end marker, so decoding runs out of data.
    for (int i = 5; i < 13; ++i)
        unknownWithoutMarker[i] = -1;

    const struct {
        const char* name;
        ByteArray stream;
        const char* message;
    } cases[] = {
        {"empty", {}, "input .lzma file is too short"},
        {"four bytes", cut(stream, 4), "input .lzma file is too short"},
        {"properties 225", badProps, "Incorrect stream properties"},
        {"negative dictionary", negativeDictionary, "Incorrect stream properties"},
        {"no length", cut(stream, 12), "Can't read stream size"},
        {"no data", cut(stream, 13), "Error in data stream"},
        {"cut short", cut(stream, stream.size() - 1), "Error in data stream"},
        {"cut in half", cut(stream, stream.size() / 2), "Error in data stream"},
        {"length one less", shorter, "Error in data stream"},
        {"length one more", longer, "Error in data stream"},
        {"flipped bit", flipped, "Error in data stream"},
        {"unknown length, no end marker", unknownWithoutMarker, "Error in data stream"},
    };
    // The message shows which stage rejects each case: four bytes fail before the properties,
    // twelve bytes fail on the length, and every input with a full header fails in the data.
    for (const auto& c : cases) {
        EXPECT_TRUE(raises<DataFormatError>([&] { LzmaStream::decompress(c.stream); }, c.message))
            << c.name;
    }
}

TEST(ZlibStream, RoundTripsInTheZlibFormat) {
    for (const ByteArray& data :
         {ByteArray{}, ByteArray{0x41}, wordy(100), wordy(300000), randomBytes(70000, 5)}) {
        SCOPED_TRACE(data.size());
        const ByteArray stream = ZlibStream::deflate(data);
        // RFC 1950: deflate with a 32 KiB window (0x78), level 9 (0xDA).
        EXPECT_EQ(cut(stream, 2), test::hex("78 da"));
        EXPECT_EQ(ZlibStream::inflate(stream), data);
        // Whatever follows the stream is not read.
        ByteArray trailing = stream;
        trailing.push_back(0x55);
        EXPECT_EQ(ZlibStream::inflate(trailing), data);
    }
}

TEST(ZlibStream, BrokenStreamsRaise) {
    const ByteArray data = wordy(50000);
    const ByteArray stream = ZlibStream::deflate(data);
    ByteArray badHeader = stream;
    badHeader[1] ^= 0x01;  // header check bits no longer a multiple of 31
    ByteArray badChecksum = stream;
    badChecksum.back() ^= 0x01;
    // A header asking for a preset dictionary (FDICT), with its Adler-32 identifier.
    const ByteArray presetDictionary = test::hex("78 bb 00 00 00 01 03 00");
    // The message reports the size of the input handed to inflate, which here is the truncated
    // length.
    const std::string cutMessage = "BadDataSize: " + std::to_string(stream.size() / 2);

    EXPECT_TRUE(raises<DataFormatError>(
        [&] { ZlibStream::inflate(cut(stream, stream.size() / 2)); }, cutMessage));
    EXPECT_TRUE(raises<DataFormatError>([&] { ZlibStream::inflate({}); }, "BadDataSize: 0"));
    // 0x78BB divides by 31, so this header passes its check, yet inflate reports it as a size
    // fault on its 8 bytes, the same message that truncation gives.
    EXPECT_TRUE(
        raises<DataFormatError>([&] { ZlibStream::inflate(presetDictionary); }, "BadDataSize: 8"));
    EXPECT_TRUE(
        raises<DataFormatError>([&] { ZlibStream::inflate(badHeader); }, "incorrect header check"));
    // Flipping a bit of the last byte corrupts the trailing Adler-32, so the body inflates but
    // fails the final data check.
    EXPECT_TRUE(
        raises<DataFormatError>([&] { ZlibStream::inflate(badChecksum); }, "incorrect data check"));
}

}  // namespace
}  // namespace encengine
