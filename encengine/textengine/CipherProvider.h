// Turns an algorithm code 0..8 into a block-cipher engine wrapped in EAX, counter or CBC mode,
// initialised with a key and a nonce or IV. Code 9, the cascade, has no single engine: it runs
// through EncryptorPI with its catalogue row.
//
// Note the argument order of the initialising forms: nonce or IV first, key second.
#pragma once

#include <memory>

#include "encengine/ciphers/modes/BufferedBlockCipher.h"
#include "encengine/ciphers/modes/CBCBlockCipher.h"
#include "encengine/ciphers/modes/EAXBlockCipher.h"
#include "encengine/ciphers/modes/SICBlockCipher.h"
#include "encengine/foundation/Types.h"

namespace encengine {

class CipherProvider final {
public:
    CipherProvider() = default;

    // A new engine for the code (3 and 6 are both Blowfish, the key length tells them apart;
    // 7 is Threefish with a 1024-bit block); null for any code outside 0..8.
    static BlockCipherPtr getEngine(std::int32_t code);

    // Not initialised; null for codes outside 0..8.
    static std::shared_ptr<EAXBlockCipher> getBaseEAXCipher(std::int32_t code);
    static std::shared_ptr<SICBlockCipher> getBaseCTRCipher(std::int32_t code);
    static std::shared_ptr<CBCBlockCipher> getBaseCBCCipher(std::int32_t code);

    // EAX with a tag of one block, at most 256 bits, over the associated data when there is
    // some. NullReferenceError for a code without an engine.
    static std::shared_ptr<EAXBlockCipher> getEAXCipher(bool forEncryption, const ByteArray& nonce,
                                                        const ByteArray& key, std::int32_t code,
                                                        const ByteArray* associatedData);
    // Counter mode from the IV as the initial counter block.
    static std::shared_ptr<SICBlockCipher> getCTRCipher(bool forEncryption, const ByteArray& iv,
                                                        const ByteArray& key, std::int32_t code);
    static std::unique_ptr<BufferedBlockCipher> getCTRCipherBuffered(bool forEncryption,
                                                                     const ByteArray& iv,
                                                                     const ByteArray& key,
                                                                     std::int32_t code);
    // CBC, with ISO 10126-2 padding when padded.
    static std::unique_ptr<BufferedBlockCipher> getBufferedBlockCipher(bool forEncryption,
                                                                       const ByteArray& iv,
                                                                       const ByteArray& key,
                                                                       std::int32_t code,
                                                                       bool padded = true);
};

}  // namespace encengine
