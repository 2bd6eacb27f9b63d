// Counter mode (segmented integer counter): the key stream is E(IV), E(IV + 1), ..., the counter
// block read as one unsigned big-endian integer that wraps from all 0xFF to all zero. Encryption
// and decryption are the same operation. The key-stream position can be read and moved without
// encrypting the blocks in between.
#pragma once

#include "encengine/ciphers/engines/MultiBlockCipher.h"
#include "encengine/ciphers/modes/StreamBlockCipher.h"
#include "encengine/foundation/SkippingStreamCipher.h"

namespace encengine {

class SICBlockCipher final : public StreamBlockCipher,
                             public SkippingStreamCipher,
                             public BlockCipher {
public:
    explicit SICBlockCipher(BlockCipherPtr cipher);
    ~SICBlockCipher() override;

    // params: a ParametersWithIV whose first block-size bytes are the initial counter; its inner
    // parameters, when present, key the engine for encryption whatever forEncryption says.
    void init(bool forEncryption, const CipherParametersPtr& params) override;
    std::string getAlgorithmName() const override;
    int getBlockSize() const override { return blockSize; }
    // One block's worth of bytes at the current position, which need not be block-aligned.
    int processBlock(const ByteArray& in, int inOff, ByteArray& out, int outOff) override;
    int processBytes(const ByteArray& in, int inOff, int len, ByteArray& out, int outOff) override;
    void reset() override;

    std::int64_t skip(std::int64_t numberOfBytes) override;
    std::int64_t seekTo(std::int64_t position) override;
    std::int64_t getPosition() const override;

protected:
    std::int8_t calculateByte(std::int8_t in) override;

private:
    friend class EAXBlockCipher;  // runs its whole blocks through the engine's fused path

    const int blockSize;
    MultiBlockCipher* const kernels;  // the engine's whole-block paths, or null
    ByteArray IV;
    ByteArray counter;
    ByteArray counterOut;
    int byteCount = 0;

    // The rest of init: the first block-size bytes of iv become the initial counter, then reset.
    void startAt(const std::int8_t* iv);
    void incrementCounter() noexcept;
    void incrementCounter(std::uint64_t amount) noexcept;
    // Subtracts amount; false, with the counter unchanged, when it would go below zero.
    bool decrementCounter(std::uint64_t amount) noexcept;
};

}  // namespace encengine
