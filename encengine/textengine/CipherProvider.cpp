/*
 * Builds block ciphers from an algorithm code. getEngine maps the code to a new engine, and the
 * getBase methods wrap it, uninitialised, in EAX, counter or CBC mode. The other methods then
 * build the key and nonce or IV parameters and initialise the mode for one direction. Every call
 * creates its own objects, so callers share no cipher state. An unknown code gives null from the
 * lower layers and an exception from the initialising ones.
 */
#include "encengine/textengine/CipherProvider.h"

#include "encengine/ciphers/engines/AESFastEngine.h"
#include "encengine/ciphers/engines/BlowfishEngine.h"
#include "encengine/ciphers/engines/GOST28147Engine.h"
#include "encengine/ciphers/engines/RC6Engine.h"
#include "encengine/ciphers/engines/SerpentEngine.h"
#include "encengine/ciphers/engines/Shacal2Engine.h"
#include "encengine/ciphers/engines/TwofishEngine.h"
#include "encengine/ciphers/modes/PaddedBufferedBlockCipher.h"
#include "encengine/ciphers/paddings/ISO10126d2Padding.h"
#include "encengine/ciphers/threefish/ThreefishEngine.h"
#include "encengine/foundation/AEADParameters.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/ParametersWithIV.h"

namespace encengine {

namespace {

// Puts the rejected code in the message; it never returns, so callers need no path after it.
[[noreturn]] void noEngine(std::int32_t code) {
    throw NullReferenceError("no cipher engine for algorithm code " + std::to_string(code));
}

}  // namespace

BlockCipherPtr CipherProvider::getEngine(std::int32_t code) {
    // Compared unsigned: negative codes are out of range too.
    switch (static_cast<std::uint32_t>(code)) {
        case 0:
            return std::make_shared<AESFastEngine>();
        case 1:
            return std::make_shared<RC6Engine>();
        case 2:
            return std::make_shared<SerpentEngine>();
        case 3:
        case 6:
            return std::make_shared<BlowfishEngine>();
        case 4:
            return std::make_shared<TwofishEngine>();
        case 5:
            return std::make_shared<GOST28147Engine>();
        case 7:
            // Its 1024-bit block is the case in which the EAX tag size is cut below one block.
            return std::make_shared<ThreefishEngine>(ThreefishEngine::BLOCKSIZE_1024);
        case 8:
            return std::make_shared<Shacal2Engine>();
        default:
            return nullptr;
    }
}

std::shared_ptr<EAXBlockCipher> CipherProvider::getBaseEAXCipher(std::int32_t code) {
    BlockCipherPtr engine = getEngine(code);
    // The mode holds the engine from here on; a null engine from getEngine comes back as null
    // rather than as a wrapped object.
    return engine ? std::make_shared<EAXBlockCipher>(std::move(engine)) : nullptr;
}

std::shared_ptr<SICBlockCipher> CipherProvider::getBaseCTRCipher(std::int32_t code) {
    BlockCipherPtr engine = getEngine(code);
    return engine ? std::make_shared<SICBlockCipher>(std::move(engine)) : nullptr;
}

std::shared_ptr<CBCBlockCipher> CipherProvider::getBaseCBCCipher(std::int32_t code) {
    BlockCipherPtr engine = getEngine(code);
    return engine ? std::make_shared<CBCBlockCipher>(std::move(engine)) : nullptr;
}

std::shared_ptr<EAXBlockCipher> CipherProvider::getEAXCipher(bool forEncryption,
                                                             const ByteArray& nonce,
                                                             const ByteArray& key,
                                                             std::int32_t code,
                                                             const ByteArray* associatedData) {
    std::shared_ptr<EAXBlockCipher> cipher = getBaseEAXCipher(code);
    auto keyParameter = std::make_shared<KeyParameter>(key);
    // Checked before the block size is read, since cipher is dereferenced on the next line.
    if (!cipher) noEngine(code);
    // One block of tag for blocks up to 128 bits; 256 bits for the 256- and 1024-bit blocks.
    const int macSizeBits = 8 * cipher->getBlockSize() < 256 ? 8 * cipher->getBlockSize() : 256;
    // The nonce and associated data are copied into new arrays, so the caller's buffers may change
    // after this call; without associated data the constructor without that argument is used.
    auto params = associatedData != nullptr
                      ? std::make_shared<AEADParameters>(
                            keyParameter, macSizeBits, std::make_shared<ByteArray>(nonce),
                            std::make_shared<ByteArray>(*associatedData))
                      : std::make_shared<AEADParameters>(keyParameter, macSizeBits,
                                                         std::make_shared<ByteArray>(nonce));
    cipher->init(forEncryption, params);
    return cipher;
}

std::shared_ptr<SICBlockCipher> CipherProvider::getCTRCipher(bool forEncryption,
                                                             const ByteArray& iv,
                                                             const ByteArray& key,
                                                             std::int32_t code) {
    std::shared_ptr<SICBlockCipher> cipher = getBaseCTRCipher(code);
    auto keyParameter = std::make_shared<KeyParameter>(key);
    if (!cipher) noEngine(code);
    // Key and IV go in together, and the IV is the first counter block.
    cipher->init(forEncryption, std::make_shared<ParametersWithIV>(keyParameter, iv));
    return cipher;
}

std::unique_ptr<BufferedBlockCipher> CipherProvider::getCTRCipherBuffered(bool forEncryption,
                                                                          const ByteArray& iv,
                                                                          const ByteArray& key,
                                                                          std::int32_t code) {
    // A failure in getCTRCipher is raised before the buffered wrapper is made.
    return std::make_unique<BufferedBlockCipher>(getCTRCipher(forEncryption, iv, key, code));
}

std::unique_ptr<BufferedBlockCipher> CipherProvider::getBufferedBlockCipher(
    bool forEncryption, const ByteArray& iv, const ByteArray& key, std::int32_t code, bool padded) {
    // The parameters are built before the engine is looked up, so they exist even for an unknown
    // code.
    auto params = std::make_shared<ParametersWithIV>(std::make_shared<KeyParameter>(key), iv);
    auto padding = std::make_shared<ISO10126d2Padding>();
    // This is null for an unknown code and is handed to the wrapper as it is.
    std::shared_ptr<CBCBlockCipher> cbc = getBaseCBCCipher(code);
    // Without an engine the wrapper's constructor raises the null-reference error.
    std::unique_ptr<BufferedBlockCipher> cipher =
        padded ? std::make_unique<PaddedBufferedBlockCipher>(cbc, padding)
               : std::make_unique<BufferedBlockCipher>(cbc);
    // Initialisation runs only after wrapping, so the padded and plain forms take the same
    // parameters and direction.
    cipher->init(forEncryption, params);
    return cipher;
}

}  // namespace encengine
