#include "encengine/textengine/ZinBase64Encoder.h"

#include <type_traits>

#include "encengine/foundation/Exceptions.h"
#include "encengine/textengine/Base64Kernels.h"
#include "encengine/textengine/ChunkedWriter.h"
#include "encengine/textengine/CodecUnits.h"

namespace encengine {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789)]";

using codec::codeOf;
using codec::ignored;

std::int32_t lookup(const std::array<std::int8_t, 128>& table, std::int32_t code) {
    if (code < 0 || code >= 128) {
        throw IndexError("Index " + std::to_string(code) + " out of bounds for length 128");
    }
    return table[static_cast<std::size_t>(code)];
}

}  // namespace

ZinBase64Encoder::ZinBase64Encoder() {
    for (std::size_t i = 0; i < encodingTable.size(); ++i) {
        encodingTable[i] = static_cast<std::int8_t>(kAlphabet[i]);
    }
    initialiseDecodingTable();
}

void ZinBase64Encoder::initialiseDecodingTable() {
    decodingTable.fill(static_cast<std::int8_t>(0xFF));
    for (std::size_t i = 0; i < encodingTable.size(); ++i) {
        decodingTable[static_cast<std::size_t>(encodingTable[i])] = static_cast<std::int8_t>(i);
    }
}

int ZinBase64Encoder::encode(const ByteArray& data, int off, int length, OutputStream& out) const {
    checkRange(data, off, length);
    const std::int8_t* p = data.data() + off;
    const auto* table = encodingTable.data();
    ChunkedWriter w(out);
    const int full = length - length % 3;
    for (int i = 0; i < full; i += 3) {
        const int b1 = u8(p[i]), b2 = u8(p[i + 1]), b3 = u8(p[i + 2]);
        w.put(table[b1 >> 2]);
        w.put(table[((b1 << 4) | (b2 >> 4)) & 0x3F]);
        w.put(table[((b2 << 2) | (b3 >> 6)) & 0x3F]);
        w.put(table[b3 & 0x3F]);
    }
    int written = full / 3 * 4;
    if (length - full == 1) {
        const int b1 = u8(p[full]);
        w.put(table[b1 >> 2]);
        w.put(table[(b1 & 3) << 4]);
        written += 2;
    } else if (length - full == 2) {
        const int b1 = u8(p[full]), b2 = u8(p[full + 1]);
        w.put(table[b1 >> 2]);
        w.put(table[((b1 << 4) | (b2 >> 4)) & 0x3F]);
        w.put(table[(b2 & 0x0F) << 2]);
        written += 3;
    }
    w.flush();
    return written;
}

namespace {

// Bytes written straight into memory, for decoding in place.
struct PointerSink {
    std::int8_t* to;
    void put(int b) { *to++ = static_cast<std::int8_t>(b); }
    void flush() {}
};

}  // namespace

template <typename Unit, typename Sink>
int ZinBase64Encoder::decodeUnits(const Unit* data, std::size_t length, Sink& w) const {
    std::size_t end = length;
    while (end > 0 && ignored(codeOf(data[end - 1])))
        --end;
    if (end < 4) {
        // The last block is the four characters before the end; there are not that many.
        throw IndexError("Index " + std::to_string(static_cast<std::int64_t>(end) - 4) +
                         " out of bounds for length " + std::to_string(length));
    }
    const std::size_t finish = end - 4;
    // The last block is read first: the groups before it may read into it (when white space
    // stands among their characters), and decoding in place may write over it.
    const Unit last[4] = {data[finish], data[finish + 1], data[finish + 2], data[finish + 3]};
    auto next = [&](std::size_t i) {
        while (i < finish && ignored(codeOf(data[i])))
            ++i;
        return i;
    };
    const std::int8_t* table = decodingTable.data();
    int written = 0;
    // Decoding in place from bytes, whole blocks of alphabet characters go on vector registers.
    constexpr bool kBlocks =
        std::is_same_v<Unit, std::int8_t> && std::is_same_v<Sink, PointerSink>;
    const bool blocks = kBlocks && base64kernels::available();
    std::size_t blocksFrom = 0;  // where the kernel is tried next, after a block it refused
    try {
        // Full groups: white space may stand between their characters, never beyond finish, so
        // the reads stay below end.
        std::size_t i = next(0);
        while (i < finish) {
            if constexpr (kBlocks) {
                if (blocks && i >= blocksFrom && finish - i >= 32) {
                    const std::size_t used = base64kernels::decodeBlocks(data + i, finish - i, w.to);
                    w.to += used / 32 * 24;
                    written += static_cast<int>(used / 32 * 24);
                    i += used;
                    // The block it stopped at (one with something else in it) goes group by
                    // group below.
                    blocksFrom = i + 32;
                    if (used != 0) {
                        i = next(i);
                        continue;
                    }
                }
            }
            // The usual group: four table characters in a row (white space is none).
            const std::int32_t c1 = codeOf(data[i]), c2 = codeOf(data[i + 1]),
                               c3 = codeOf(data[i + 2]), c4 = codeOf(data[i + 3]);
            if (((c1 | c2 | c3 | c4) & ~0x7F) == 0) {
                const std::int32_t x1 = table[c1], x2 = table[c2], x3 = table[c3], x4 = table[c4];
                if ((x1 | x2 | x3 | x4) >= 0) {
                    w.put((x1 << 2) | (x2 >> 4));
                    w.put((x2 << 4) | (x3 >> 2));
                    w.put((x3 << 6) | x4);
                    written += 3;
                    i += 4;
                    if (i < finish && ignored(codeOf(data[i]))) i = next(i);
                    continue;
                }
            }
            const std::int32_t x1 = lookup(decodingTable, codeOf(data[i++]));
            i = next(i);
            const std::int32_t x2 = lookup(decodingTable, codeOf(data[i++]));
            i = next(i);
            const std::int32_t x3 = lookup(decodingTable, codeOf(data[i++]));
            i = next(i);
            const std::int32_t x4 = lookup(decodingTable, codeOf(data[i++]));
            if ((x1 | x2 | x3 | x4) < 0) {
                throw DataFormatError("invalid characters encountered in base64 data");
            }
            w.put((x1 << 2) | (x2 >> 4));
            w.put((x2 << 4) | (x3 >> 2));
            w.put((x3 << 6) | x4);
            written += 3;
            i = next(i);
        }
        // The last block: the four raw characters before the end. "." third means one byte
        // from the first two characters (the fourth is not looked at), "." fourth two bytes
        // from the first three.
        const int used = codeOf(last[2]) == kPadding ? 2 : codeOf(last[3]) == kPadding ? 3 : 4;
        std::int32_t x[4] = {0, 0, 0, 0};
        std::int32_t all = 0;
        for (int k = 0; k < used; ++k)
            all |= x[k] = lookup(decodingTable, codeOf(last[k]));
        if (all < 0) throw DataFormatError("invalid characters encountered at end of base64 data");
        w.put((x[0] << 2) | (x[1] >> 4));
        if (used > 2) w.put((x[1] << 4) | (x[2] >> 2));
        if (used > 3) w.put((x[2] << 6) | x[3]);
        written += used - 1;
    } catch (const Exception&) {
        w.flush();
        throw;
    }
    w.flush();
    return written;
}

int ZinBase64Encoder::decode(const ByteArray& data, int off, int length, OutputStream& out) const {
    checkRange(data, off, length);
    ChunkedWriter w(out);
    return decodeUnits(data.data() + off, static_cast<std::size_t>(length), w);
}

int ZinBase64Encoder::decode(const std::u16string& data, OutputStream& out) const {
    ChunkedWriter w(out);
    return decodeUnits(data.data(), data.size(), w);
}

int ZinBase64Encoder::decodeInPlace(ByteArray& data) const {
    // Every group of four characters yields at most three bytes, written after the four were
    // read: the output never overtakes the input.
    PointerSink w{data.data()};
    return decodeUnits(static_cast<const std::int8_t*>(data.data()), data.size(), w);
}

}  // namespace encengine
