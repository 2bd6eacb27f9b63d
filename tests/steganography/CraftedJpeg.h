// Baseline JPEG files made bit by bit for the reader's worst cases: a frame of any size whose
// blocks are all zero but for a chosen few, with Huffman tables of one-bit codes so that a
// block costs two bits of scan data. Such a file is tiny against the coefficient count its
// frame announces, which is what a crafted steganogram exploits. Header-only: the benchmarks
// use it too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "encengine/foundation/Types.h"

namespace encengine::test {

struct CraftedJpeg {
    int width = 16;
    int height = 16;
    // The first `nonZeroBlocks` blocks in scan order carry an AC coefficient +1 (one usable
    // coefficient each); every other coefficient is zero.
    std::int64_t nonZeroBlocks = 0;
    // Blocks beyond this many are left out of the scan (a file cut short); -1 for all.
    std::int64_t codedBlocks = -1;
    // A restart marker after every so many MCUs; 0 for none.
    int restartInterval = 0;
    // The end-of-block code "01" in place of "0" (and "00" for the AC coefficient), so that
    // every block ends in a one bit and the fill before a restart marker can make a 0xFF data
    // byte, stuffed: with restarts after every MCU, an MCU of five non-zero blocks and a zero
    // one takes 33 bits.
    bool endOfBlockEndsInOne = false;

    // 4:2:0 YCbCr: six blocks per MCU of 16 x 16 pixels, all components on tables 0.
    std::int64_t blocks() const {
        return static_cast<std::int64_t>((width + 15) / 16) * ((height + 15) / 16) * 6;
    }

    // Where the scan's data begins in bytes().
    std::size_t headerLength() const {
        return 2 + 69 + 19 + (restartInterval > 0 ? 6 : 0) + 41 + 14;
    }

    ByteArray bytes() const {
        ByteArray out;
        const auto put = [&out](std::initializer_list<int> values) {
            for (const int v : values)
                out.push_back(static_cast<std::int8_t>(v));
        };
        put({0xFF, 0xD8});
        // DQT: table 0 of ones (the reader does not need it; other decoders do).
        put({0xFF, 0xDB, 0, 67, 0});
        out.insert(out.end(), 64, 1);
        // SOF0: 8-bit samples, Y at 2 x 2, Cb and Cr at 1 x 1.
        put({0xFF, 0xC0, 0, 17, 8, height >> 8, height & 0xFF, width >> 8, width & 0xFF, 3});
        put({1, 0x22, 0, 2, 0x11, 0, 3, 0x11, 0});
        if (restartInterval > 0)
            put({0xFF, 0xDD, 0, 4, restartInterval >> 8, restartInterval & 0xFF});
        // DHT: DC table 0 codes category 0 as "0"; AC table 0 codes EOB as "0" and (run 0,
        // size 1) as "10" (or the other way round, see endOfBlockOfOnes).
        put({0xFF, 0xC4, 0,   2 + 17 + 1 + 17 + 2, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
             0,    0,    0x00});
        if (endOfBlockEndsInOne) {
            put({0x10, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x00});
        } else {
            put({0x10, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01});
        }
        put({0xFF, 0xDA, 0, 12, 3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0});

        int current = 0;
        int filled = 0;
        const auto bit = [&](int b) {
            current = current << 1 | b;
            if (++filled < 8) return;
            out.push_back(static_cast<std::int8_t>(current));
            if (current == 0xFF) out.push_back(0);  // byte stuffing
            current = 0;
            filled = 0;
        };
        const std::int64_t coded = codedBlocks < 0 ? blocks() : codedBlocks;
        for (std::int64_t b = 0; b < coded; ++b) {
            if (restartInterval > 0 && b > 0 && b % (6 * restartInterval) == 0) {
                while (filled != 0)
                    bit(1);  // fill bits
                const auto marker = static_cast<int>(b / (6 * restartInterval) - 1) % 8;
                put({0xFF, 0xD0 + marker});
            }
            bit(0);  // DC: category 0
            if (b < nonZeroBlocks) {
                bit(endOfBlockEndsInOne ? 0 : 1);  // AC (0, 1) ...
                bit(0);
                bit(1);  // ... of value +1
            }
            if (endOfBlockEndsInOne) bit(0);  // EOB
            bit(endOfBlockEndsInOne ? 1 : 0);
        }
        while (filled != 0)
            bit(1);  // fill bits
        put({0xFF, 0xD9});
        return out;
    }
};

}  // namespace encengine::test
