// Cipher block chaining over an engine.
#pragma once

#include "encengine/ciphers/engines/MultiBlockCipher.h"
#include "encengine/foundation/BlockCipher.h"

namespace encengine {

class CBCBlockCipher final : public BlockCipher {
public:
    explicit CBCBlockCipher(BlockCipherPtr cipher);
    ~CBCBlockCipher() override;

    BlockCipher& getUnderlyingCipher() const noexcept { return *cipher; }

    // params: a ParametersWithIV (IV of exactly one block, inner key optional), a key for the
    // engine, or null to keep the key. Without a key the direction cannot change. A failed init
    // changes nothing.
    void init(bool encrypting, const CipherParametersPtr& params) override;
    std::string getAlgorithmName() const override;
    int getBlockSize() const override { return blockSize; }
    int processBlock(const ByteArray& in, int inOff, ByteArray& out, int outOff) override;
    // Chain back to the IV; the engine is reset too.
    void reset() override;

private:
    friend class CMac;            // CBC-MAC over many blocks at once
    friend class EAXBlockCipher;  // the same, fused with the counter mode

    ByteArray IV;
    ByteArray cbcV;
    ByteArray cbcNextV;
    const int blockSize;
    const BlockCipherPtr cipher;
    MultiBlockCipher* const kernels;  // the engine's whole-block paths, or null
    bool encrypting = false;

    int encryptBlock(const ByteArray& in, int inOff, ByteArray& out, int outOff);
    int decryptBlock(const ByteArray& in, int inOff, ByteArray& out, int outOff);
    // Encrypts `blocks` whole blocks keeping only the chain: cbcV = E(cbcV ^ block). Unchecked.
    void chainBlocks(const std::int8_t* in, std::size_t blocks);
};

}  // namespace encengine
