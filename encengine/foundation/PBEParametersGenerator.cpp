/*
 * Shared plumbing of the password-based generators. init stores the inputs, bytesOf turns bit
 * sizes into byte counts, split packs derived material into key (and IV) parameters and wipes it,
 * and the static helpers encode passwords as bytes.
 */
#include "encengine/foundation/PBEParametersGenerator.h"

#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/ParametersWithIV.h"
#include "encengine/foundation/Strings.h"

namespace encengine {

void PBEParametersGenerator::init(ByteArrayPtr password, ByteArrayPtr salt, int iterationCount) {
    this->password = std::move(password);
    this->salt = std::move(salt);
    this->iterationCount = iterationCount;
}

int PBEParametersGenerator::bytesOf(int bits) {
    checkArrayLength(bits / 8);
    return bits / 8;
}

CipherParametersPtr PBEParametersGenerator::split(ByteArray& material, int keyLength,
                                                  int ivLength) {
    // The key is the first keyLength bytes and the IV the ivLength bytes right after them, so
    // material must hold at least keyLength + ivLength bytes; ParametersWithIV range-checks the IV
    // part.
    auto key = std::make_shared<KeyParameter>(material, 0, keyLength);
    CipherParametersPtr result = key;
    if (ivLength >= 0)
        result = std::make_shared<ParametersWithIV>(key, material, keyLength, ivLength);
    secureWipe(material);
    return result;
}

ByteArray PBEParametersGenerator::PKCS5PasswordToBytes(const CharArray& password) {
    return Strings::toByteArray(password);
}

ByteArray PBEParametersGenerator::PKCS5PasswordToUTF8Bytes(const CharArray& password) {
    return Strings::toUTF8ByteArray(password);
}

ByteArray PBEParametersGenerator::PKCS12PasswordToBytes(const CharArray& password) {
    if (password.empty()) return {};
    // Example: a two-character password "ab" gives 6 bytes, 00 61 00 62 00 00; the last two bytes
    // keep their zero from construction.
    ByteArray bytes(2 * password.size() + 2);
    for (std::size_t i = 0; i < password.size(); ++i) {
        bytes[2 * i] = static_cast<std::int8_t>(password[i] >> 8);
        bytes[2 * i + 1] = static_cast<std::int8_t>(password[i]);
    }
    return bytes;
}

}  // namespace encengine
