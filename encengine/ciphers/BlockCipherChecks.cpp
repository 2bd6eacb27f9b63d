#include "encengine/ciphers/BlockCipherChecks.h"

#include <cstdint>

#include "encengine/foundation/Exceptions.h"

namespace encengine {

namespace {

// inOff + blockSize as a 32-bit int sum: a huge offset wraps to a negative end, which passes the
// length test and is then refused as an out-of-range index.
std::int64_t wrappedEnd(int off, int blockSize) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(off) +
                                     static_cast<std::uint32_t>(blockSize));
}

}  // namespace

KeyParameterPtr requireKeyParameterPtr(const CipherParametersPtr& params, const std::string& engine) {
    if (!params) throw NullReferenceError(engine + " init: params is null");
    auto key = std::dynamic_pointer_cast<KeyParameter>(params);
    if (!key) {
        throw InvalidArgumentError("invalid parameter passed to " + engine + " init - " +
                                   params->getClassName());
    }
    return key;
}

const KeyParameter& requireKeyParameter(const CipherParametersPtr& params, const std::string& engine) {
    // The object stays alive: the caller's params pointer owns it.
    return *requireKeyParameterPtr(params, engine);
}

void checkBlockBuffers(const ByteArray& in, int inOff, const ByteArray& out, int outOff, int blockSize) {
    if (wrappedEnd(inOff, blockSize) > static_cast<std::int64_t>(in.size())) {
        throw DataLengthException("input buffer too short");
    }
    if (wrappedEnd(outOff, blockSize) > static_cast<std::int64_t>(out.size())) {
        throw OutputLengthException("output buffer too short");
    }
    checkRange(in, inOff, blockSize);
    checkRange(out, outOff, blockSize);
}

}  // namespace encengine
