/*
 * Interface for message authentication codes. A caller inits it with parameters, feeds bytes
 * through either update, then calls doFinal to write the tag into out starting at outOff.
 */
#pragma once

#include "encengine/foundation/CipherParameters.h"
#include "encengine/foundation/Types.h"

namespace encengine {

class Mac {
public:
    virtual ~Mac() = default;
    virtual void init(const CipherParametersPtr& params) = 0;
    virtual std::string getAlgorithmName() const = 0;
    // Tag length in bytes.
    virtual int getMacSize() const = 0;
    virtual void update(std::int8_t in) = 0;
    virtual void update(const ByteArray& in, int inOff, int len) = 0;
    virtual int doFinal(ByteArray& out, int outOff) = 0;
    virtual void reset() = 0;
};

}  // namespace encengine
