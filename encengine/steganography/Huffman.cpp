#include "encengine/steganography/Huffman.h"

#include <bit>
#include <cstdlib>

#if defined(__x86_64__)
// GCC 12's AVX-512 intrinsics pass an undefined vector through, which its own warnings take
// for an uninitialised read.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif

#include "encengine/foundation/CpuFeatures.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Pack.h"
#include "encengine/steganography/JpegEncoder.h"

namespace encengine {

namespace {

// Number of bits of |v|: the size category of T.81 F.1.2.1.
inline int category(std::int32_t v) {
    const std::uint32_t magnitude =
        v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
    return std::bit_width(magnitude);
}

// T.81 Annex C (Figures C.1 and C.2): canonical codes in order of length, stored by value.
template <std::size_t N>
void buildCodes(const std::vector<int>& bits, const std::vector<int>& values,
                std::array<Huffman::Code, N>& table) {
    std::vector<int> sizes;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < bits[static_cast<std::size_t>(length)]; ++i)
            sizes.push_back(length);
    }
    int code = 0;
    std::size_t k = 0;
    int size = sizes.empty() ? 0 : sizes[0];
    while (k < sizes.size()) {
        while (k < sizes.size() && sizes[k] == size) {
            table[static_cast<std::size_t>(values[k])] = {code, size};
            ++code;
            ++k;
        }
        code <<= 1;
        ++size;
    }
}

}  // namespace

Huffman::Huffman(int width, int height)
    // ITU T.81 Annex K, Tables K.3 to K.6.
    : bitsDCluminance{0x00, 0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
      valDCluminance{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
      bitsACluminance{0x10, 0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d},
      valACluminance{
          0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61,
          0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52,
          0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25,
          0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45,
          0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64,
          0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
          0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
          0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6,
          0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3,
          0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8,
          0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa},
      bitsDCchrominance{0x01, 0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0},
      valDCchrominance{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
      bitsACchrominance{0x11, 0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77},
      valACchrominance{
          0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
          0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33,
          0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18,
          0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44,
          0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63,
          0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
          0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
          0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4,
          0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca,
          0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7,
          0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa},
      ImageWidth(width),
      ImageHeight(height) {
    bits = {&bitsDCluminance, &bitsACluminance, &bitsDCchrominance, &bitsACchrominance};
    val = {&valDCluminance, &valACluminance, &valDCchrominance, &valACchrominance};
    DC_matrix = {&DC_matrix0, &DC_matrix1};
    AC_matrix = {&AC_matrix0, &AC_matrix1};
    initHuf();
}

void Huffman::initHuf() {
    // The BITS lists carry the class byte first; the counts are entries 1 to 16.
    buildCodes(bitsDCluminance, valDCluminance, DC_matrix0);
    buildCodes(bitsACluminance, valACluminance, AC_matrix0);
    buildCodes(bitsDCchrominance, valDCchrominance, DC_matrix1);
    buildCodes(bitsACchrominance, valACchrominance, AC_matrix1);
}

namespace {

// The bit writer of the block coder: pending bits in a 64-bit accumulator, bytes (with 0xFF
// stuffing) written to `out`. The accumulator is emptied only when the next code would not fit:
// its whole bytes leave in one unaligned 8-byte store (surplus bytes are overwritten by the
// next), so the only branch is on a 0xFF byte among them, which is rare and well predicted.
// The coder keeps this state in a local copy, in registers: byte stores may alias anything in
// memory.
struct Bits {
    std::uint64_t pending;  // the pending bits are its low `count` bits (0 ... 64)
    int count;
    std::uint8_t* out;

    // `code` holds exactly `size` bits, 1 to 27.
    [[gnu::always_inline]] void put(std::uint32_t code, int size) {
        if (count + size > 64) flush();
        pending = (pending << size) | code;
        count += size;
    }

    // Writes the whole bytes of the pending bits; fewer than 8 stay.
    void flush() {
        if (count < 8) return;
        const int whole = count >> 3;                        // 1 to 8
        const std::uint64_t word = pending << (64 - count);  // left-aligned
        const std::uint64_t top = whole == 8 ? word : word & ~(~std::uint64_t{0} >> (8 * whole));
        // A byte of `top` is 0xFF when the same byte of its complement is zero.
        const std::uint64_t inverse = ~top;
        if (((inverse - 0x0101010101010101u) & ~inverse & 0x8080808080808080u) != 0) {
            for (int i = 0; i < whole; ++i) {
                const auto byte = static_cast<std::uint8_t>(word >> (56 - 8 * i));
                *out++ = byte;
                if (byte == 0xFF) *out++ = 0;
            }
        } else {
            Pack::storeBE64(word, out);
            out += whole;
        }
        count &= 7;
    }
};

// The bytes of one block or of a run of blocks, gathered in a byte array that goes to the
// stream whenever it fills and at the end. It starts from and leaves behind the pending bits of
// bufferIt's 24-bit window, so both writers interleave and the bytes are the same.
class ScanBuffer {
public:
    ScanBuffer(OutputStream& stream, std::int32_t window, std::int32_t windowBits,
               ByteArray& bytes)
        : stream(stream), bytes(bytes) {
        if (bytes.size() < BUFFER_BYTES) bytes.resize(BUFFER_BYTES);
        begin = reinterpret_cast<std::uint8_t*>(bytes.data());
        bits = {static_cast<std::uint64_t>(static_cast<std::uint32_t>(window)) >> (24 - windowBits),
                windowBits, begin};
    }

    // A block adds at most 1662 bits to the 64 pending ones (DC: code and value up to 9 + 11,
    // 63 AC symbols of up to 16 + 10, the end of block up to 4; zero runs only replace AC
    // symbols by shorter ones): 216 bytes, 432 with a stuffed zero after each, and the 8 bytes
    // of the last store.
    static constexpr std::size_t MAX_BLOCK_BYTES = 448;
    static constexpr std::size_t BUFFER_BYTES = 32 * 1024;

    // Hands the bytes to the stream when another block might not fit.
    void makeRoomForBlock(Bits& state) {
        if (static_cast<std::size_t>(state.out - begin) > BUFFER_BYTES - MAX_BLOCK_BYTES)
            handOver(state);
    }

    // Hands the bytes over and the pending bits (under 8) back in bufferIt's format.
    void finish(Bits& state, std::int32_t& window, std::int32_t& windowBits) {
        state.flush();
        handOver(state);
        window = static_cast<std::int32_t>(
            (state.pending & ((std::uint64_t{1} << state.count) - 1u)) << (24 - state.count));
        windowBits = state.count;
    }

    Bits bits;  // the state to start from

private:
    void handOver(Bits& state) {
        const auto length = static_cast<int>(state.out - begin);
        state.out = begin;
        if (length > 0) stream.write(bytes, 0, length);
    }

    OutputStream& stream;
    ByteArray& bytes;
    std::uint8_t* begin;
};

// Bit z set for each non-zero AC coefficient at zig-zag index z of a natural-order block.
inline std::uint64_t nonZeroAc(const std::int16_t* block) {
    // The bit of each natural index, moved to its zig-zag index.
    static const std::array<std::uint64_t, 64> zigzagBit = [] {
        std::array<std::uint64_t, 64> bits{};
        for (int z = 0; z < 64; ++z)
            bits[static_cast<std::size_t>(JpegEncoder::jpegNaturalOrder[z])] = std::uint64_t{1} << z;
        return bits;
    }();
    std::uint64_t natural = 0;
#if defined(__x86_64__)
    // SSE2, part of every x86-64 processor: eight compares and four byte masks.
    const __m128i zero = _mm_setzero_si128();
    for (int i = 0; i < 4; ++i) {
        const auto* p = reinterpret_cast<const __m128i*>(block + 16 * i);
        const __m128i low = _mm_cmpeq_epi16(_mm_loadu_si128(p), zero);
        const __m128i high = _mm_cmpeq_epi16(_mm_loadu_si128(p + 1), zero);
        const auto zeros = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
        natural |= static_cast<std::uint64_t>(~zeros & 0xFFFFu) << (16 * i);
    }
#else
    for (unsigned i = 0; i < 64; ++i)
        natural |= static_cast<std::uint64_t>(block[i] != 0) << i;
#endif
    std::uint64_t zigzag = 0;
    for (natural &= ~std::uint64_t{1}; natural != 0; natural &= natural - 1)
        zigzag |= zigzagBit[static_cast<std::size_t>(std::countr_zero(natural))];
    return zigzag;
}

// A block in zig-zag order with the mask nonZeroAc gives for it.
struct ZigzagBlock {
    std::uint64_t nonZero;
    alignas(64) std::array<std::int16_t, 64> values;
};

// Blocks of an MCU reordered at once (at most this many).
constexpr int kMaxMcuBlocks = 10;

#if defined(__x86_64__)
// The zig-zag order as word indices into a block held in two 512-bit registers (32 words
// each): the permutes take index & 31 from the first register or, with bit 5 set, the second.
alignas(64) constexpr std::array<std::int16_t, 64> kZigzagIndex = [] {
    std::array<std::int16_t, 64> index{};
    for (int z = 0; z < 64; ++z)
        index[static_cast<std::size_t>(z)] =
            static_cast<std::int16_t>(JpegEncoder::jpegNaturalOrder[z]);
    return index;
}();

// AVX-512 BW: each block by two two-register word permutes, its non-zero AC entries by two
// mask tests.
[[gnu::target("avx512f,avx512bw")]] void reorderAvx512(const std::int16_t* blocks, int count,
                                                       ZigzagBlock* out) {
    const __m512i first = _mm512_load_si512(kZigzagIndex.data());
    const __m512i second = _mm512_load_si512(kZigzagIndex.data() + 32);
    for (int b = 0; b < count; ++b, blocks += 64) {
        const __m512i low = _mm512_loadu_si512(blocks);
        const __m512i high = _mm512_loadu_si512(blocks + 32);
        const __m512i z0 = _mm512_permutex2var_epi16(low, first, high);
        const __m512i z1 = _mm512_permutex2var_epi16(low, second, high);
        _mm512_store_si512(out[b].values.data(), z0);
        _mm512_store_si512(out[b].values.data() + 32, z1);
        const std::uint64_t mask = static_cast<std::uint64_t>(_mm512_test_epi16_mask(z0, z0)) |
                                   static_cast<std::uint64_t>(_mm512_test_epi16_mask(z1, z1)) << 32;
        out[b].nonZero = mask & ~std::uint64_t{1};
    }
}
#endif

using Reorder = void (*)(const std::int16_t*, int, ZigzagBlock*);

// The MCU reordering, when the processor has the permutes that make it worth its stores; null
// otherwise (the blocks are then coded from natural order directly).
Reorder mcuReorder() {
    static const Reorder chosen = []() -> Reorder {
#if defined(__x86_64__)
        // The AVX-512 paths of the engine follow its avx512vl choice, so that
        // ENCENGINE_CPU_FEATURES turns this one off with them.
        if (CpuFeatures::get().avx512vl && __builtin_cpu_supports("avx512bw")) return reorderAvx512;
#endif
        return nullptr;
    }();
    return chosen;
}

// T.81 F.1.2: one block against the previous DC value of its component. The AC values come
// from `zigzag` when given (reordered), else from the natural-order block.
[[gnu::always_inline]] inline void codeBlock(Bits& writer, const std::int16_t* block,
                                             std::int32_t prec,
                                             const std::array<Huffman::Code, 12>& dc,
                                             const std::array<Huffman::Code, 255>& ac,
                                             const ZigzagBlock* zigzag = nullptr) {
    const std::array<int, 64>& order = JpegEncoder::jpegNaturalOrder;
    const auto put = [&writer](const Huffman::Code& symbol) {
        writer.put(static_cast<std::uint32_t>(symbol.code), symbol.length);
    };
    // A symbol and the bits of its value in one call: the value's low `size` bits, of value - 1
    // when it is negative. The sign is applied arithmetically: a branch on it would be as
    // often mispredicted as taken.
    const auto putWithValue = [&writer](const Huffman::Code& symbol, std::int32_t value,
                                        int size) {
        const std::int32_t sign = value >> 31;  // 0 or -1
        const std::uint32_t bits = static_cast<std::uint32_t>(value + sign) & ((1u << size) - 1u);
        writer.put((static_cast<std::uint32_t>(symbol.code) << size) | bits, symbol.length + size);
    };

    // DC: difference to the predictor. Quantised 8-bit samples keep it within 11 bits.
    const std::int32_t diff = static_cast<std::int32_t>(static_cast<std::uint32_t>(block[0]) -
                                                        static_cast<std::uint32_t>(prec));
    int size = category(diff);
    if (size > 11) throw InvalidStateError("DC difference out of range: " + std::to_string(diff));
    putWithValue(dc[static_cast<std::size_t>(size)], diff, size);

    // AC in zig-zag order: the non-zero ones are found from a bit mask, so the runs of zeros
    // between them cost nothing.
    int last = 0;  // zig-zag index of the last coded coefficient
    const std::uint64_t mask = zigzag != nullptr ? zigzag->nonZero : nonZeroAc(block);
    for (std::uint64_t nonZero = mask; nonZero != 0; nonZero &= nonZero - 1) {
        const int z = std::countr_zero(nonZero);
        const std::int32_t v = zigzag != nullptr ? zigzag->values[static_cast<std::size_t>(z)]
                                                 : block[order[static_cast<std::size_t>(z)]];
        int run = z - last - 1;
        for (; run > 15; run -= 16)
            put(ac[0xF0]);
        const std::int32_t sign = v >> 31;
        // v is not 0: the number of bits of |v| straight from the highest set bit.
        size = 32 - __builtin_clz(static_cast<std::uint32_t>((v ^ sign) - sign));
        if (size > 10) throw InvalidStateError("AC coefficient out of range: " + std::to_string(v));
        putWithValue(ac[static_cast<std::size_t>(run * 16 + size)], v, size);
        last = z;
    }
    if (last != 63) put(ac[0x00]);
}

}  // namespace

void Huffman::HuffmanBlockEncoder(OutputStream& out, const std::int16_t* zigzag, int prec,
                                  int DCcode, int ACcode) {
    ScanBuffer buffer(out, bufferPutBuffer, bufferPutBits, codedBytes);
    Bits bits = buffer.bits;
    codeBlock(bits, zigzag, prec, *DC_matrix[static_cast<std::size_t>(DCcode)],
              *AC_matrix[static_cast<std::size_t>(ACcode)]);
    buffer.finish(bits, bufferPutBuffer, bufferPutBits);
}

void Huffman::encodeScan(OutputStream& out, const std::int16_t* blocks, std::size_t mcus,
                         std::span<const ScanComponent> components) {
    ScanBuffer buffer(out, bufferPutBuffer, bufferPutBits, codedBytes);
    Bits bits = buffer.bits;
    std::vector<std::int32_t> lastDC(components.size(), 0);
    int perMcu = 0;
    for (const ScanComponent& component : components)
        perMcu += component.blocks;
    // Where the processor permutes words across a whole block, each MCU is first reordered
    // into zig-zag order; the bits written are the same either way.
    const Reorder reorder = perMcu <= kMaxMcuBlocks ? mcuReorder() : nullptr;
    std::array<ZigzagBlock, kMaxMcuBlocks> reordered;
    const std::int16_t* block = blocks;
    for (std::size_t m = 0; m < mcus; ++m) {
        if (reorder != nullptr) reorder(block, perMcu, reordered.data());
        int inMcu = 0;
        for (std::size_t k = 0; k < components.size(); ++k) {
            const ScanComponent& component = components[k];
            const auto& dc = *DC_matrix[static_cast<std::size_t>(component.DCcode)];
            const auto& ac = *AC_matrix[static_cast<std::size_t>(component.ACcode)];
            for (int b = 0; b < component.blocks; ++b, block += 64, ++inMcu) {
                buffer.makeRoomForBlock(bits);
                codeBlock(
                    bits, block, lastDC[k], dc, ac,
                    reorder != nullptr ? &reordered[static_cast<std::size_t>(inMcu)] : nullptr);
                lastDC[k] = block[0];
            }
        }
    }
    buffer.finish(bits, bufferPutBuffer, bufferPutBits);
}

void Huffman::bufferIt(OutputStream& out, int code, int size) {
    // A 24-bit window, left-aligned: pending bits occupy its top, new bits go below them.
    std::uint32_t putBuffer = static_cast<std::uint32_t>(code) & ((1u << size) - 1u);
    int putBits = bufferPutBits + size;
    putBuffer <<= 24 - putBits;
    putBuffer |= static_cast<std::uint32_t>(bufferPutBuffer);
    while (putBits >= 8) {
        const int c = static_cast<int>((putBuffer >> 16) & 0xFF);
        out.write(c);
        if (c == 0xFF) out.write(0);
        putBuffer = (putBuffer << 8) & 0xFFFFFFu;
        putBits -= 8;
    }
    bufferPutBuffer = static_cast<std::int32_t>(putBuffer);
    bufferPutBits = putBits;
}

void Huffman::flushBuffer(OutputStream& out) {
    // Seven one bits complete any partial byte (T.81 F.1.2.3 fill); whole bytes are written and
    // the surplus fill bits dropped.
    bufferIt(out, 0x7F, 7);
    bufferPutBuffer = 0;
    bufferPutBits = 0;
}

}  // namespace encengine
