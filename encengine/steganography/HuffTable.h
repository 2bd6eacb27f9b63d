// One Huffman table of a DHT segment, with the decoding arrays of ITU T.81 F.2.2.3.
#pragma once

#include <array>

#include "encengine/steganography/ByteArrayInputStream.h"

namespace encengine {

class HuffTable {
public:
    // Reads the 16 code counts and the values from `dis` and builds the tables. The length
    // argument is not used: the counts tell how much the table occupies. Raises IndexError for
    // more than 256 values and DataFormatError when the data ends inside the table.
    HuffTable(ByteArrayInputStream& dis, int length);

    // Bytes the table accounts for: 19 plus its number of values (two more than it occupies).
    int getLen() const noexcept { return Ln; }
    const std::array<int, 256>& getHUFFVAL() const noexcept { return HUFFVAL; }
    const std::array<int, 17>& getVALPTR() const noexcept { return VALPTR; }
    const std::array<int, 18>& getMAXCODE() const noexcept { return MAXCODE; }
    const std::array<int, 17>& getMINCODE() const noexcept { return MINCODE; }
    const std::array<int, 17>& getBITS() const noexcept { return BITS; }

private:
    int getTableData();
    int getByte();
    void Generate_size_table();
    void Generate_code_table();
    void Order_codes();
    void Decoder_tables();

    ByteArrayInputStream& dis;
    std::array<int, 17> BITS{};
    std::array<int, 256> HUFFVAL{};
    std::array<int, 257> HUFFCODE{};
    std::array<int, 257> HUFFSIZE{};
    std::array<int, 257> EHUFCO{};
    std::array<int, 257> EHUFSI{};
    std::array<int, 17> MINCODE{};
    std::array<int, 18> MAXCODE{};
    std::array<int, 17> VALPTR{};
    int Ln = 0;
    int LASTK = 0;
};

}  // namespace encengine
