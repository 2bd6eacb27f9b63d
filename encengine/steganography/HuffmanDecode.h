// Baseline JPEG decoder of the steganogram reader (ITU T.81, sequential Huffman coding). It
// stops at the quantised coefficients: no dequantisation, inverse DCT or colour conversion on
// the extraction path.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "encengine/foundation/Types.h"
#include "encengine/steganography/ByteArrayInputStream.h"
#include "encengine/steganography/CoeffWrapper.h"

namespace encengine {

class HuffmanDecode {
public:
    using Block = std::array<std::array<std::int32_t, 8>, 8>;  // [row][column]
    using BlockBuffer = std::vector<Block>;

    // Block position (row, column) of each zig-zag index.
    static const std::array<std::array<std::uint8_t, 2>, 64>& deZZ();
    // Zig-zag index of each row-major block position: the inverse of the zig-zag order.
    static const std::array<std::uint8_t, 64>& deZigZag();

    // Parses the markers up to the scan. Raises DataFormatError for a frame that is not
    // baseline sequential Huffman (progressive, arithmetic, lossless, ...), for malformed
    // segments and for data that ends inside a segment.
    explicit HuffmanDecode(ByteArray data);

    // The number of coefficients decode will deliver (64 per block of the frame), after the
    // checks that decode makes before it reads any block; raises what decode would raise then.
    int getCoefficientCount();
    // Decodes the scan: one flag pair per coefficient, exactly the blocks the frame holds. The
    // flags grow with the blocks decoded, so a scan that breaks off early has taken no more
    // memory than its data could fill. `progress`, when given, hears the number of
    // coefficients decoded so far every few thousand blocks.
    CoeffWrapper decode(const std::function<void(std::int64_t)>& progress = {});
    // The same scan as quantised values: 64 zig-zag entries per block, blocks in scan order.
    IntArray decodeCoefficients();

    // Further decoders into a caller's block arrays. HuffDecode: a one-component scan of
    // getBlockCount() / 6 blocks, dequantised with table 0; rawDecode: the same without
    // dequantisation, printing each block number; RGBdecode: a three-component scan of
    // 32 x 32 MCUs of 4:2:0 blocks, luminance into buffer, chrominance into setCb / setCr.
    void HuffDecode(BlockBuffer& buffer);
    void rawDecode(BlockBuffer& buffer);
    void RGBdecode(BlockBuffer& buffer);
    void setCb(std::shared_ptr<BlockBuffer> cb) { Cb = std::move(cb); }
    void setCr(std::shared_ptr<BlockBuffer> cr) { Cr = std::move(cr); }

    int getX() const noexcept { return X; }
    int getY() const noexcept { return Y; }
    int getPrec() const noexcept { return P; }
    int getComp() const noexcept { return Nf; }
    // Blocks the frame holds: every block of every MCU for three components, ceil(X/8) x
    // ceil(Y/8) for one; another component count prints a line and gives 0. 64-bit sizes.
    std::int64_t getBlockCount() const;
    const std::array<std::array<int, 64>, 4>& getQNT() const noexcept { return QNT; }
    int getRI() const noexcept { return RI; }

    std::int64_t available() const noexcept { return dis.available(); }
    void closeStream() noexcept { dis.close(); }

private:
    // Codes of up to kLookupBits bits are found by one table lookup on the next bits.
    static constexpr int kLookupBits = 9;

    struct Slot {
        bool filled = false;
        std::array<int, 256> HUFFVAL{};
        std::array<int, 17> VALPTR{};
        std::array<int, 17> MINCODE{};
        std::array<int, 18> MAXCODE{};
        // For each value of the next kLookupBits bits: the length of the code they begin with
        // (bits 8 to 11) and its value (bits 0 to 7), as DECODE finds them; 0 where DECODE
        // needs more bits or fails (it then runs bit by bit and raises its error).
        std::array<std::uint16_t, 1 << kLookupBits> lookup{};
    };
    static void buildLookup(Slot& slot);

    int getByte();
    int getInt();
    void skipTo(std::size_t end);
    void sof0();
    void dht();
    void dqt();
    void dri();
    void skipVariable();

    int NextBit();
    // Loads whole data bytes into the bit buffer while it has room, up to a marker or the end.
    void fill();
    // The bit buffer is empty and the next data byte cannot be loaded: raises what reading it
    // raises.
    [[noreturn]] void loadFailed();
    // Drops the rest of the current byte and puts the bytes loaded ahead back into the stream,
    // which then stands where the byte-at-a-time reader of T.81 would stand.
    void dropToByteBoundary();
    // The lookup and the whole-value read inline; the bit-by-bit rest of the figures (codes
    // longer than the lookup, values at the end of the loaded bits) out of line.
    [[gnu::always_inline]] inline int DECODE();
    int decodeBitByBit();
    [[gnu::always_inline]] inline std::int32_t RECEIVE(int SSSS);
    std::int32_t receiveBitByBit(int s);
    static std::int32_t EXTEND(std::int32_t V, int T);
    void Decode_AC_coefficients();
    void Decode_ZZ(int k);
    void useSlot(int slot);
    void readScanHeader();
    void startScan();
    std::int64_t prepareScan();
    void readRestartMarker();
    void checkEnd();
    void decodeBlock(int dcSlot, int acSlot, std::int32_t& pred);
    void decodeBlockFlags(int dcSlot, int acSlot, std::int32_t& pred, std::uint64_t* pair);

    template <typename Sink>
    void decodeScan(Sink&& sink);
    void decodeOneComponent(BlockBuffer& buffer, bool dequantise, bool printBlockNumbers);

    ByteArrayInputStream dis;

    // Frame (SOF0).
    int Lf = 0, P = 0, X = 0, Y = 0, Nf = 0;
    std::vector<int> C, H, V, T;
    bool frameSeen = false;
    // Scan (SOS).
    int Ls = 0, Ns = 0, Ss = 0, Se = 0, Ah = 0, Al = 0;
    std::vector<int> Cs, Td, Ta;
    bool scanSeen = false;
    bool scanStarted = false;
    bool scanDecoded = false;
    std::int64_t scanBlocks = 0;  // set once the scan header has been read and checked
    // DHT, DQT and DRI.
    int Lh = 0, Tc = 0, Th = 0;
    std::array<Slot, 4> slots;
    int Lq = 0, Pq = 0, Tq = 0;
    std::array<std::array<int, 64>, 4> QNT{};
    int RI = 0;
    // Bit reader: the data bytes (stuffing removed) loaded ahead, the next bit at the top of
    // `acc`; `stuffed` has a bit per byte loaded whole (bit 0 the last one), set when that
    // byte took two bytes of data (0xFF 0x00). Loading stops before a marker and at the end
    // of the data (`stopped`), so that the bit that needs that byte raises what T.81's reader,
    // which takes one byte at a time, would raise there.
    std::uint64_t acc = 0;
    int bits = 0;
    std::uint64_t stuffed = 0;
    bool stopped = false;
    // The T.81 procedure state.
    std::array<std::int32_t, 64> ZZ{};
    int SSSS = 0;
    const Slot* hftbl = nullptr;
    std::int32_t PRED = 0;
    // Chrominance outputs of RGBdecode.
    std::shared_ptr<BlockBuffer> Cr, Cb;
};

}  // namespace encengine
