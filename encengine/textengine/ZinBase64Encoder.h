// Base-64 with the alphabet A-Z a-z 0-9 ) ] and "." as the padding character, written without
// padding and without line breaks; decoding skips tab, line feed, carriage return and blank.
#pragma once

#include <array>

#include "encengine/textengine/Encoder.h"

namespace encengine {

class ZinBase64Encoder final : public Encoder {
public:
    ZinBase64Encoder();

    int encode(const ByteArray& data, int off, int length, OutputStream& out) const override;
    // A character outside the table's 128 codes, or fewer than four characters once trailing
    // white space is dropped, is an IndexError; a character that is no base-64 digit is a
    // DataFormatError.
    int decode(const ByteArray& data, int off, int length, OutputStream& out) const override;
    // The same over UTF-16 units; the text must already carry its "." padding.
    int decode(const std::u16string& data, OutputStream& out) const override;
    // The same over the whole array, writing the bytes over its start (each group of four
    // characters is read before its three bytes are written); returns their number. On a
    // failure the array holds what was decoded before it, followed by undecoded characters.
    int decodeInPlace(ByteArray& data) const;

    static constexpr char kPadding = '.';

private:
    void initialiseDecodingTable();
    template <typename Unit, typename Sink>
    int decodeUnits(const Unit* data, std::size_t length, Sink& out) const;

    std::array<std::int8_t, 64> encodingTable;
    std::array<std::int8_t, 128> decodingTable;
};

}  // namespace encengine
