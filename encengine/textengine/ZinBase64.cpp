#include "encengine/textengine/ZinBase64.h"

#include "encengine/textengine/CodecWrap.h"
#include "encengine/textengine/DecoderException.h"
#include "encengine/textengine/EncoderException.h"
#include "encengine/textengine/ZinBase64Encoder.h"

namespace encengine {

namespace {

const ZinBase64Encoder& encoder() {
    static const ZinBase64Encoder instance;
    return instance;
}

constexpr const char* kDecodeFailure = "exception decoding base64 string: ";

template <typename Input>
ByteArray decodeWrapped(const Input& data) {
    return wrapCodecFailure<DecoderException>(kDecodeFailure, [&] {
        ByteArrayOutputStream out(data.size() / 4 * 3 + 3);
        if constexpr (std::is_same_v<Input, ByteArray>) {
            encoder().decode(data, 0, static_cast<int>(data.size()), out);
        } else {
            encoder().decode(data, out);
        }
        return out.take();
    });
}

}  // namespace

ByteArray ZinBase64::encode(const ByteArray& data) {
    return wrapCodecFailure<EncoderException>("exception encoding base64 data: ", [&] {
        ByteArrayOutputStream out((data.size() + 2) / 3 * 4);
        encoder().encode(data, 0, static_cast<int>(data.size()), out);
        return out.take();
    });
}

int ZinBase64::encode(const ByteArray& data, OutputStream& out) {
    return encoder().encode(data, 0, static_cast<int>(data.size()), out);
}

ByteArray ZinBase64::decode(const ByteArray& data) {
    if (data.size() % 4 == 0) return decodeWrapped(data);
    ByteArray padded;
    padded.reserve(data.size() + 3);
    padded.assign(data.begin(), data.end());
    padded.resize(data.size() + 4 - data.size() % 4,
                  static_cast<std::int8_t>(ZinBase64Encoder::kPadding));
    return decodeWrapped(padded);
}

int ZinBase64::decode(const ByteArray& data, OutputStream& out) {
    return encoder().decode(data, 0, static_cast<int>(data.size()), out);
}

ByteArray ZinBase64::decode(const std::u16string& data) {
    return decodeWrapped(data);
}

int ZinBase64::decode(const std::u16string& data, OutputStream& out) {
    return encoder().decode(data, out);
}

}  // namespace encengine
