#pragma once

#include "encengine/foundation/CipherParameters.h"
#include "encengine/foundation/Types.h"

namespace encengine {

// A block cipher engine or a mode that processes one block at a time.
// `in` and `out` may be the same array (in-place operation).
class BlockCipher {
public:
    virtual ~BlockCipher() = default;
    virtual void init(bool forEncryption, const CipherParametersPtr& params) = 0;
    virtual std::string getAlgorithmName() const = 0;
    // Block length in bytes.
    virtual int getBlockSize() const = 0;
    // Processes one block; returns the number of bytes written.
    virtual int processBlock(const ByteArray& in, int inOff, ByteArray& out, int outOff) = 0;
    virtual void reset() = 0;
};

using BlockCipherPtr = std::shared_ptr<BlockCipher>;

}  // namespace encengine
