/*
 * Whole-array and text forms of base-64 on one shared ZinBase64Encoder. Array calls size an output
 * stream from the input length and run the encoder inside wrapCodecFailure, which rethrows
 * failures as EncoderException or DecoderException with a fixed prefix. Stream calls reach the
 * encoder directly. Encoding into a text skips the encoder: a table of character pairs built from
 * the same alphabet writes two characters per 12 bits, and a vector kernel handles runs of 24
 * bytes. Array decoding pads to a multiple of four with "." first.
 */
#include "encengine/textengine/ZinBase64.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "encengine/foundation/LargeBuffer.h"
#include "encengine/textengine/Base64Kernels.h"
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
        // Four characters give at most three bytes; the extra three are slack.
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
        // (n + 2) / 3 * 4 is never below encodedLength(n); for 4 bytes it is 8 against 6.
        ByteArrayOutputStream out((data.size() + 2) / 3 * 4);
        encoder().encode(data, 0, static_cast<int>(data.size()), out);
        return out.take();
    });
}

int ZinBase64::encode(const ByteArray& data, OutputStream& out) {
    return encoder().encode(data, 0, static_cast<int>(data.size()), out);
}

std::size_t ZinBase64::encodedLength(std::size_t length) noexcept {
    // Example: 3 bytes give 4, 4 bytes give 4 + 2 = 6, and 5 bytes give 4 + 3 = 7, because no
    // padding is written.
    return length / 3 * 4 + (length % 3 == 0 ? 0 : length % 3 + 1);
}

namespace {

// The two characters of every 12 bits.
const std::array<std::array<char16_t, 2>, 4096>& characterPairs() {
    static const std::array<std::array<char16_t, 2>, 4096> pairs = [] {
        static constexpr char alphabet[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789)]";
        std::array<std::array<char16_t, 2>, 4096> t{};
        // The high 6 bits of the index pick the first character and the low 6 the second; index 65
        // gives "BB".
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = {static_cast<char16_t>(alphabet[i >> 6]), static_cast<char16_t>(alphabet[i & 63])};
        return t;
    }();
    return pairs;
}

}  // namespace

void ZinBase64::encode(const ByteArray& data, std::u16string& out) {
    const auto& pairs = characterPairs();
    const std::size_t length = encodedLength(data.size());
    if (out.capacity() < out.size() + length) reserveFresh(out, out.size() + length);
    // Written a chunk at a time and appended: the text's fresh memory is written once, with
    // no zero fill before.
    constexpr std::size_t kGroups = 1024;
    // kGroups groups of three bytes fill exactly these 4096 units.
    char16_t chunk[4 * kGroups];
    const auto* from = reinterpret_cast<const std::uint8_t*>(data.data());
    const std::size_t full = data.size() - data.size() % 3;
    for (std::size_t i = 0; i < full;) {
        const std::size_t end = std::min(full, i + 3 * kGroups);
        char16_t* to = chunk;
        // Whole groups of 24 bytes on vector registers; they read 32 bytes wide, never past the
        // data.
        const std::size_t fast = base64kernels::encodeBlocks(
            from + i, std::min(end - i + 8, data.size() - i), to);
        to += fast / 24 * 32;
        i += fast;
        for (; i < end; i += 3, to += 4) {
            // Each 24-bit group splits into two 12-bit halves, one pair lookup each.
            const std::uint32_t group = (std::uint32_t{from[i]} << 16) |
                                        (std::uint32_t{from[i + 1]} << 8) | from[i + 2];
            std::memcpy(to, pairs[group >> 12].data(), 2 * sizeof(char16_t));
            std::memcpy(to + 2, pairs[group & 0xFFF].data(), 2 * sizeof(char16_t));
        }
        out.append(chunk, static_cast<std::size_t>(to - chunk));
    }
    // The rest as the encoder writes it: two characters for one byte, three for two.
    if (data.size() - full == 1) {
        const std::uint32_t b1 = from[full];
        // Entry b1 << 4 holds alphabet[b1 >> 2] first, and entry (b1 & 3) << 4 holds alphabet[(b1
        // & 3) << 4] second; 0x05 gives "BQ".
        out.push_back(pairs[b1 << 4][0]);
        out.push_back(pairs[(b1 & 3) << 4][1]);
    } else if (data.size() - full == 2) {
        const std::uint32_t group =
            (std::uint32_t{from[full]} << 16) | (std::uint32_t{from[full + 1]} << 8);
        out.append(pairs[group >> 12].data(), 2);
        // The low byte of group is zero, so bits 11 to 6 are (b2 & 0x0F) << 2, the same third
        // character the encoder writes.
        out.push_back(pairs[(group >> 6) & 63][1]);
    }
}

ByteArray ZinBase64::decode(ByteArray&& data) {
    if (data.size() % 4 != 0) {
        // Example: 6 characters get 2 padding characters, making 8.
        data.resize(data.size() + 4 - data.size() % 4,
                    static_cast<std::int8_t>(ZinBase64Encoder::kPadding));
    }
    return wrapCodecFailure<DecoderException>(kDecodeFailure, [&] {
        // The decoded bytes overwrite the characters from the start, and the array is then cut to
        // their count.
        ByteArray out = std::move(data);
        out.resize(static_cast<std::size_t>(encoder().decodeInPlace(out)));
        return out;
    });
}

ByteArray ZinBase64::decode(const ByteArray& data) {
    if (data.size() % 4 == 0) return decodeWrapped(data);
    ByteArray padded;
    // Padding adds at most three bytes, so one reservation covers the whole copy.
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
