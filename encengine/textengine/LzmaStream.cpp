#include "encengine/textengine/LzmaStream.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <string>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Types.h"

// The SDK's headers define macros (True, False, RINOK) that must not reach the engine's own.
#include "LzmaDec.h"
#include "LzmaEnc.h"

namespace encengine {

namespace {

// The largest array the engine can hold: lengths are 32-bit ints.
constexpr std::size_t kMaxArray =
    static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

void* sdkAlloc(void*, std::size_t size) {
    return size == 0 ? nullptr : std::malloc(size);
}
void sdkFree(void*, void* address) {
    std::free(address);
}
ISzAlloc heapAlloc = {sdkAlloc, sdkFree};

// The encoder reads the input through this stream.
struct MemoryIn {
    ISeqInStream vt;
    const std::int8_t* data;
    std::size_t left;

    static SRes read(void* self, void* buf, std::size_t* size) {
        auto* in = static_cast<MemoryIn*>(self);
        const std::size_t n = *size < in->left ? *size : in->left;
        if (n != 0) std::memcpy(buf, in->data, n);
        in->data += n;
        in->left -= n;
        *size = n;
        return SZ_OK;
    }
};

// The encoder writes through this stream into a growing array. The C code cannot pass a C++
// exception on, so a failed allocation is kept and reported as a short write.
struct MemoryOut {
    ISeqOutStream vt;
    ByteArray* out;
    std::exception_ptr failure;

    static std::size_t write(void* self, const void* buf, std::size_t size) {
        auto* sink = static_cast<MemoryOut*>(self);
        if (sink->out->size() + size > kMaxArray) return 0;
        try {
            const auto* bytes = static_cast<const std::int8_t*>(buf);
            sink->out->insert(sink->out->end(), bytes, bytes + size);
        } catch (const std::bad_alloc&) {
            sink->failure = std::current_exception();
            return 0;
        }
        return size;
    }
};

class Encoder final {
public:
    Encoder() : handle(LzmaEnc_Create(&heapAlloc)) {
        if (handle == nullptr) throw std::bad_alloc();
    }
    ~Encoder() { LzmaEnc_Destroy(handle, &heapAlloc, &heapAlloc); }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
    CLzmaEncHandle handle;
};

class Decoder final {
public:
    Decoder() { LzmaDec_Construct(&state); }
    // The dictionary is the caller's output array, so only the probability tables are ours.
    ~Decoder() { LzmaDec_FreeProbs(&state, &heapAlloc); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    CLzmaDec state;
};

// The encoder's C code keeps pieces of its input in its own stack frames, which it leaves
// as they are: the frames below the caller's are zero-filled once it has returned, so no
// thread's stack keeps a plain text after a compression.
[[gnu::noinline]] void wipeStackBelow() {
    volatile std::int8_t frames[64 * 1024];
    secureWipe(const_cast<std::int8_t*>(frames), sizeof frames);
}

[[noreturn]] void badStream() {
    throw DataFormatError("Error in data stream");
}

}  // namespace

ByteArray LzmaStream::compress(const ByteArray& data) {
    Encoder encoder;
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 5;
    props.dictSize = DICTIONARY_SIZE;
    props.lc = 3;
    props.lp = 0;
    props.pb = 2;
    props.algo = 1;
    props.fb = 32;
    props.btMode = 1;
    props.numHashBytes = 4;
    props.mc = 32;
    props.writeEndMark = 0;
    props.numThreads = 1;
    if (LzmaEnc_SetProps(encoder.handle, &props) != SZ_OK)
        throw IOError("LZMA encoder refused its properties");

    ByteArray out;
    out.reserve(HEADER_BYTES + data.size() / 2 + 64);
    out.resize(LZMA_PROPS_SIZE);
    SizeT propsSize = LZMA_PROPS_SIZE;
    if (LzmaEnc_WriteProperties(encoder.handle, reinterpret_cast<Byte*>(out.data()), &propsSize) !=
            SZ_OK ||
        propsSize != LZMA_PROPS_SIZE) {
        throw IOError("LZMA encoder could not write its properties");
    }
    const std::uint64_t length = data.size();
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::int8_t>(length >> (8 * i)));

    MemoryIn in{{&MemoryIn::read}, data.data(), data.size()};
    MemoryOut sink{{&MemoryOut::write}, &out, nullptr};
    const SRes result =
        LzmaEnc_Encode(encoder.handle, &sink.vt, &in.vt, nullptr, &heapAlloc, &heapAlloc);
    wipeStackBelow();
    if (sink.failure) std::rethrow_exception(sink.failure);
    if (result != SZ_OK)
        throw IOError("LZMA compression failed (code " + std::to_string(result) + ")");
    return out;
}

ByteArray LzmaStream::decompress(const ByteArray& stream) {
    if (stream.size() < LZMA_PROPS_SIZE) throw DataFormatError("input .lzma file is too short");
    const auto* src = reinterpret_cast<const Byte*>(stream.data());
    // Properties: lc, lp and pb packed in one byte below 9 * 5 * 5, and a dictionary size that
    // fits a signed 32-bit int.
    const std::uint32_t dictionary =
        src[1] | (src[2] << 8) | (src[3] << 16) | (std::uint32_t{src[4]} << 24);
    Decoder decoder;
    if (src[0] >= 9 * 5 * 5 || dictionary > kMaxArray ||
        LzmaDec_AllocateProbs(&decoder.state, src, LZMA_PROPS_SIZE, &heapAlloc) != SZ_OK) {
        throw DataFormatError("Incorrect stream properties");
    }
    if (stream.size() < HEADER_BYTES) throw DataFormatError("Can't read stream size");
    std::int64_t declared = 0;
    for (int i = 0; i < 8; ++i)
        declared |= static_cast<std::int64_t>(src[LZMA_PROPS_SIZE + i]) << (8 * i);
    // A negative length means "unknown": the data ends with an end marker.
    const bool known = declared >= 0;
    if (known && static_cast<std::uint64_t>(declared) > kMaxArray) badStream();
    const std::size_t limit = known ? static_cast<std::size_t>(declared) : kMaxArray;

    const Byte* in = src + HEADER_BYTES;
    std::size_t inLeft = stream.size() - HEADER_BYTES;

    // The output array is the decoder's dictionary: every match refers back into the output
    // decoded so far, so the window never wraps and nothing is copied out of it. It starts at a
    // size bounded by the input and doubles as the data demands it.
    ByteArray out;
    std::size_t capacity = std::min(limit, std::max<std::size_t>(1 << 16, 4 * inLeft));
    out.resize(capacity);
    CLzmaDec& dec = decoder.state;
    LzmaDec_Init(&dec);
    dec.dic = reinterpret_cast<Byte*>(out.data());
    dec.dicBufSize = capacity;
    dec.dicPos = 0;

    for (;;) {
        if (dec.dicPos == capacity && capacity < limit) {
            capacity = capacity > limit / 2 ? limit : 2 * capacity;
            out.resize(capacity);
            dec.dic = reinterpret_cast<Byte*>(out.data());
            dec.dicBufSize = capacity;
        }
        // At the known end the stream must finish there; elsewhere it may go on.
        const ELzmaFinishMode mode = known && capacity == limit ? LZMA_FINISH_END : LZMA_FINISH_ANY;
        SizeT consumed = inLeft;
        const SizeT before = dec.dicPos;
        ELzmaStatus status;
        if (LzmaDec_DecodeToDic(&dec, capacity, in, &consumed, mode, &status) != SZ_OK) badStream();
        in += consumed;
        inLeft -= consumed;

        if (status == LZMA_STATUS_FINISHED_WITH_MARK) {
            if (known && dec.dicPos != limit) badStream();
            break;
        }
        if (known && dec.dicPos == limit) {
            if (status != LZMA_STATUS_MAYBE_FINISHED_WITHOUT_MARK) badStream();
            break;
        }
        // Not finished: more input is needed and there is none, or the output is full without
        // room to grow (an unknown-length stream beyond the largest array).
        if (status == LZMA_STATUS_NEEDS_MORE_INPUT && inLeft == 0) badStream();
        if (consumed == 0 && dec.dicPos == before && dec.dicPos != capacity) badStream();
        if (dec.dicPos == capacity && capacity == limit) badStream();
    }
    out.resize(dec.dicPos);
    out.shrink_to_fit();
    return out;
}

}  // namespace encengine
