// A buffered block cipher that pads the last block when encrypting and strips the padding when
// decrypting. The last complete block always waits in the buffer for doFinal.
#pragma once

#include <memory>

#include "encengine/ciphers/modes/BufferedBlockCipher.h"
#include "encengine/foundation/BlockCipherPadding.h"

namespace encengine {

class PaddedBufferedBlockCipher final : public BufferedBlockCipher {
public:
    PaddedBufferedBlockCipher(BlockCipherPtr cipher, std::shared_ptr<BlockCipherPadding> padding);
    // PKCS #7 padding.
    explicit PaddedBufferedBlockCipher(BlockCipherPtr cipher);

    // A ParametersWithRandom gives the padding its generator and the cipher its inner parameters.
    void init(bool forEncryption, const CipherParametersPtr& params) override;
    int getOutputSize(int len) const override;
    int getUpdateOutputSize(int len) const override;
    int processByte(std::int8_t in, ByteArray& out, int outOff) override;
    int processBytes(const ByteArray& in, int inOff, int len, ByteArray& out, int outOff) override;
    int doFinal(ByteArray& out, int outOff) override;

private:
    std::shared_ptr<BlockCipherPadding> padding;
};

}  // namespace encengine
