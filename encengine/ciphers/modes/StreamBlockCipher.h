// Base of the modes that turn a block cipher into a byte-wise stream cipher.
#pragma once

#include "encengine/foundation/BlockCipher.h"
#include "encengine/foundation/StreamCipher.h"

namespace encengine {

class StreamBlockCipher : public virtual StreamCipher {
public:
    BlockCipher& getUnderlyingCipher() const noexcept { return *cipher; }

    std::int8_t returnByte(std::int8_t in) override { return calculateByte(in); }

    // The output is checked first, then the input; then each byte goes through calculateByte in
    // order, so `in` and `out` may be the same array at the same offset.
    int processBytes(const ByteArray& in, int inOff, int len, ByteArray& out, int outOff) override;

protected:
    explicit StreamBlockCipher(BlockCipherPtr cipher);

    // The checks of processBytes, for subclasses that override it with a faster loop.
    static void checkStreamRanges(const ByteArray& in, int inOff, int len, const ByteArray& out,
                                  int outOff);

    virtual std::int8_t calculateByte(std::int8_t in) = 0;

    const BlockCipherPtr cipher;
};

}  // namespace encengine
