// What the tests read of a session object's private state: the master hashes, the vault, the
// compression flag of the last header read and the steganogram key.
#pragma once

#include "encengine/textengine/Encryptor.h"

namespace encengine {

struct EncryptorTestAccess {
    static ByteArrayPtr l0PWHash(const Encryptor& e) { return e.l0PWHash; }
    static ByteArrayPtr l0PWHashB(const Encryptor& e) { return e.l0PWHashB; }
    static ByteArrayPtr l0PWHashV3(const Encryptor& e) { return e.l0PWHashV3; }
    static ByteArrayPtr integrity(const Encryptor& e) { return e.masterKeyIntegrityCheck; }
    static const std::map<std::u16string, ByteArray>& vault(const Encryptor& e) {
        return e.keysVault;
    }
    static bool lastDecZipped(const Encryptor& e) { return e.lastDecZipped; }
    static ByteArray steganogramKey(const Encryptor& e, int width, int height) {
        return e.steganogramKey(width, height);
    }
};

}  // namespace encengine
