// Base of the password-based key generators: the password, salt and iteration count, and the
// password-to-bytes conversions of PKCS #5 and PKCS #12.
#pragma once

#include "encengine/foundation/CipherParameters.h"
#include "encengine/foundation/Types.h"

namespace encengine {

class PBEParametersGenerator {
public:
    virtual ~PBEParametersGenerator() = default;

    // Keeps the caller's arrays, not copies: later changes to them reach the generator. The salt
    // may be null.
    void init(ByteArrayPtr password, ByteArrayPtr salt, int iterationCount);

    const ByteArrayPtr& getPassword() const noexcept { return password; }
    const ByteArrayPtr& getSalt() const noexcept { return salt; }
    int getIterationCount() const noexcept { return iterationCount; }

    // Sizes are in bits, divided by 8 toward zero (100 bits give 12 bytes).
    virtual CipherParametersPtr generateDerivedParameters(int keySize) = 0;
    // A ParametersWithIV: the key and then the IV.
    virtual CipherParametersPtr generateDerivedParameters(int keySize, int ivSize) = 0;
    virtual CipherParametersPtr generateDerivedMacParameters(int keySize) = 0;

    // One byte per character: its low 8 bits.
    static ByteArray PKCS5PasswordToBytes(const CharArray& password);
    // The engine's UTF-8 encoding of the characters.
    static ByteArray PKCS5PasswordToUTF8Bytes(const CharArray& password);
    // Two bytes per character, high byte first, then two zero bytes; empty for an empty password.
    static ByteArray PKCS12PasswordToBytes(const CharArray& password);

protected:
    // bits / 8, toward zero; a negative size is a NegativeArraySizeError.
    static int bytesOf(int bits);
    // A KeyParameter of the first keyLength bytes of material, or a ParametersWithIV of them and
    // the ivLength bytes after them when ivLength >= 0. Wipes material.
    static CipherParametersPtr split(ByteArray& material, int keyLength, int ivLength);

    ByteArrayPtr password;
    ByteArrayPtr salt;
    int iterationCount = 0;
};

}  // namespace encengine
