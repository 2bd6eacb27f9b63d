/*
 * Runs the byte-wise stream modes. processBytes validates both ranges through checkStreamRanges,
 * then maps each input byte through the subclass's calculateByte, which holds all key-stream
 * state. Subclasses with their own loop can call checkStreamRanges to get the same checks.
 */
#include "encengine/ciphers/modes/StreamBlockCipher.h"

#include "encengine/ciphers/engines/BlockCipherChecks.h"
#include "encengine/foundation/Exceptions.h"

namespace encengine {

StreamBlockCipher::StreamBlockCipher(BlockCipherPtr cipher)
    : cipher(requireCipher(std::move(cipher))) {}

void StreamBlockCipher::checkStreamRanges(const ByteArray& in, int inOff, int len,
                                          const ByteArray& out, int outOff) {
    // The sums are taken in 64 bits, so an offset near the int maximum plus len cannot wrap to a
    // small value and pass.
    if (static_cast<std::int64_t>(outOff) + len > static_cast<std::int64_t>(out.size())) {
        throw DataLengthException("output buffer too short");
    }
    if (static_cast<std::int64_t>(inOff) + len > static_cast<std::int64_t>(in.size())) {
        throw DataLengthException("input buffer too small");
    }
    checkRange(in, inOff, len);
    checkRange(out, outOff, len);
}

int StreamBlockCipher::processBytes(const ByteArray& in, int inOff, int len, ByteArray& out,
                                    int outOff) {
    checkStreamRanges(in, inOff, len, out, outOff);
    for (int i = 0; i < len; ++i) {
        out[static_cast<std::size_t>(outOff + i)] =
            calculateByte(in[static_cast<std::size_t>(inOff + i)]);
    }
    return len;
}

}  // namespace encengine
