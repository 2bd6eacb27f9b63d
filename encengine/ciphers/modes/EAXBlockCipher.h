// EAX authenticated encryption (Bellare, Rogaway, Wagner 2004) over an engine of any block size
// that CMac supports: counter mode from N = OMAC0(nonce), tag = N ^ OMAC1(header) ^
// OMAC2(ciphertext), truncated to the MAC size. The counter mode and the CMAC share one engine.
// Decryption holds back the last macSize bytes received, since they may be the tag.
#pragma once

#include <memory>

#include "encengine/ciphers/modes/CMac.h"
#include "encengine/ciphers/modes/SICBlockCipher.h"
#include "encengine/foundation/AEADBlockCipher.h"

namespace encengine {

class EAXBlockCipher final : public AEADBlockCipher {
public:
    explicit EAXBlockCipher(BlockCipherPtr cipher);
    ~EAXBlockCipher() override;
    EAXBlockCipher(const EAXBlockCipher&) = delete;
    EAXBlockCipher& operator=(const EAXBlockCipher&) = delete;

    // params: AEADParameters (MAC size in bits, 8 to the block size; key may be null to keep the
    // engine's key) or ParametersWithIV (a tag of half a block). A failed init changes nothing.
    void init(bool forEncryption, const CipherParametersPtr& params) override;
    std::string getAlgorithmName() const override;
    BlockCipher& getUnderlyingCipher() override { return *engine; }
    int getBlockSize() const { return blockSize; }
    void processAADByte(std::int8_t in) override;
    void processAADBytes(const ByteArray& in, int inOff, int len) override;
    int processByte(std::int8_t in, ByteArray& out, int outOff) override;
    int processBytes(const ByteArray& in, int inOff, int len, ByteArray& out, int outOff) override;
    // Encrypting: the last ciphertext bytes and the tag. Decrypting: the last plaintext bytes
    // once the tag matched; on a mismatch the plaintext this message wrote is zero-filled where
    // it can be reached (the part doFinal wrote, and what processBytes wrote into the same array).
    int doFinal(ByteArray& out, int outOff) override;
    ByteArray getMac() const override;
    // Both count in 64 bits; a size past the largest int raises DataLengthException.
    int getUpdateOutputSize(int len) const override;
    int getOutputSize(int len) const override;
    // Back to the start of a message under the same key, nonce and associated text; clears the tag.
    void reset() override;

private:
    static constexpr std::int8_t nTAG = 0;
    static constexpr std::int8_t hTAG = 1;
    static constexpr std::int8_t cTAG = 2;

    const BlockCipherPtr engine;
    const std::unique_ptr<SICBlockCipher> cipher;
    bool forEncryption = false;
    const int blockSize;
    const std::unique_ptr<CMac> mac;
    ByteArray nonceMac;
    ByteArray associatedTextMac;
    ByteArray macBlock;
    int macSize = 0;
    ByteArray bufBlock;
    int bufOff = 0;
    bool cipherInitialized = false;
    ByteArrayPtr initialAssociatedText;

    MultiBlockCipher* const kernels;  // the engine's whole-block paths, or null
    bool initialised = false;
    ByteArray tagBlock;      // the one-block prefix that separates the three OMACs
    ByteArray heldBlock;     // scratch for the bytes held back while decrypting whole blocks
    ByteArray scratchBlock;  // doFinal's key stream block and C, wiped after use
    // Where this message's plaintext went in the latest output array (its identity only, never
    // dereferenced), so that a failed tag check can wipe it when doFinal gets the same array.
    const void* plainArray = nullptr;
    int plainStart = 0;
    int plainEnd = 0;

    void checkInitialised() const;
    void initCipher();
    void calculateMac();
    void reset(bool clearMac);
    // The part of reset after the counter mode, the MAC and the buffer: the tag cleared when
    // clearMac, the header's MAC started and the initial associated text fed.
    void startMessage(bool clearMac);
    void updatePrefix(std::int8_t tag);
    int process(std::int8_t b, ByteArray& out, int outOff);
    void emitBlock(const ByteArray& src, int srcOff, ByteArray& out, int outOff);
    int processWholeBlocks(const ByteArray& in, int inPos, int len, ByteArray& out, int outPos);
    void notePlaintext(const ByteArray& out, int off, int len);
    bool verifyMac(const ByteArray& mac, int off) const;
};

}  // namespace encengine
