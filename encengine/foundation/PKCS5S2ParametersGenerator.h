// PBKDF2 (PKCS #5 v2.0, RFC 8018 section 5.2) with HMAC over a chosen digest (SHA-1 by default).
#pragma once

#include "encengine/foundation/HMac.h"
#include "encengine/foundation/PBEParametersGenerator.h"

namespace encengine {

class PKCS5S2ParametersGenerator : public PBEParametersGenerator {
public:
    PKCS5S2ParametersGenerator();
    explicit PKCS5S2ParametersGenerator(DigestPtr digest);
    ~PKCS5S2ParametersGenerator() override;

    // A KeyParameter of the first keySize / 8 bytes of the output. An iteration count below 1
    // raises InvalidArgumentError "iteration count must be at least 1." when a block is
    // computed; without init (or with a null password) the generator raises NullReferenceError.
    CipherParametersPtr generateDerivedParameters(int keySize) override;
    // Key and IV from one output of keySize / 8 + ivSize / 8 bytes.
    CipherParametersPtr generateDerivedParameters(int keySize, int ivSize) override;
    CipherParametersPtr generateDerivedMacParameters(int keySize) override {
        return generateDerivedParameters(keySize);
    }

private:
    // The first l * hLen bytes of the output, l = ceil(dkLen / hLen).
    ByteArray generateDerivedKey(int dkLen);
    // Block F(P, S, c, i) into out[outOff..].
    void F(const ByteArray& iBuf, ByteArray& out, int outOff);

    HMac hMac;
    // The working block U.
    ByteArray state;
};

}  // namespace encengine
