/*
 * Copies the key bytes, either the whole array or a checked slice of it, into its own storage and
 * wipes that copy on destruction.
 */
#include "encengine/foundation/KeyParameter.h"

namespace encengine {

KeyParameter::KeyParameter(const ByteArray& key) : key(key) {}

KeyParameter::KeyParameter(const ByteArray& key, int keyOff, int keyLen) {
    checkArrayLength(keyLen);
    checkRange(key, keyOff, keyLen);
    this->key.assign(key.begin() + keyOff, key.begin() + keyOff + keyLen);
}

KeyParameter::~KeyParameter() {
    secureWipe(key);
}

}  // namespace encengine
