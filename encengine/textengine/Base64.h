// The base-64 codec of the oldest encrypted-text format, in two forms: standard (alphabet
// ending "+/", padding "=") and URL-safe (alphabet ending "-_", padding "."). Decoding skips
// white space and every character outside its alphabet.
#pragma once

#include <array>
#include <string>

#include "encengine/foundation/Types.h"

namespace encengine {

class Base64 final {
public:
    Base64() : Base64(false) {}
    explicit Base64(bool urlSafe);

    bool isUrlSafe() const noexcept { return urlSafe; }

    // Packs count (1, 2 or 3) bytes of in into four characters at out[outOff]; one byte ends
    // in two padding characters, two bytes in one. Returns out.
    ByteArray& encode3to4(const ByteArray& in, int inOff, int count, ByteArray& out,
                          int outOff) const;
    // 4 * ceil(len / 3) characters.
    ByteArray encode(const ByteArray& data, int off, int len) const;
    ByteArray encode(const ByteArray& data) const;
    std::u16string encodeToString(const ByteArray& data) const;

    // Decodes the group of four characters at in[inOff] into out[outOff]; returns 1, 2 or 3.
    int decode4to3(const ByteArray& in, int inOff, ByteArray& out, int outOff) const;
    // Only the low 7 bits of each byte count (a code of 127 is an IndexError). Decoding stops
    // after the first group that ends in the padding character; a group left incomplete at the
    // end is dropped.
    ByteArray decode(const ByteArray& data, int off, int len) const;
    ByteArray decode(const ByteArray& data) const;
    // The same, decoded in the array's own memory.
    ByteArray decode(ByteArray&& data) const;
    // Decodes the UTF-8 bytes of the text.
    ByteArray decodeFromString(const std::u16string& text) const;

private:
    // Decodes len bytes at `from` to `to`, which may be `from` itself (the output never
    // overtakes the input); returns the number of bytes written.
    int decodeRange(const std::int8_t* from, int len, std::int8_t* to) const;

    const bool urlSafe;
    const std::array<std::int8_t, 64>& ALPHABET;
    const std::array<std::int8_t, 127>& DECODABET;
    const std::int8_t PADDING_CHAR;
};

}  // namespace encengine
