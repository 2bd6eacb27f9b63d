/*
 * An interface for stream ciphers: init with a direction and parameters, then bytes pass through
 * returnByte one at a time or through processBytes over array ranges.
 */
#pragma once

#include "encengine/foundation/CipherParameters.h"
#include "encengine/foundation/Types.h"

namespace encengine {

class StreamCipher {
public:
    virtual ~StreamCipher() = default;
    virtual void init(bool forEncryption, const CipherParametersPtr& params) = 0;
    virtual std::string getAlgorithmName() const = 0;
    virtual std::int8_t returnByte(std::int8_t in) = 0;
    // Returns the number of bytes written.
    virtual int processBytes(const ByteArray& in, int inOff, int len, ByteArray& out,
                             int outOff) = 0;
    virtual void reset() = 0;
};

}  // namespace encengine
