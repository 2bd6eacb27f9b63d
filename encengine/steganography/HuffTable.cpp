#include "encengine/steganography/HuffTable.h"

#include "encengine/foundation/Exceptions.h"

namespace encengine {

HuffTable::HuffTable(ByteArrayInputStream& dis, int /*length*/) : dis(dis) {
    Ln = 19 + getTableData();
    Generate_size_table();
    Generate_code_table();
    Order_codes();
    Decoder_tables();
}

int HuffTable::getByte() {
    const int b = dis.read();
    if (b < 0) throw DataFormatError("JPEG data ends inside a Huffman table");
    return b;
}

int HuffTable::getTableData() {
    int count = 0;
    for (int i = 1; i <= 16; ++i) {
        BITS[i] = getByte();
        count += BITS[i];
    }
    if (count > 256) {
        throw IndexError("Huffman table with " + std::to_string(count) + " values (at most 256)");
    }
    for (int i = 0; i < count; ++i)
        HUFFVAL[i] = getByte();
    return count;
}

// T.81 Figure C.1: each code length as often as it has codes, then a terminating 0.
void HuffTable::Generate_size_table() {
    int k = 0;
    for (int i = 1; i <= 16; ++i) {
        for (int j = 0; j < BITS[i]; ++j)
            HUFFSIZE[k++] = i;
    }
    HUFFSIZE[k] = 0;
    LASTK = k;
}

// T.81 Figure C.2: canonical codes, counting up within a length and doubling per length step.
void HuffTable::Generate_code_table() {
    int code = 0;
    for (int k = 0; k < LASTK; ++k) {
        HUFFCODE[k] = code++;
        if (k + 1 < LASTK) code <<= HUFFSIZE[k + 1] - HUFFSIZE[k];
    }
}

// T.81 Figure C.3: codes and lengths indexed by value.
void HuffTable::Order_codes() {
    for (int k = 0; k < LASTK; ++k) {
        EHUFCO[HUFFVAL[k]] = HUFFCODE[k];
        EHUFSI[HUFFVAL[k]] = HUFFSIZE[k];
    }
}

// T.81 Figure F.15: per code length the first value's index and the smallest and largest code.
void HuffTable::Decoder_tables() {
    int j = 0;
    for (int i = 1; i <= 16; ++i) {
        if (BITS[i] == 0) {
            MAXCODE[i] = -1;
        } else {
            VALPTR[i] = j;
            MINCODE[i] = HUFFCODE[j];
            j += BITS[i] - 1;
            MAXCODE[i] = HUFFCODE[j];
            ++j;
        }
    }
}

}  // namespace encengine
