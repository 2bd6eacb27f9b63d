/*
 * Static hex entry points that forward every call to one shared HexEncoder. Each overload runs
 * inside wrapCodecFailure, with the exception type named as its template argument and a message
 * prefix naming the operation. Encoding goes through EncoderException and decoding through
 * DecoderException. The ByteArray-returning forms collect the output in a ByteArrayOutputStream,
 * while the stream forms write to the caller's stream and return the count the encoder reports.
 */
#include "encengine/textengine/Hex.h"

#include "encengine/foundation/Strings.h"
#include "encengine/textengine/CodecWrap.h"
#include "encengine/textengine/DecoderException.h"
#include "encengine/textengine/EncoderException.h"
#include "encengine/textengine/HexEncoder.h"

namespace encengine {

namespace {

// A function-local static, so the encoder and its lookup tables are built once, on first use, and
// shared by every call.
const HexEncoder& encoder() {
    static const HexEncoder instance;
    return instance;
}

constexpr const char* kEncodeFailure = "exception encoding Hex string: ";
constexpr const char* kDecodeDataFailure = "exception decoding Hex data: ";
// Decoding a ByteArray reports "data" and decoding a UTF-16 string reports "string", matching the
// two decode paths.
constexpr const char* kDecodeStringFailure = "exception decoding Hex string: ";

}  // namespace

std::u16string Hex::toHexString(const ByteArray& data) {
    // The encoder emits ASCII digit bytes, which Strings::fromByteArray turns into UTF-16 text.
    return Strings::fromByteArray(encode(data));
}

std::u16string Hex::toHexString(const ByteArray& data, int off, int length) {
    return Strings::fromByteArray(encode(data, off, length));
}

ByteArray Hex::encode(const ByteArray& data) {
    return encode(data, 0, static_cast<int>(data.size()));
}

ByteArray Hex::encode(const ByteArray& data, int off, int length) {
    return wrapCodecFailure<EncoderException>(kEncodeFailure, [&] {
        // Each byte becomes two digits, so 5 bytes yield 10 output bytes. A negative length is
        // clamped to 0 here so the product never goes negative before the size_t cast.
        ByteArrayOutputStream out(2 * static_cast<std::size_t>(std::max(length, 0)));
        encoder().encode(data, off, length, out);
        return out.take();
    });
}

int Hex::encode(const ByteArray& data, OutputStream& out) {
    return encode(data, 0, static_cast<int>(data.size()), out);
}

int Hex::encode(const ByteArray& data, int off, int length, OutputStream& out) {
    return wrapCodecFailure<EncoderException>(
        kEncodeFailure, [&] { return encoder().encode(data, off, length, out); });
}

ByteArray Hex::decode(const ByteArray& data) {
    return wrapCodecFailure<DecoderException>(kDecodeDataFailure, [&] {
        // Two digits make one byte, so the output is at most half the input length; ignored
        // whitespace makes it shorter.
        ByteArrayOutputStream out(data.size() / 2);
        encoder().decode(data, 0, static_cast<int>(data.size()), out);
        return out.take();
    });
}

ByteArray Hex::decode(const std::u16string& data) {
    return wrapCodecFailure<DecoderException>(kDecodeStringFailure, [&] {
        ByteArrayOutputStream out(data.size() / 2);
        encoder().decode(data, out);
        return out.take();
    });
}

int Hex::decode(const std::u16string& data, OutputStream& out) {
    return wrapCodecFailure<DecoderException>(kDecodeStringFailure,
                                              [&] { return encoder().decode(data, out); });
}

}  // namespace encengine
