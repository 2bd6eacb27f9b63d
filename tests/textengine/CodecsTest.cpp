/*
 * Checks a family of byte-to-text codecs (ZinBase64, ZinBase10, Base32EAM, the legacy Base64 in
 * standard and URL-safe flavors, and Hex) against vector files, hand-picked forms, exact error
 * messages and random round trips. Small helpers convert between ASCII strings, byte arrays and
 * UTF-16 text, so one vector record can drive each codec in both directions and through both its
 * byte and text overloads. For the ZinBase64, Base32EAM and legacy decoders, reference functions
 * restate the decoding rules one character or byte at a time. Seeded random texts must then decode
 * identically through the real decoder, failures included. Decoded pairs bytes with a failure
 * message, so a success and a thrown error compare with one equality.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Strings.h"
#include "encengine/textengine/Base32EAM.h"
#include "encengine/textengine/Base64.h"
#include "encengine/textengine/DecoderException.h"
#include "encengine/textengine/EncoderException.h"
#include "encengine/textengine/Hex.h"
#include "encengine/textengine/HexEncoder.h"
#include "encengine/textengine/NumberFormatError.h"
#include "encengine/textengine/ZinBase10.h"
#include "encengine/textengine/ZinBase64.h"
#include "encengine/textengine/ZinBase64Encoder.h"
#include "tests/common/TestSupport.h"

namespace encengine {
namespace {

using test::bytesOf;
using test::hex;

// Widens each char to one UTF-16 unit, so only ASCII input keeps its meaning.
std::u16string text(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// Narrows each byte to a char, so an encoder's byte output can be compared with expected text.
std::string ascii(const ByteArray& bytes) {
    return std::string(bytes.begin(), bytes.end());
}
// Narrows each UTF-16 unit to a char; units above 0xFF do not survive, so this serves ASCII
// comparisons and trace messages.
std::string ascii(const std::u16string& s) {
    return std::string(s.begin(), s.end());
}

// Replaces each character found in from with the one at the same position in to and leaves the
// rest alone, e.g. mapped("a+b=", "+/=", ")].") gives "a)b."; to must be at least as long as from.
std::string mapped(std::string s, const std::string& from, const std::string& to) {
    for (char& c : s) {
        const auto at = from.find(c);
        if (at != std::string::npos) c = to[at];
    }
    return s;
}

std::string withoutPadding(std::string s) {
    // For an empty or all-"=" string find_last_not_of gives npos and npos + 1 wraps to 0, so
    // everything is erased; otherwise only the trailing "=" run goes.
    s.erase(s.find_last_not_of('=') + 1);
    return s;
}

std::string lower(std::string s) {
    // The cast to unsigned char keeps negative char values away from std::tolower, which does not
    // accept them.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// One published vector checks every codec of the family in both directions.
TEST(Codecs, Rfc4648Vectors) {
    // Base64(true) builds the URL-safe flavor, as isUrlSafe confirms in LegacyBase64Forms.
    const Base64 standard, urlSafe(true);
    // Each record carries its place in the vector file and named fields read as bytes or text; the
    // trace puts that place into any failure.
    for (const auto& r : test::readVectorFile("codecs/rfc4648.vec")) {
        SCOPED_TRACE("line " + std::to_string(r.line));
        const ByteArray data = r.bytes("data");
        const std::string b64 = r.text("base64"), b32 = r.text("base32"), b16 = r.text("base16");

        // ")" and "]" in place of "+" and "/", no padding written; "." pads a text to decode.
        const std::string zin = mapped(withoutPadding(b64), "+/", ")]");
        // For instance fbff's standard text "+/8=" loses its "=" and maps to ")]8", the text
        // ZinBase64Forms checks.
        EXPECT_EQ(ascii(ZinBase64::encode(data)), zin);
        // Empty data is not decoded back, because decoding empty ZinBase64 input fails with an
        // IndexError (see Failures).
        if (!data.empty()) {
            EXPECT_EQ(ZinBase64::decode(bytesOf(zin)), data);
            // The text overload gets "." padding, since unpadded text whose length is not a
            // multiple of four fails there, as u"AAA" does in Failures.
            EXPECT_EQ(ZinBase64::decode(text(mapped(b64, "+/=", ")]."))), data);
        }

        EXPECT_EQ(ascii(standard.encode(data)), b64);
        EXPECT_EQ(standard.decode(bytesOf(b64)), data);
        // The URL-safe flavor swaps "+/" for "-_" and pads with "." instead of "=".
        const std::string url = mapped(b64, "+/=", "-_.");
        EXPECT_EQ(ascii(urlSafe.encode(data)), url);
        EXPECT_EQ(urlSafe.decode(bytesOf(url)), data);

        // Base32EAM writes no "=" padding, and its decoder accepts lower-case letters.
        EXPECT_EQ(ascii(Base32EAM::encode(data)), withoutPadding(b32));
        EXPECT_EQ(Base32EAM::decode(text(withoutPadding(b32))), data);
        EXPECT_EQ(Base32EAM::decode(text(lower(withoutPadding(b32)))), data);

        // Hex writes lower case; both the text and byte decoders accept either case.
        EXPECT_EQ(ascii(Hex::toHexString(data)), lower(b16));
        EXPECT_EQ(Hex::decode(text(b16)), data);
        EXPECT_EQ(Hex::decode(bytesOf(lower(b16))), data);
    }
}

TEST(Codecs, ZinBase10Vectors) {
    for (const auto& r : test::readVectorFile("codecs/zinbase10.vec")) {
        SCOPED_TRACE("line " + std::to_string(r.line));
        EXPECT_EQ(ascii(ZinBase10::encode(r.bytes("data"))), r.text("decimal"));
        EXPECT_EQ(ZinBase10::decode(text(r.text("decimal"))), r.bytes("data"));
    }
}

TEST(Codecs, ZinBase64Forms) {
    // fb ff splits into 111110 111111 1111 plus two zero bits, giving sextets 62, 63 and 60, which
    // are ")", "]" and "8".
    EXPECT_EQ(ascii(ZinBase64::encode(hex("fbff"))), ")]8");
    EXPECT_EQ(ZinBase64::decode(bytesOf(")]8")), hex("fbff"));
    // The byte overload decodes "AA" without padding, which the reference below models by
    // appending ".".
    EXPECT_EQ(ZinBase64::decode(bytesOf("AA")), hex("00"));
    EXPECT_EQ(ascii(ZinBase64::encode(bytesOf("abc"))), "YWJj");

    // The stream forms count what they wrote.
    for (const auto& [input, count] : std::vector<std::pair<std::string, int>>{
             {"", 0}, {"01", 2}, {"0102", 3}, {"010203", 4}, {"01020304", 6}}) {
        // Encoded length is 4n/3 rounded up with no padding: 1 byte gives 2 characters, 2 give 3,
        // 3 give 4, 4 give 6.
        ByteArrayOutputStream out;
        EXPECT_EQ(ZinBase64::encode(hex(input), out), count);
        EXPECT_EQ(out.size(), count);
        ByteArrayOutputStream back;
        const ByteArray encoded = out.toByteArray();
        if (!encoded.empty()) {
            ByteArray padded = encoded;
            // The stream decoder gets text padded with "." to a multiple of four and returns the
            // byte count, half the hex digits of input.
            while (padded.size() % 4 != 0)
                padded.push_back('.');
            EXPECT_EQ(ZinBase64::decode(padded, back), static_cast<int>(input.size() / 2));
            EXPECT_EQ(back.toByteArray(), hex(input));
        }
    }

    // White space between groups and at the end is skipped; the last block is read raw.
    EXPECT_EQ(ZinBase64::decode(u"YWJj\r\nYWJj\t \n"), bytesOf("abcabc"));
    // Blanks inside a group are skipped too; only the final four characters, here "YWJj", form the
    // last block.
    EXPECT_EQ(ZinBase64::decode(u"Y W J jYWJj"), bytesOf("abcabc"));
    // With "." third the fourth character is not looked at.
    EXPECT_EQ(ZinBase64::decode(u"AA.!"), hex("00"));
}

TEST(Codecs, ZinBase10Forms) {
    // The encoding puts the marker byte 01 in front and writes the whole as an unsigned decimal:
    // 01 00 is 256, 01 ff is 511 and a lone 01 for empty input is 1, so leading zero bytes
    // survive.
    EXPECT_EQ(ascii(ZinBase10::encode(hex("00"))), "256");
    EXPECT_EQ(ascii(ZinBase10::encode(hex("ff"))), "511");
    EXPECT_EQ(ascii(ZinBase10::encode({})), "1");
    EXPECT_EQ(ZinBase10::decode(u"1"), ByteArray{});
    EXPECT_EQ(ZinBase10::decode(u"256"), hex("00"));
    // Leading zeros and a "+" sign are accepted by the decimal parse.
    EXPECT_EQ(ZinBase10::decode(u"000256"), hex("00"));
    EXPECT_EQ(ZinBase10::decode(u"+511"), hex("ff"));
    // The first byte of the minimal two's-complement form goes, whatever it is.
    EXPECT_EQ(ZinBase10::decode(u"0"), ByteArray{});
    // 255 in minimal two's complement is 00 ff, leaving ff; -256 is ff 00 leaving 00, -129 is ff
    // 7f leaving 7f, and 0, -1 and -0 take one byte each and leave nothing.
    EXPECT_EQ(ZinBase10::decode(u"255"), hex("ff"));
    EXPECT_EQ(ZinBase10::decode(u"-1"), ByteArray{});
    EXPECT_EQ(ZinBase10::decode(u"-256"), hex("00"));
    EXPECT_EQ(ZinBase10::decode(u"-129"), hex("7f"));
    EXPECT_EQ(ZinBase10::decode(u"-0"), ByteArray{});
    EXPECT_EQ(ZinBase10::marker(), hex("01"));
}

TEST(Codecs, Base32EAMForms) {
    // "abc" is 24 bits, five 5-bit characters with the last one zero-filled.
    EXPECT_EQ(Base32EAM::encode(bytesOf("abc")), u"MFRGG");
    EXPECT_EQ(Base32EAM::decode(u"MFRGG"), bytesOf("abc"));
    EXPECT_EQ(Base32EAM::decode(u"mfrgg"), bytesOf("abc"));
    // Output size comes from the raw text length, 8 * 5 / 8 = 5 bytes, while "=" is skipped; the
    // 25 data bits fill three bytes and two stay zero.
    EXPECT_EQ(Base32EAM::decode(u"MFRGG==="), hex("61626300 00"));
    // Seven characters size 7 * 5 / 8 = 4 bytes; the blank and newline are skipped, so one zero
    // byte trails.
    EXPECT_EQ(Base32EAM::decode(u"MF RG\nG"), hex("616263 00"));
    // The text is eight UTF-16 units (é one, the emoji two), so five bytes are sized and the
    // skipped characters leave two zero bytes.
    EXPECT_EQ(Base32EAM::decode(u"\u00e9MFRGG\U0001F600"), hex("616263 0000"));
    EXPECT_EQ(Base32EAM::encode({}), u"");
    EXPECT_EQ(Base32EAM::decode(u""), ByteArray{});
    const std::u16string regex = Base32EAM::getAlphabetRegex();
    EXPECT_EQ(regex, u"[A|B|C|D|E|F|G|H|I|J|K|L|M|N|O|P|Q|R|S|T|U|V|W|X|Y|Z|2|3|4|5|6|7]+");
}

TEST(Codecs, LegacyBase64Forms) {
    const Base64 standard, urlSafe(true);
    EXPECT_FALSE(standard.isUrlSafe());
    EXPECT_TRUE(urlSafe.isUrlSafe());
    // Standard pads with "=", URL-safe with "."; fbff gives "-_8." where the standard flavor gives
    // "+/8=".
    EXPECT_EQ(standard.encodeToString(hex("00")), u"AA==");
    EXPECT_EQ(urlSafe.encodeToString(hex("00")), u"AA..");
    EXPECT_EQ(urlSafe.encodeToString(hex("fbff")), u"-_8.");
    // Blanks and foreign characters anywhere are skipped, "=" among them in the URL-safe form;
    // decoding stops after the first group that ends in padding; a partial group is dropped.
    EXPECT_EQ(standard.decode(bytesOf(" Y W\n*Jj!")), bytesOf("abc"));
    // "=" is not padding in the URL-safe flavor, so it is skipped like any foreign character.
    EXPECT_EQ(urlSafe.decode(bytesOf("YW=Jj")), bytesOf("abc"));
    // "AA==" ends in padding, so "YWJj" after it is never read.
    EXPECT_EQ(standard.decode(bytesOf("AA==YWJj")), hex("00"));
    // "YW" is an unfinished trailing group and adds nothing.
    EXPECT_EQ(standard.decode(bytesOf("YWJjYW")), bytesOf("abc"));
    // Only the low 7 bits count.
    EXPECT_EQ(standard.decode(ByteArray{static_cast<std::int8_t>('Y' | 0x80), 'W', 'J', 'j'}),
              bytesOf("abc"));
    EXPECT_EQ(urlSafe.decodeFromString(u"YWJj"), bytesOf("abc"));
    // Offset 1 and length 4 select "YWJj" and leave out both "x" characters.
    EXPECT_EQ(standard.decode(bytesOf("xYWJjx"), 1, 4), bytesOf("abc"));

    ByteArray out(6, 0);
    // Two source bytes from offset 0 become four characters at destination offset 1; the
    // destination itself is returned and the bytes around stay zero.
    EXPECT_EQ(&standard.encode3to4(bytesOf("ab"), 0, 2, out, 1), &out);
    EXPECT_EQ(ascii(out), std::string("\0YWI=\0", 6));
    ByteArray three(3, 0);
    // decode4to3 returns the bytes written: "YWI=" writes 61 62 at offset 0, then "YQ==" writes 61
    // at offset 1 over the 62, leaving 61 61 00.
    EXPECT_EQ(standard.decode4to3(bytesOf("YWI="), 0, three, 0), 2);
    EXPECT_EQ(standard.decode4to3(bytesOf("YQ=="), 0, three, 1), 1);
    EXPECT_EQ(three, hex("616100"));
}

TEST(Codecs, HexForms) {
    EXPECT_EQ(Hex::toHexString(hex("fbff")), u"fbff");
    EXPECT_EQ(Hex::decode(u"FBFF"), hex("fbff"));
    // Blanks, tabs and line ends are skipped even inside a digit pair, and case is ignored.
    EXPECT_EQ(Hex::decode(u" fb\tF f \r\n"), hex("fbff"));
    // Offset 1 and length 2 pick fb ff from the middle.
    EXPECT_EQ(Hex::toHexString(hex("00fbff10"), 1, 2), u"fbff");
    EXPECT_EQ(ascii(Hex::encode(hex("0a"))), "0a");
    ByteArrayOutputStream out;
    // Three bytes from offset 1 give six hex characters, the count returned; the decode stream
    // form returns bytes written, here 3.
    EXPECT_EQ(Hex::encode(hex("00fbff10"), 1, 3, out), 6);
    EXPECT_EQ(ascii(out.toByteArray()), "fbff10");
    ByteArrayOutputStream back;
    EXPECT_EQ(Hex::decode(u"fbff10", back), 3);
    EXPECT_EQ(back.toByteArray(), hex("fbff10"));
    EXPECT_EQ(Hex::decode(u""), ByteArray{});
}

// Each failure names the facade's prefix and the codec's own message, with the codec's
// exception as the cause.
template <typename Expected, typename Cause>
void expectFailure(const std::function<void()>& call, const std::string& message) {
    // Only Expected is caught here; any other exception leaves the helper and gtest fails the test
    // on it.
    try {
        call();
        ADD_FAILURE() << "no exception; expected \"" << message << "\"";
    } catch (const Expected& e) {
        EXPECT_EQ(e.getMessage(), message);
        if constexpr (!std::is_same_v<Cause, void>) {
            // ASSERT_TRUE in a void helper returns from the helper only, skipping the class check
            // when no cause is stored.
            ASSERT_TRUE(e.getCause());
            try {
                // Rethrowing the stored exception_ptr is how its dynamic class is tested; a cause
                // outside Exception would propagate out of the helper.
                std::rethrow_exception(e.getCause());
            } catch (const Cause&) {
            } catch (const Exception& c) {
                ADD_FAILURE() << "cause of another class: " << c.getMessage();
            }
        }
    }
}

TEST(Codecs, Failures) {
    const std::string b64 = "exception decoding base64 string: ";
    const std::string middle = "invalid characters encountered in base64 data";
    const std::string end = "invalid characters encountered at end of base64 data";
    using D = DecoderException;
    // "AAAAA" is padded to "AAAAA...": "AAAA" decodes as a group, and the last block "A..." reads
    // two characters, the second ".", which is not in the alphabet, so the end message applies.
    expectFailure<D, DataFormatError>([] { ZinBase64::decode(bytesOf("AAAAA")); }, b64 + end);
    expectFailure<D, DataFormatError>([] { ZinBase64::decode(bytesOf("AA!A")); }, b64 + end);
    // Here "AA!A" is a full group before the last block, so the middle message applies; as 230
    // shows, "." is padding only in the last block.
    expectFailure<D, DataFormatError>([] { ZinBase64::decode(bytesOf("AA!AAAAA")); }, b64 + middle);
    expectFailure<D, DataFormatError>([] { ZinBase64::decode(bytesOf("AAA.AAAA")); }, b64 + middle);
    // ".AAA" has no "." third or fourth, so all four are read and "." itself is invalid; "+" is
    // not in this alphabet either.
    expectFailure<D, DataFormatError>([] { ZinBase64::decode(u".AAA"); }, b64 + end);
    expectFailure<D, DataFormatError>([] { ZinBase64::decode(u"AAA+"); }, b64 + end);
    // With no characters the last block would start at 0 - 4; the length reported is the input's.
    expectFailure<D, IndexError>([] { ZinBase64::decode(ByteArray{}); },
                                 b64 + "Index -4 out of bounds for length 0");
    // The text overload adds no "." padding, so three characters put the last block at index -1.
    expectFailure<D, IndexError>([] { ZinBase64::decode(u"AAA"); },
                                 b64 + "Index -1 out of bounds for length 3");
    // Trailing blanks are stripped first, leaving nothing, but the message still reports the
    // two-unit input length.
    expectFailure<D, IndexError>([] { ZinBase64::decode(u" \n"); },
                                 b64 + "Index -4 out of bounds for length 2");
    expectFailure<D, IndexError>(
        [] {
            // Bytes -61 and -87 stay negative as codes and fall outside the 128-entry table.
            ZinBase64::decode(ByteArray{'A', 'A', -61, -87});
        },
        b64 + "Index -61 out of bounds for length 128");
    // The text overload passes é's UTF-16 unit, 233, through as the code.
    expectFailure<D, IndexError>([] { ZinBase64::decode(u"AAAA\u00e9AAA"); },
                                 b64 + "Index 233 out of bounds for length 128");
    // The stream forms raise the codec's own error and keep what was decoded before it.
    ByteArrayOutputStream partial;
    // "YWJj" decodes before the group "YW!j" fails; the stream form throws DataFormatError
    // unwrapped, and bytes already written remain.
    expectFailure<DataFormatError, void>([&] { ZinBase64::decode(u"YWJjYW!jYWJj", partial); },
                                         middle);
    EXPECT_EQ(partial.toByteArray(), bytesOf("abc"));

    // The prefix tells the overload apart: text input says "string", byte input says "data".
    const std::string hexText = "exception decoding Hex string: ";
    const std::string hexData = "exception decoding Hex data: ";
    expectFailure<D, DataFormatError>([] { Hex::decode(u"fz"); },
                                      hexText + "invalid characters encountered in Hex string");
    expectFailure<D, DataFormatError>([] { Hex::decode(bytesOf("zf")); },
                                      hexData + "invalid characters encountered in Hex data");
    // With three digits the second digit of the last pair would be at index 3, past the end.
    expectFailure<D, IndexError>(
        [] { Hex::decode(u"fbf"); },
        hexText + "Index 3 out of bounds for length 3: odd number of hex digits");
    // U+0100 is 256, outside the 128-entry digit table.
    expectFailure<D, IndexError>([] { Hex::decode(u"f\u0100"); },
                                 hexText + "Index 256 out of bounds for length 128");
    // Offset 1 plus length 1 needs two bytes in a one-byte array.
    expectFailure<EncoderException, IndexError>(
        [] { Hex::encode(hex("00"), 1, 1); },
        "exception encoding Hex string: range [1, 1 + 1) out of bounds for length 1");

    // ZinBase10 errors arrive as NumberFormatError with no wrapper; a lone sign counts as empty, a
    // sign after the first place is rejected, and the fullwidth digit is not a digit here.
    expectFailure<NumberFormatError, void>([] { ZinBase10::decode(u""); },
                                           "Zero length BigInteger");
    expectFailure<NumberFormatError, void>([] { ZinBase10::decode(u"-"); },
                                           "Zero length BigInteger");
    expectFailure<NumberFormatError, void>([] { ZinBase10::decode(u"12a"); },
                                           "Illegal digit at index 2");
    expectFailure<NumberFormatError, void>([] { ZinBase10::decode(u"1 2"); },
                                           "Illegal digit at index 1");
    expectFailure<NumberFormatError, void>([] { ZinBase10::decode(u"1-2"); },
                                           "Illegal embedded sign character");
    expectFailure<NumberFormatError, void>([] { ZinBase10::decode(u"\uff11"); },
                                           "Illegal digit at index 0");

    const Base64 standard;
    expectFailure<IndexError, void>(
        [&] {
            // Code 127 is one past the 127-entry table; 0xFF masked to seven bits is also 127, so
            // both give the same bare IndexError.
            standard.decode(ByteArray{'A', 'A', 127, 'A'});
        },
        "Index 127 out of bounds for length 127");
    expectFailure<IndexError, void>(
        [&] {
            standard.decode(ByteArray{'A', 'A', -1, 'A'});
        },
        "Index 127 out of bounds for length 127");
    ByteArray four(4);
    // Four source bytes exceed one group of three; four characters from offset 1, or three bytes
    // from offset 2, run past a four-byte array.
    EXPECT_THROW(standard.encode3to4(hex("00"), 0, 4, four, 0), InvalidArgumentError);
    EXPECT_THROW(standard.encode3to4(hex("00"), 0, 1, four, 1), IndexError);
    EXPECT_THROW(standard.decode4to3(bytesOf("YWJj"), 0, four, 2), IndexError);
}

// The decoders' rules one character at a time, as written down, with the failure's class and
// message in place of the bytes: the decoders' block paths must give exactly this.
struct Decoded {
    // Decoded bytes, empty when decoding failed.
    ByteArray bytes;
    // Failure message, empty on success, so equal outcomes compare equal whichever way they ended.
    std::string failure;
    bool operator==(const Decoded&) const = default;
};

std::string describe(const Exception& e) {
    // dynamic_cast sorts a bare error by class, giving e.g. "index: Index 127 out of bounds for
    // length 127", so a wrong class mismatches even with the same message.
    const char* kind = dynamic_cast<const IndexError*>(&e)        ? "index: "
                       : dynamic_cast<const DataFormatError*>(&e) ? "format: "
                                                                  : "other: ";
    return kind + e.getMessage();
}

// ZinBase64::decode of a byte array: padding, then groups and the last block.
Decoded referenceZinBase64(ByteArray data) {
    // Same alphabet as ZinBase64, with ")" and "]" as values 62 and 63.
    static const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789)]";
    // Padding with "." to a multiple of four is what lets "AA" decode as one byte.
    while (data.size() % 4 != 0)
        data.push_back('.');
    auto value = [](int code) {
        // Bytes of 0x80 and above arrive negative and fail with their own value, as in "Index -61
        // out of bounds for length 128"; other codes outside the alphabet, "." included, map to
        // -1.
        if (code < 0 || code >= 128)
            throw IndexError("Index " + std::to_string(code) + " out of bounds for length 128");
        const auto at = alphabet.find(static_cast<char>(code));
        return at == std::string::npos ? -1 : static_cast<int>(at);
    };
    // Only tab, newline, carriage return and space count as blanks.
    auto blank = [](int c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; };
    Decoded out;
    try {
        std::size_t end = data.size();
        // Trailing blanks are dropped before the last block is located; added "." is not blank, so
        // this matters only when the input length is already a multiple of four.
        while (end > 0 && blank(data[end - 1]))
            --end;
        if (end < 4) {
            // The index reported is end - 4; the length is that of the padded data.
            throw IndexError("Index " + std::to_string(static_cast<long>(end) - 4) +
                             " out of bounds for length " + std::to_string(data.size()));
        }
        // The last four kept characters form the last block, read without blank skipping;
        // everything before belongs to full groups.
        const std::size_t finish = end - 4;
        // next skips blanks but never past finish, so skipping cannot reach into the last block.
        auto next = [&](std::size_t i) {
            while (i < finish && blank(data[i]))
                ++i;
            return i;
        };
        std::size_t i = next(0);
        while (i < finish) {
            int x[4];
            for (int k = 0; k < 4; ++k) {
                x[k] = value(data[i++]);
                // Blanks are skipped after each of a group's first three characters; after the
                // fourth, the skip at the loop's end does it.
                if (k < 3) i = next(i);
            }
            // The OR of the four values is negative when any is -1, so one check covers the group.
            if ((x[0] | x[1] | x[2] | x[3]) < 0)
                throw DataFormatError("invalid characters encountered in base64 data");
            // Four 6-bit values pack into three bytes; each int8_t cast keeps the low eight bits
            // of its shifted value.
            out.bytes.push_back(static_cast<std::int8_t>((x[0] << 2) | (x[1] >> 4)));
            out.bytes.push_back(static_cast<std::int8_t>((x[1] << 4) | (x[2] >> 2)));
            out.bytes.push_back(static_cast<std::int8_t>((x[2] << 6) | x[3]));
            i = next(i);
        }
        // A "." third leaves two data characters and one byte, a "." fourth three characters and
        // two bytes, otherwise four and three; "AA.!" stops at two, so "!" is never checked.
        const int used = data[finish + 2] == '.' ? 2 : data[finish + 3] == '.' ? 3 : 4;
        int x[4] = {0, 0, 0, 0}, all = 0;
        for (int k = 0; k < used; ++k)
            all |= x[k] = value(data[finish + static_cast<std::size_t>(k)]);
        if (all < 0) throw DataFormatError("invalid characters encountered at end of base64 data");
        out.bytes.push_back(static_cast<std::int8_t>((x[0] << 2) | (x[1] >> 4)));
        if (used > 2) out.bytes.push_back(static_cast<std::int8_t>((x[1] << 4) | (x[2] >> 2)));
        if (used > 3) out.bytes.push_back(static_cast<std::int8_t>((x[2] << 6) | x[3]));
    } catch (const Exception& e) {
        // Any error, index or format, gets the prefix the real decoder's DecoderException carries,
        // and bytes decoded so far are dropped.
        return {{}, "exception decoding base64 string: " + e.getMessage()};
    }
    return out;
}

template <typename Call>
Decoded decodedBy(Call call) {
    try {
        return {call(), ""};
    } catch (const DecoderException& e) {
        // DecoderException is caught before Exception so its already-prefixed message is kept as
        // is, matching the reference's failures.
        return {{}, e.getMessage()};
    } catch (const Exception& e) {
        return {{}, describe(e)};
    }
}

// Base-64 texts, long runs of alphabet characters with now and then white space, a foreign
// character, a non-ASCII byte or a "." among them, at lengths across the 32-character blocks.
ByteArray noisyBase64(std::mt19937& rng, std::size_t length, int noise) {
    static const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789)]";
    // Besides blanks, the extras include ".", "=" and 0x7f, which the legacy decoder rejects.
    static const std::string others = " \t\r\n.!*=-~\x7f";
    ByteArray text;
    for (std::size_t i = 0; i < length; ++i) {
        // noise is in thousandths: 11 makes about 1.1% of characters noise.
        const unsigned roll = rng() % 1000;
        if (static_cast<int>(roll) < noise) {
            // Where roll % 5 is 0, a noise pick becomes a byte from 0x80 to 0xFF, negative in
            // int8_t.
            text.push_back(roll % 5 == 0 ? static_cast<std::int8_t>(0x80 + rng() % 0x80)
                                         : static_cast<std::int8_t>(others[rng() % others.size()]));
        } else {
            text.push_back(static_cast<std::int8_t>(alphabet[rng() % 64]));
        }
    }
    return text;
}

TEST(Codecs, ZinBase64BlocksReadAsTheCharacterRules) {
    std::mt19937 rng(33);
    for (int trial = 0; trial < 6000; ++trial) {
        // The first 5000 trials stay under 200 characters; the last 1000 run up to 2999.
        const std::size_t length = rng() % (trial < 5000 ? 200 : 3000);
        // Every fourth trial has no noise, so clean text of random length is covered.
        const int noise = trial % 4 == 0 ? 0 : static_cast<int>(rng() % 12);
        const ByteArray text = noisyBase64(rng, length, noise);
        SCOPED_TRACE(ascii(text));
        const Decoded expected = referenceZinBase64(text);
        // The decoder gets the named array and then a temporary copy; both must match the
        // reference in bytes or failure.
        ASSERT_EQ(decodedBy([&] { return ZinBase64::decode(text); }), expected);
        ASSERT_EQ(decodedBy([&] { return ZinBase64::decode(ByteArray(text)); }), expected);
    }
}

TEST(Codecs, ZinBase64TextFormIsTheByteForm) {
    std::mt19937 rng(34);
    // The step 1 + n / 40 covers each length under 41, then sparser ones up to 400.
    for (std::size_t n = 0; n < 400; n += 1 + n / 40) {
        ByteArray data(n);
        for (auto& b : data)
            b = static_cast<std::int8_t>(rng());
        std::u16string appended = u"head ";
        // This overload appends to existing text, so "head " must stay in front.
        ZinBase64::encode(data, appended);
        EXPECT_EQ(appended, u"head " + Strings::fromByteArray(ZinBase64::encode(data))) << n;
        EXPECT_EQ(appended.size(), 5 + ZinBase64::encodedLength(n)) << n;
    }
}

// Base32EAM::decode, one character at a time.
ByteArray referenceBase32(const std::u16string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    // Size comes from the raw UTF-16 length including skipped characters, so noise leaves zero
    // bytes at the end.
    ByteArray out(text.size() * 5 / 8);
    std::size_t index = 0;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const char16_t c : text) {
        // Once the output is full, remaining characters are ignored.
        if (index == out.size()) break;
        // Only ASCII lower-case letters are folded to upper case.
        const char16_t upper = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
        const auto at = upper < 128 ? alphabet.find(static_cast<char>(upper)) : std::string::npos;
        // Characters below "0", above 127 or outside the alphabet are skipped.
        if (c < u'0' || c > 127 || at == std::string::npos) continue;
        buffer = (buffer << 5) | static_cast<std::uint32_t>(at);
        bits += 5;
        // When eight or more bits wait, the top eight become a byte and under eight remain; "MF"
        // gives 12 << 5 | 5 = 389 with 10 bits, and 389 >> 2 = 97, "a".
        if (bits >= 8) {
            bits -= 8;
            out[index++] = static_cast<std::int8_t>(buffer >> bits);
        }
    }
    return out;
}

TEST(Codecs, Base32BlocksReadAsTheCharacterRules) {
    std::mt19937 rng(35);
    const std::u16string digits = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz234567";
    // None of these is in the alphabet: "=", "|", "0", "1", "-", é, an emoji of two UTF-16 units
    // and U+0132.
    const std::u16string others = u" =|01-\u00e9\U0001F600\u0132";
    for (int trial = 0; trial < 3000; ++trial) {
        std::u16string text;
        const std::size_t length = rng() % 300;
        // Noise is out of 200, so at most 9.5%; every third trial has none.
        const unsigned noise = trial % 3 == 0 ? 0 : rng() % 20;
        for (std::size_t i = 0; i < length; ++i) {
            text.push_back(rng() % 200 < noise ? others[rng() % others.size()]
                                               : digits[rng() % digits.size()]);
        }
        ASSERT_EQ(Base32EAM::decode(text), referenceBase32(text)) << ascii(text);
    }
}

// The legacy decoder, one byte at a time.
ByteArray referenceLegacy(const ByteArray& data, bool urlSafe) {
    const std::string alphabet = std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789") +
                                 (urlSafe ? "-_" : "+/");
    // The URL-safe flavor uses "-_" and pads with "."; the standard uses "+/" and "=".
    const char pad = urlSafe ? '.' : '=';
    ByteArray out;
    int group[4], filled = 0;
    for (const std::int8_t b : data) {
        // Only the low seven bits count, so 'Y' | 0x80 reads as "Y" and 0xFF as 127.
        const int code = b & 0x7F;
        // 127 is one past the table and throws where other foreign bytes would be skipped.
        if (code == 127) throw IndexError("Index 127 out of bounds for length 127");
        const auto at = alphabet.find(static_cast<char>(code));
        // Foreign characters, the other flavor's pad included, are skipped; this flavor's pad
        // joins a group.
        if (at == std::string::npos && code != pad) continue;
        group[filled++] = code;
        if (filled < 4) continue;
        filled = 0;
        // A table entry widens with its sign (the padding's is -1) and lands at its place.
        auto sextet = [&](int k, int shift) {
            const auto p = alphabet.find(static_cast<char>(group[k]));
            const std::int32_t entry = p == std::string::npos ? -1 : static_cast<std::int32_t>(p);
            return (static_cast<std::uint32_t>(entry) << 24) >> shift;
        };
        // A pad third yields one byte whatever the fourth character is; group[3] then matters only
        // for stopping.
        if (group[2] == pad) {
            out.push_back(static_cast<std::int8_t>((sextet(0, 6) | sextet(1, 12)) >> 16));
        } else if (group[3] == pad) {
            const std::uint32_t bits = sextet(0, 6) | sextet(1, 12) | sextet(2, 18);
            out.push_back(static_cast<std::int8_t>(bits >> 16));
            out.push_back(static_cast<std::int8_t>(bits >> 8));
        } else {
            // For "YWJj" the entries 24, 22, 9 and 35 land as 24 << 18, 22 << 12, 9 << 6 and 35,
            // summing to 0x616263, the bytes of "abc".
            const std::uint32_t bits = sextet(0, 6) | sextet(1, 12) | sextet(2, 18) | sextet(3, 24);
            out.push_back(static_cast<std::int8_t>(bits >> 16));
            out.push_back(static_cast<std::int8_t>(bits >> 8));
            out.push_back(static_cast<std::int8_t>(bits));
        }
        // Decoding ends only after a group whose fourth character is the pad; "AA=B" yields one
        // byte and decoding goes on.
        if (group[3] == pad) break;
    }
    // Characters of an unfinished last group are dropped.
    return out;
}

TEST(Codecs, LegacyBase64BlocksReadAsTheByteRules) {
    std::mt19937 rng(36);
    for (const bool urlSafe : {false, true}) {
        const Base64 codec(urlSafe);
        for (int trial = 0; trial < 3000; ++trial) {
            ByteArray text = noisyBase64(rng, rng() % 200, static_cast<int>(rng() % 15));
            // noisyBase64 writes ZinBase64's ")" and "]", so they are swapped for this flavor's
            // two extra characters.
            for (auto& b : text) {
                if (b == ')') b = urlSafe ? '-' : '+';
                if (b == ']') b = urlSafe ? '_' : '/';
            }
            // The reference also runs through decodedBy, so its bare IndexError gets the same
            // "index: " form as the decoder's.
            const Decoded expected = decodedBy([&] { return referenceLegacy(text, urlSafe); });
            ASSERT_EQ(decodedBy([&] { return codec.decode(text); }), expected) << ascii(text);
            ASSERT_EQ(decodedBy([&] { return codec.decode(ByteArray(text)); }), expected);
        }
    }
}

// Every length from 0 to 300 and one of 1 MiB, random bytes, through every codec.
TEST(Codecs, RoundTrips) {
    std::mt19937 rng(105);
    const Base64 standard, urlSafe(true);
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 300; ++n)
        lengths.push_back(n);
    lengths.push_back(1 << 20);
    for (std::size_t n : lengths) {
        ByteArray data(n);
        for (auto& b : data)
            b = static_cast<std::int8_t>(rng());
        SCOPED_TRACE("length " + std::to_string(n));
        // ZinBase64 rejects empty input on decode, so length 0 skips that round trip.
        if (n != 0) {
            ASSERT_EQ(ZinBase64::decode(ZinBase64::encode(data)), data);
        }
        ASSERT_EQ(ZinBase10::decode(ZinBase10::encode(data)), data);
        ASSERT_EQ(Base32EAM::decode(Base32EAM::encode(data)), data);
        ASSERT_EQ(standard.decode(standard.encode(data)), data);
        ASSERT_EQ(urlSafe.decode(urlSafe.encode(data)), data);
        ASSERT_EQ(Hex::decode(Hex::toHexString(data)), data);
        // Base32 output is 8n bits rounded up to whole 5-bit characters: 1 byte gives (8 + 4) / 5
        // = 2 characters, 2 bytes give 4.
        ASSERT_EQ(Base32EAM::encode(data).size(), (8 * n + 4) / 5);
    }
}

}  // namespace
}  // namespace encengine
