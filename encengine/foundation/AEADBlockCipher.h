#pragma once

#include "encengine/foundation/BlockCipher.h"

namespace encengine {

class AEADBlockCipher {
public:
    virtual ~AEADBlockCipher() = default;
    virtual void init(bool forEncryption, const CipherParametersPtr& params) = 0;
    virtual std::string getAlgorithmName() const = 0;
    virtual BlockCipher& getUnderlyingCipher() = 0;
    virtual void processAADByte(std::int8_t in) = 0;
    virtual void processAADBytes(const ByteArray& in, int inOff, int len) = 0;
    virtual int processByte(std::int8_t in, ByteArray& out, int outOff) = 0;
    virtual int processBytes(const ByteArray& in, int inOff, int len, ByteArray& out,
                             int outOff) = 0;
    virtual int doFinal(ByteArray& out, int outOff) = 0;
    // The last tag computed.
    virtual ByteArray getMac() const = 0;
    // Output bytes that processBytes of len more bytes can produce.
    virtual int getUpdateOutputSize(int len) const = 0;
    // Output bytes that processBytes of len more bytes plus doFinal can produce.
    virtual int getOutputSize(int len) const = 0;
    virtual void reset() = 0;
};

}  // namespace encengine
