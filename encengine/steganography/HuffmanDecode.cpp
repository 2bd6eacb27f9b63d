#include "encengine/steganography/HuffmanDecode.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "encengine/foundation/Exceptions.h"
#include "encengine/steganography/HuffTable.h"
#include "encengine/steganography/JpegEncoder.h"

namespace encengine {

namespace {

constexpr std::int32_t wrapAdd(std::int32_t a, std::int32_t b) noexcept {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The position after a run of sixteen zeros (ZRL) from position k. Once past the block's last
// position any further coefficient is an error and the end-of-block code still ends the block,
// so the position stops at 64: a scan of millions of ZRL codes in one block would otherwise
// carry it past the int range, and back into the block from below.
constexpr int afterZeroRun(int k) noexcept {
    return std::min(k + 16, 64);
}

const char* processName(int marker) {
    switch (marker) {
        case 0xC1:
            return "extended sequential Huffman";
        case 0xC2:
            return "progressive Huffman";
        case 0xC3:
            return "lossless Huffman";
        case 0xC5:
        case 0xC6:
        case 0xC7:
            return "hierarchical Huffman";
        case 0xC9:
            return "extended sequential arithmetic";
        case 0xCA:
            return "progressive arithmetic";
        case 0xCB:
            return "lossless arithmetic";
        default:
            return "hierarchical arithmetic";
    }
}

std::string hexByte(int b) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", b & 0xFF);
    return text;
}

}  // namespace

const std::array<std::array<std::uint8_t, 2>, 64>& HuffmanDecode::deZZ() {
    static const auto table = [] {
        std::array<std::array<std::uint8_t, 2>, 64> t{};
        for (int z = 0; z < 64; ++z) {
            const int natural = JpegEncoder::jpegNaturalOrder[z];
            t[z] = {static_cast<std::uint8_t>(natural / 8), static_cast<std::uint8_t>(natural % 8)};
        }
        return t;
    }();
    return table;
}

const std::array<std::uint8_t, 64>& HuffmanDecode::deZigZag() {
    static const auto table = [] {
        std::array<std::uint8_t, 64> t{};
        for (int z = 0; z < 64; ++z)
            t[JpegEncoder::jpegNaturalOrder[z]] = static_cast<std::uint8_t>(z);
        return t;
    }();
    return table;
}

HuffmanDecode::HuffmanDecode(ByteArray data) : dis(std::move(data)) {
    // Markers up to the scan. Bytes between segments are passed over; reaching the end of
    // the data ends the parse (decode then reports what is missing).
    for (;;) {
        int b = dis.read();
        if (b < 0) return;
        if (b != 0xFF) continue;
        int marker;
        do {
            marker = dis.read();  // any number of 0xFF fill bytes may precede a marker
        } while (marker == 0xFF);
        if (marker < 0) return;
        switch (marker) {
            case 0xC0:
                sof0();
                break;
            case 0xC4:
                dht();
                break;
            case 0xDB:
                dqt();
                break;
            case 0xDD:
                dri();
                break;
            case 0xD9:
                return;
            case 0xDA:
                scanSeen = true;
                return;
            case 0xC1:
            case 0xC2:
            case 0xC3:
            case 0xC5:
            case 0xC6:
            case 0xC7:
            case 0xC9:
            case 0xCA:
            case 0xCB:
            case 0xCD:
            case 0xCE:
            case 0xCF:
                throw DataFormatError("Not a baseline JPEG: frame marker 0xFF" + hexByte(marker) +
                                      " (" + processName(marker) + ")");
            case 0x00:
            case 0x01:
            case 0xD0:
            case 0xD1:
            case 0xD2:
            case 0xD3:
            case 0xD4:
            case 0xD5:
            case 0xD6:
            case 0xD7:
            case 0xD8:
                break;  // markers without a length field
            default:
                skipVariable();
                break;
        }
    }
}

int HuffmanDecode::getByte() {
    const int b = dis.read();
    if (b < 0) throw DataFormatError("JPEG data ends early");
    return b;
}

int HuffmanDecode::getInt() {
    const int high = getByte();
    return (high << 8) | getByte();
}

void HuffmanDecode::skipTo(std::size_t end) {
    if (end > dis.position() + static_cast<std::size_t>(dis.available())) {
        throw DataFormatError("JPEG data ends inside a marker segment");
    }
    dis.seek(end);
}

void HuffmanDecode::sof0() {
    const std::size_t start = dis.position();
    Lf = getInt();
    P = getByte();
    Y = getInt();
    X = getInt();
    Nf = getByte();
    if (Lf < 8 + 3 * Nf) {
        throw DataFormatError("SOF0 segment of " + std::to_string(Lf) + " bytes for " +
                              std::to_string(Nf) + " components");
    }
    C.assign(static_cast<std::size_t>(Nf), 0);
    H = C;
    V = C;
    T = C;
    for (int i = 0; i < Nf; ++i) {
        C[i] = getByte();
        const int sampling = getByte();
        H[i] = sampling >> 4;
        V[i] = sampling & 0x0F;
        T[i] = getByte();
        if (H[i] < 1 || H[i] > 4 || V[i] < 1 || V[i] > 4) {
            throw DataFormatError("JPEG component " + std::to_string(C[i]) +
                                  " has sampling factors " + std::to_string(H[i]) + "x" +
                                  std::to_string(V[i]));
        }
    }
    skipTo(start + static_cast<std::size_t>(Lf));
    frameSeen = true;
}

void HuffmanDecode::dht() {
    const std::size_t start = dis.position();
    Lh = getInt();
    const std::size_t end = start + static_cast<std::size_t>(Lh);
    while (dis.position() < end) {
        const int classAndId = getByte();
        Tc = classAndId >> 4;
        Th = classAndId & 0x0F;
        const HuffTable table(dis, Lh);
        const int slot = Th == 0 ? (Tc == 0 ? 0 : 1) : (Tc == 0 ? 2 : 3);
        Slot& s = slots[static_cast<std::size_t>(slot)];
        s.HUFFVAL = table.getHUFFVAL();
        s.VALPTR = table.getVALPTR();
        s.MINCODE = table.getMINCODE();
        s.MAXCODE = table.getMAXCODE();
        buildLookup(s);
        s.filled = true;
    }
    if (dis.position() > end)
        throw DataFormatError("Huffman table runs past the end of its DHT segment");
}

void HuffmanDecode::dqt() {
    const std::size_t start = dis.position();
    Lq = getInt();
    const std::size_t end = start + static_cast<std::size_t>(Lq);
    while (dis.position() < end) {
        const int precisionAndId = getByte();
        Pq = precisionAndId >> 4;
        Tq = precisionAndId & 0x0F;
        for (int i = 0; i < 64; ++i) {
            const int v = Pq != 0 ? getInt() : getByte();  // 16-bit entries when Pq = 1
            if (Tq < 4) QNT[static_cast<std::size_t>(Tq)][static_cast<std::size_t>(i)] = v;
        }
    }
    if (dis.position() > end)
        throw DataFormatError("Quantisation table runs past the end of its DQT segment");
}

void HuffmanDecode::dri() {
    const std::size_t start = dis.position();
    const int length = getInt();
    RI = getInt();
    if (length < 4) throw DataFormatError("DRI segment of " + std::to_string(length) + " bytes");
    skipTo(start + static_cast<std::size_t>(length));
}

void HuffmanDecode::skipVariable() {
    const std::size_t start = dis.position();
    const int length = getInt();
    if (length < 2)
        throw DataFormatError("JPEG marker segment of " + std::to_string(length) + " bytes");
    skipTo(start + static_cast<std::size_t>(length));
}

std::int64_t HuffmanDecode::getBlockCount() const {
    const std::int64_t x = X;
    const std::int64_t y = Y;
    if (Nf == 3) {
        const std::int64_t hmax = *std::max_element(H.begin(), H.end());
        const std::int64_t vmax = *std::max_element(V.begin(), V.end());
        std::int64_t perMcu = 0;
        for (int i = 0; i < Nf; ++i)
            perMcu += H[i] * V[i];
        return ((x + 8 * hmax - 1) / (8 * hmax)) * ((y + 8 * vmax - 1) / (8 * vmax)) * perMcu;
    }
    if (Nf == 1) return ((x + 7) / 8) * ((y + 7) / 8);
    std::cerr << "Nf weder 1 noch 3\n";
    return 0;
}

// T.81 Figure F.18, with byte stuffing: a 0xFF data byte is followed by 0x00. Any other byte
// there is a marker, which inside the entropy-coded data means the scan ended early. The bytes
// are loaded ahead into a 64-bit buffer, so that codes and values are read several bits at a
// time; a bit is still taken from the data exactly when the figure takes it.
int HuffmanDecode::NextBit() {
    if (bits == 0) {
        fill();
        if (bits == 0) loadFailed();
    }
    const auto bit = static_cast<int>(acc >> 63);
    acc <<= 1;
    --bits;
    return bit;
}

void HuffmanDecode::fill() {
    // The bytes the loop below would load, at once when the next eight hold no 0xFF (neither
    // stuffing nor a marker).
    if (!stopped && bits <= 56 && dis.available() >= 8) {
        std::uint64_t word;
        std::memcpy(&word, dis.next(), 8);
        const std::uint64_t inverse = ~word;  // a 0xFF byte is a zero byte here
        constexpr std::uint64_t kLow = 0x0101010101010101;
        constexpr std::uint64_t kHigh = 0x8080808080808080;
        if (((inverse - kLow) & ~inverse & kHigh) == 0) {
            const int n = (56 - bits) / 8 + 1;  // 1 ... 8
            // The first byte at the top, as the loop shifts it in; only the n bytes taken.
            const std::uint64_t taken =
                __builtin_bswap64(word) & (~std::uint64_t{0} << (64 - 8 * n));
            acc |= taken >> bits;
            bits += 8 * n;
            stuffed <<= n;
            dis.skip(static_cast<std::size_t>(n));
            return;
        }
    }
    while (bits <= 56 && !stopped) {
        const std::size_t at = dis.position();
        const int b = dis.read();
        if (b < 0) {
            stopped = true;
            break;
        }
        bool two = false;
        if (b == 0xFF) {
            if (dis.read() != 0) {
                stopped = true;  // a marker, or the end: left for the bit that needs it
                dis.seek(at);
                break;
            }
            two = true;
        }
        acc |= static_cast<std::uint64_t>(b) << (56 - bits);
        bits += 8;
        stuffed = stuffed << 1 | static_cast<std::uint64_t>(two);
    }
}

void HuffmanDecode::loadFailed() {
    getByte();  // "JPEG data ends early" at the end; otherwise a 0xFF ...
    const int next = getByte();
    throw DataFormatError("JPEG scan data ends early (marker 0xFF" + hexByte(next) + ")");
}

void HuffmanDecode::dropToByteBoundary() {
    const int whole = bits / 8;  // loaded beyond the current byte, of which bits % 8 are left
    const std::uint64_t mask = whole == 0 ? 0 : ~std::uint64_t{0} >> (64 - whole);
    dis.seek(dis.position() - static_cast<std::size_t>(whole) -
             static_cast<std::size_t>(std::popcount(stuffed & mask)));
    acc = 0;
    bits = 0;
    stuffed = 0;
    stopped = false;
}

// The lookup entries of a slot: DECODE (T.81 Figure F.16) run on every value of the first
// kLookupBits bits, so that a table of any shape (incomplete, over-subscribed) gives exactly
// what the figure gives.
void HuffmanDecode::buildLookup(Slot& slot) {
    for (int prefix = 0; prefix < (1 << kLookupBits); ++prefix) {
        std::uint16_t entry = 0;
        int i = 1;
        int code = prefix >> (kLookupBits - 1);
        while (i <= kLookupBits && code > slot.MAXCODE[static_cast<std::size_t>(i)]) {
            ++i;
            if (i <= kLookupBits) code = code << 1 | ((prefix >> (kLookupBits - i)) & 1);
        }
        if (i <= kLookupBits) {
            const int index = slot.VALPTR[static_cast<std::size_t>(i)] + code -
                              slot.MINCODE[static_cast<std::size_t>(i)];
            if (index >= 0 && index < static_cast<int>(slot.HUFFVAL.size())) {
                const int value = slot.HUFFVAL[static_cast<std::size_t>(index)];
                if (value >= 0 && value <= 0xFF) entry = static_cast<std::uint16_t>(i << 8 | value);
            }
        }
        slot.lookup[static_cast<std::size_t>(prefix)] = entry;
    }
}

void HuffmanDecode::useSlot(int slot) {
    if (slot < 0 || slot > 3)
        throw IndexError("Huffman table slot " + std::to_string(slot) + " out of range");
    const Slot& s = slots[static_cast<std::size_t>(slot)];
    if (!s.filled)
        throw NullReferenceError("JPEG scan uses Huffman table slot " + std::to_string(slot) +
                                 ", which no DHT segment defines");
    hftbl = &s;
}

// T.81 Figure F.16; a code of up to kLookupBits bits by one lookup when they are loaded.
int HuffmanDecode::DECODE() {
    if (bits < kLookupBits) fill();
    if (bits >= kLookupBits) {
        const std::uint16_t entry =
            hftbl->lookup[static_cast<std::size_t>(acc >> (64 - kLookupBits))];
        if (entry != 0) {
            const int length = entry >> 8;
            acc <<= length;
            bits -= length;
            return entry & 0xFF;
        }
    }
    return decodeBitByBit();
}

int HuffmanDecode::decodeBitByBit() {
    int i = 1;
    int code = NextBit();
    while (code > hftbl->MAXCODE[static_cast<std::size_t>(i)]) {
        if (++i > 16) throw IndexError("Huffman code not found within 16 bits");
        code = (code << 1) | NextBit();
    }
    const int index = hftbl->VALPTR[static_cast<std::size_t>(i)] + code -
                      hftbl->MINCODE[static_cast<std::size_t>(i)];
    checkIndex(hftbl->HUFFVAL.size(), index);
    return hftbl->HUFFVAL[static_cast<std::size_t>(index)];
}

// T.81 Figure F.17: s bits, most significant first (wrapping like a 32-bit register).
std::int32_t HuffmanDecode::RECEIVE(int s) {
    if (s <= 0) return 0;
    if (s <= 16) {
        if (bits < s) fill();
        if (bits >= s) {
            const auto v = static_cast<std::int32_t>(acc >> (64 - s));
            acc <<= s;
            bits -= s;
            return v;
        }
    }
    return receiveBitByBit(s);
}

std::int32_t HuffmanDecode::receiveBitByBit(int s) {
    std::uint32_t v = 0;
    for (int i = 0; i < s; ++i)
        v = (v << 1) | static_cast<std::uint32_t>(NextBit());
    return static_cast<std::int32_t>(v);
}

// T.81 Figure F.12, with shift counts taken modulo 32 (T = 0 leaves V unchanged).
std::int32_t HuffmanDecode::EXTEND(std::int32_t v, int t) {
    const auto vt = static_cast<std::int32_t>(1u << ((t - 1) & 31));
    if (v < vt) {
        const auto low = static_cast<std::int32_t>(0xFFFFFFFFu << (t & 31));
        return wrapAdd(wrapAdd(v, low), 1);
    }
    return v;
}

void HuffmanDecode::Decode_ZZ(int k) {
    ZZ[static_cast<std::size_t>(k)] = EXTEND(RECEIVE(SSSS), SSSS);
}

// T.81 Figure F.13.
void HuffmanDecode::Decode_AC_coefficients() {
    std::fill(ZZ.begin() + 1, ZZ.end(), 0);
    int K = 1;
    for (;;) {
        const int RS = DECODE();
        const int R = RS >> 4;
        SSSS = RS & 0x0F;
        if (SSSS != 0) {
            K += R;
            if (K > 63) throw IndexError("AC coefficient run past position 63");
            Decode_ZZ(K);
            if (K == 63) return;
            ++K;
        } else if (R == 15) {
            K = afterZeroRun(K);
        } else {
            return;
        }
    }
}

// The block as decodeBlock decodes it, kept only as the reader's two flag words (see
// CoeffWrapper::packBlock): bit i of the first set while entry i is zero, bit i of the second
// the F5 bit of a non-zero entry. Codes, values, checks and errors come in decodeBlock's order.
void HuffmanDecode::decodeBlockFlags(int dcSlot, int acSlot, std::int32_t& pred,
                                     std::uint64_t* pair) {
    // The F5 bit of v != 0: its low bit, flipped for v < 0.
    const auto f5Bit = [](std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        return static_cast<std::uint64_t>((u ^ (u >> 31)) & 1u);
    };
    useSlot(dcSlot);
    const int t = DECODE();
    const std::int32_t diff = RECEIVE(t);
    const std::int32_t dc = wrapAdd(EXTEND(diff, t), pred);
    pred = dc;
    std::uint64_t zero = ~std::uint64_t{0};
    std::uint64_t bit = 0;
    if (dc != 0) {
        zero = ~std::uint64_t{1};
        bit = f5Bit(dc);
    }
    useSlot(acSlot);
    int K = 1;
    for (;;) {
        const int RS = DECODE();
        const int R = RS >> 4;
        const int S = RS & 0x0F;
        if (S != 0) {
            K += R;
            if (K > 63) throw IndexError("AC coefficient run past position 63");
            // S is 1 ... 15: EXTEND gives a non-zero value.
            const std::int32_t v = EXTEND(RECEIVE(S), S);
            zero &= ~(std::uint64_t{1} << K);
            bit |= f5Bit(v) << K;
            if (K == 63) break;
            ++K;
        } else if (R == 15) {
            K = afterZeroRun(K);
        } else {
            break;
        }
    }
    pair[0] = zero;
    pair[1] = bit;
}

void HuffmanDecode::decodeBlock(int dcSlot, int acSlot, std::int32_t& pred) {
    useSlot(dcSlot);
    const int t = DECODE();
    const std::int32_t diff = RECEIVE(t);
    ZZ[0] = wrapAdd(EXTEND(diff, t), pred);
    pred = ZZ[0];
    useSlot(acSlot);
    Decode_AC_coefficients();
}

void HuffmanDecode::startScan() {
    if (!frameSeen) throw DataFormatError("JPEG has no baseline frame header (SOF0)");
    if (!scanSeen) throw DataFormatError("JPEG has no scan (SOS)");
    if (scanStarted) throw InvalidStateError("the JPEG scan has already been decoded");
    scanStarted = true;
    if (X <= 0 || Y <= 0) {
        throw DataFormatError("JPEG frame of " + std::to_string(X) + " x " + std::to_string(Y) +
                              " pixels");
    }
}

void HuffmanDecode::readScanHeader() {
    const std::size_t start = dis.position();
    Ls = getInt();
    Ns = getByte();
    Cs.assign(static_cast<std::size_t>(Ns), 0);
    Td = Cs;
    Ta = Cs;
    for (int i = 0; i < Ns; ++i) {
        Cs[i] = getByte();
        const int tables = getByte();
        Td[i] = tables >> 4;
        Ta[i] = tables & 0x0F;
    }
    Ss = getByte();
    Se = getByte();
    const int approximation = getByte();
    Ah = approximation >> 4;
    Al = approximation & 0x0F;
    if (Ls < 6 + 2 * Ns) throw DataFormatError("SOS segment of " + std::to_string(Ls) + " bytes");
    skipTo(start + static_cast<std::size_t>(Ls));
}

void HuffmanDecode::readRestartMarker() {
    dropToByteBoundary();  // the rest of the current byte is fill
    if (getByte() != 0xFF) throw DataFormatError("JPEG restart marker missing");
    int marker;
    do {
        marker = getByte();
    } while (marker == 0xFF);
    if (marker < 0xD0 || marker > 0xD7) {
        throw DataFormatError("JPEG scan ends before its last MCU (marker 0xFF" + hexByte(marker) +
                              ")");
    }
}

void HuffmanDecode::checkEnd() {
    const std::size_t at = dis.position();
    const std::int64_t left = dis.available();
    // The end-of-image marker, possibly after fill bytes, must close the file.
    if (dis.read() == 0xFF) {
        int marker;
        do {
            marker = dis.read();
        } while (marker == 0xFF);
        if (marker == 0xD9) {
            if (dis.available() > 0)
                throw DataFormatError("JPEG data continues after the end-of-image marker");
            return;
        }
    }
    dis.seek(at);
    if (left > 2)
        throw DataFormatError("JPEG scan is followed by data other than the end-of-image marker");
    // A missing end marker is tolerated: every coefficient has been read.
    if (left == 1) std::cerr << std::hex << dis.read() << std::dec << "\n";
    std::cerr << "file does not end with EOI\n";
}

std::int64_t HuffmanDecode::prepareScan() {
    if (scanBlocks > 0) return scanBlocks;
    startScan();
    readScanHeader();
    if (Ns < Nf) {
        throw IndexError("JPEG scan codes " + std::to_string(Ns) + " of the frame's " +
                         std::to_string(Nf) + " components");
    }
    const std::int64_t blocks = getBlockCount();
    if (blocks == 0)
        throw DataFormatError("JPEG with " + std::to_string(Nf) + " components is not supported");
    // Every block takes at least two bits (a DC and an AC code): a frame cannot hold more
    // blocks than four per byte of data, whatever its header claims.
    if (blocks * 64 > 0x7FFFFFFF || blocks > 4 * dis.available() + 4) {
        throw DataFormatError("JPEG frame of " + std::to_string(X) + " x " + std::to_string(Y) +
                              " pixels is larger than its data");
    }
    scanBlocks = blocks;
    return blocks;
}

int HuffmanDecode::getCoefficientCount() {
    return static_cast<int>(prepareScan() * 64);
}

template <typename Sink>
void HuffmanDecode::decodeScan(Sink&& sink) {
    if (scanDecoded) throw InvalidStateError("the JPEG scan has already been decoded");
    const std::int64_t blocks = prepareScan();
    scanDecoded = true;
    std::int64_t mcus = blocks;
    std::vector<int> perMcu(static_cast<std::size_t>(Nf), 1);
    if (Nf > 1) {
        int total = 0;
        for (int k = 0; k < Nf; ++k)
            total += (perMcu[k] = H[k] * V[k]);
        mcus = blocks / total;
    }

    std::vector<std::int32_t> pred(static_cast<std::size_t>(Nf), 0);
    dropToByteBoundary();
    for (std::int64_t mcu = 0; mcu < mcus; ++mcu) {
        if (RI > 0 && mcu > 0 && mcu % RI == 0) {
            readRestartMarker();
            std::fill(pred.begin(), pred.end(), 0);
        }
        for (int k = 0; k < Nf; ++k) {
            for (int b = 0; b < perMcu[k]; ++b)
                sink(2 * Td[k], 2 * Ta[k] + 1, pred[k]);
        }
    }
    dropToByteBoundary();
    checkEnd();
    closeStream();
}

CoeffWrapper HuffmanDecode::decode(const std::function<void(std::int64_t)>& progress) {
    // Reserved at once (address space only), filled as the blocks come: untouched pages take
    // no memory.
    CoeffWrapper::Words words;
    words.reserve(static_cast<std::size_t>(prepareScan()) * 2);
    constexpr std::size_t kReport = 4096;  // blocks between two progress reports
    decodeScan([&](int dcSlot, int acSlot, std::int32_t& pred) {
        std::uint64_t pair[2];
        decodeBlockFlags(dcSlot, acSlot, pred, pair);
        words.push_back(pair[0]);
        words.push_back(pair[1]);
        const std::size_t blocks = words.size() / 2;
        if (progress && blocks % kReport == 0) progress(static_cast<std::int64_t>(blocks) * 64);
    });
    const std::size_t blocks = words.size() / 2;
    return CoeffWrapper(std::move(words), static_cast<int>(blocks * 64));
}

IntArray HuffmanDecode::decodeCoefficients() {
    IntArray out;
    decodeScan([&](int dcSlot, int acSlot, std::int32_t& pred) {
        decodeBlock(dcSlot, acSlot, pred);
        if (out.empty()) out.reserve(static_cast<std::size_t>(getBlockCount()) * 64);
        out.insert(out.end(), ZZ.begin(), ZZ.end());
    });
    return out;
}

void HuffmanDecode::decodeOneComponent(BlockBuffer& buffer, bool dequantise,
                                       bool printBlockNumbers) {
    startScan();
    readScanHeader();
    if (Ns < 1) throw IndexError("JPEG scan without components");
    const std::int64_t blocks = getBlockCount() / 6;
    const int dcSlot = Td[0] == 0 ? 0 : 2;
    const int acSlot = Ta[0] == 0 ? 1 : 3;
    PRED = 0;
    dropToByteBoundary();
    for (std::int64_t b = 0; b < blocks; ++b) {
        checkIndex(buffer.size(), b);
        decodeBlock(dcSlot, acSlot, PRED);
        Block& out = buffer[static_cast<std::size_t>(b)];
        for (int z = 0; z < 64; ++z) {
            out[deZZ()[z][0]][deZZ()[z][1]] =
                dequantise ? static_cast<std::int32_t>(static_cast<std::uint32_t>(ZZ[z]) *
                                                       static_cast<std::uint32_t>(QNT[0][z]))
                           : ZZ[z];
        }
        if (printBlockNumbers) std::cout << b << ' ';
    }
    if (printBlockNumbers) std::cout << std::flush;
    closeStream();
}

void HuffmanDecode::HuffDecode(BlockBuffer& buffer) {
    decodeOneComponent(buffer, true, false);
}

void HuffmanDecode::rawDecode(BlockBuffer& buffer) {
    decodeOneComponent(buffer, false, true);
}

void HuffmanDecode::RGBdecode(BlockBuffer& buffer) {
    if (!Cb || !Cr) throw NullReferenceError("RGBdecode needs the Cb and Cr arrays");
    startScan();
    readScanHeader();
    std::array<std::int32_t, 3> pred{};
    dropToByteBoundary();
    const auto store = [this](Block& out, int table) {
        for (int z = 0; z < 64; ++z) {
            out[deZZ()[z][0]][deZZ()[z][1]] = static_cast<std::int32_t>(
                static_cast<std::uint32_t>(ZZ[z]) * static_cast<std::uint32_t>(QNT[table][z]));
        }
    };
    for (int i = 0; i < 32; ++i) {
        for (int j = 0; j < 32; ++j) {
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const std::size_t index =
                        static_cast<std::size_t>((2 * i + dy) * 64 + 2 * j + dx);
                    checkIndex(buffer.size(), static_cast<std::int64_t>(index));
                    decodeBlock(0, 1, pred[0]);
                    store(buffer[index], 0);
                }
            }
            const std::size_t index = static_cast<std::size_t>(32 * i + j);
            checkIndex(Cb->size(), static_cast<std::int64_t>(index));
            decodeBlock(2, 3, pred[1]);
            store((*Cb)[index], 1);
            checkIndex(Cr->size(), static_cast<std::int64_t>(index));
            decodeBlock(2, 3, pred[2]);
            store((*Cr)[index], 1);
        }
    }
    closeStream();
}

}  // namespace encengine
