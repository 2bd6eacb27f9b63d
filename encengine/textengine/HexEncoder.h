// Two lower-case hexadecimal digits per byte; decoding takes either case and skips tab, line
// feed, carriage return and blank.
#pragma once

#include <array>

#include "encengine/textengine/Encoder.h"

namespace encengine {

class HexEncoder final : public Encoder {
public:
    HexEncoder();

    int encode(const ByteArray& data, int off, int length, OutputStream& out) const override;
    // A character that is no hex digit is a DataFormatError; one outside the table's 128 codes,
    // or an odd number of digits, an IndexError.
    int decode(const ByteArray& data, int off, int length, OutputStream& out) const override;
    int decode(const std::u16string& data, OutputStream& out) const override;

private:
    void initialiseDecodingTable();
    template <typename Unit>
    int decodeUnits(const Unit* data, std::size_t length, OutputStream& out,
                    const char* failure) const;

    std::array<std::int8_t, 16> encodingTable;
    std::array<std::array<std::uint8_t, 2>, 256> digitPairs;  // both digits of each byte value
    std::array<std::int8_t, 128> decodingTable;
};

}  // namespace encengine
