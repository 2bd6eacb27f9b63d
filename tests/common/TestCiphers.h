// Small block ciphers for testing modes.
//
// XorBlockCipher: a "cipher" of any block size whose block function is x XOR key (the key is
// repeated to fill a block). It lets a test predict every mode's output by hand, reach block
// sizes no real engine has, and it offers no whole-block paths, so the modes take their generic
// one-block-at-a-time route.
//
// ForwardingBlockCipher: wraps another engine and forwards only the BlockCipher interface,
// hiding its whole-block paths; a mode over it gives the results of the generic route with the
// wrapped engine's block function.
#pragma once

#include <string>

#include "encengine/foundation/BlockCipher.h"

namespace encengine::test {

class XorBlockCipher final : public BlockCipher {
public:
    explicit XorBlockCipher(int blockSize) : blockSize(blockSize) {}
    void init(bool forEncryption, const CipherParametersPtr& params) override;
    std::string getAlgorithmName() const override { return "XOR" + std::to_string(8 * blockSize); }
    int getBlockSize() const override { return blockSize; }
    int processBlock(const ByteArray& in, int inOff, ByteArray& out, int outOff) override;
    void reset() override {}

private:
    int blockSize;
    ByteArray key;
};

class ForwardingBlockCipher final : public BlockCipher {
public:
    explicit ForwardingBlockCipher(BlockCipherPtr inner) : inner(std::move(inner)) {}
    void init(bool forEncryption, const CipherParametersPtr& params) override {
        inner->init(forEncryption, params);
    }
    std::string getAlgorithmName() const override { return inner->getAlgorithmName(); }
    int getBlockSize() const override { return inner->getBlockSize(); }
    int processBlock(const ByteArray& in, int inOff, ByteArray& out, int outOff) override {
        return inner->processBlock(in, inOff, out, outOff);
    }
    void reset() override { inner->reset(); }

private:
    BlockCipherPtr inner;
};

}  // namespace encengine::test
