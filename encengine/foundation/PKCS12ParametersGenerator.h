// The key, IV and MAC-key derivation of PKCS #12 v1.0, appendix B (RFC 7292, appendix B.2).
#pragma once

#include "encengine/foundation/Digest.h"
#include "encengine/foundation/PBEParametersGenerator.h"

namespace encengine {

class PKCS12ParametersGenerator : public PBEParametersGenerator {
public:
    // The diversifier IDs.
    static constexpr std::int8_t KEY_MATERIAL = 1;
    static constexpr std::int8_t IV_MATERIAL = 2;
    static constexpr std::int8_t MAC_MATERIAL = 3;

    // The digest must be an ExtendedDigest, else InvalidArgumentError "Digest <name> unsupported".
    explicit PKCS12ParametersGenerator(DigestPtr digest);

    // The password is the byte form the caller made (PKCS12PasswordToBytes for PKCS #12 itself);
    // a null or empty password or salt contributes nothing. Counts of 0 and 1 both hash once.
    CipherParametersPtr generateDerivedParameters(int keySize) override;
    // The key with ID 1 and, derived separately, the IV with ID 2.
    CipherParametersPtr generateDerivedParameters(int keySize, int ivSize) override;
    // ID 3.
    CipherParametersPtr generateDerivedMacParameters(int keySize) override;

private:
    ByteArray generateDerivedKey(std::int8_t idByte, int n);
    // A KeyParameter of keySize / 8 bytes derived with idByte.
    CipherParametersPtr keyParameter(std::int8_t idByte, int keySize);

    DigestPtr digest;
    // The digest's output and block lengths in bytes.
    int u;
    int v;
};

}  // namespace encengine
