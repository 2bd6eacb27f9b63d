// HKDF (RFC 5869): HMAC-based extract-and-expand key derivation over a chosen digest.
#pragma once

#include "encengine/foundation/DerivationFunction.h"
#include "encengine/foundation/HMac.h"

namespace encengine {

class HKDFBytesGenerator : public DerivationFunction {
public:
    explicit HKDFBytesGenerator(DigestPtr digest);
    ~HKDFBytesGenerator() override;

    // param must be HKDFParameters, else InvalidArgumentError "HKDF parameters required for
    // HKDFBytesGenerator". Starts a new output stream.
    void init(const DerivationParametersPtr& param) override;
    const DigestPtr& getDigest() const noexcept { return hMacHash.getUnderlyingDigest(); }

    // The next len bytes of the stream into out[outOff..]; returns len. Successive calls
    // continue one stream. Beyond 255 * HashLen bytes in all: DataLengthException "HKDF may only
    // be used for 255 * HashLen bytes of output". The range is checked first (IndexError); a
    // failed call writes nothing and does not advance the stream. Without init:
    // NullReferenceError.
    int generateBytes(ByteArray& out, int outOff, int len) override;

private:
    // T(n) for n = generatedBytes / hashLen + 1 into currentT.
    void expandNext();

    HMac hMacHash;
    int hashLen;
    ByteArray info;
    // T(n), the current output block.
    ByteArray currentT;
    int generatedBytes = 0;
    bool initialised = false;
};

}  // namespace encengine
