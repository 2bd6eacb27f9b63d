// Baseline Huffman coding of the steganogram encoder: the example tables of ITU T.81 Annex K,
// the canonical codes built from them, and the bit writer with 0xFF byte stuffing.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "encengine/foundation/OutputStream.h"
#include "encengine/foundation/Types.h"

namespace encengine {

class Huffman {
public:
    // One (code, length) pair per symbol.
    struct Code {
        int code = 0;
        int length = 0;
    };

    // One component of an interleaved scan: its blocks per MCU and its table numbers.
    struct ScanComponent {
        int blocks;
        int DCcode;
        int ACcode;
    };

    Huffman(int width, int height);

    // Codes one block given in natural order (64 entries) against the previous DC value of
    // its component, T.81 F.1.2.
    void HuffmanBlockEncoder(OutputStream& out, const std::int16_t* zigzag, int prec, int DCcode,
                             int ACcode);
    // Codes a whole scan of `mcus` MCUs, as HuffmanBlockEncoder would block by block: the
    // blocks in scan order (64 natural-order entries each), per MCU the blocks of each of
    // `components` in turn, each DC against its component's previous DC (0 at the start).
    void encodeScan(OutputStream& out, const std::int16_t* blocks, std::size_t mcus,
                    std::span<const ScanComponent> components);
    // Appends the low `size` bits of `code`.
    void bufferIt(OutputStream& out, int code, int size);
    // Writes the pending bits, padded with one bits to a byte boundary.
    void flushBuffer(OutputStream& out);

    // BITS lists start with the table's class and identifier byte, then the 16 code counts.
    std::vector<int> bitsDCluminance;
    std::vector<int> valDCluminance;
    std::vector<int> bitsACluminance;
    std::vector<int> valACluminance;
    std::vector<int> bitsDCchrominance;
    std::vector<int> valDCchrominance;
    std::vector<int> bitsACchrominance;
    std::vector<int> valACchrominance;
    // DC luminance, AC luminance, DC chrominance, AC chrominance.
    std::array<const std::vector<int>*, 4> bits{};
    std::array<const std::vector<int>*, 4> val{};

    std::array<Code, 12> DC_matrix0{};
    std::array<Code, 12> DC_matrix1{};
    std::array<Code, 255> AC_matrix0{};
    std::array<Code, 255> AC_matrix1{};
    std::array<std::array<Code, 12>*, 2> DC_matrix{};
    std::array<std::array<Code, 255>*, 2> AC_matrix{};

    std::int32_t bufferPutBuffer = 0;
    std::int32_t bufferPutBits = 0;

    int ImageWidth;
    int ImageHeight;

private:
    void initHuf();

    ByteArray codedBytes;  // coded bytes on their way to the stream
};

}  // namespace encengine
