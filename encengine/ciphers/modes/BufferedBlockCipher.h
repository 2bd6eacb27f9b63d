// Accepts input of any length, hands whole blocks to the wrapped cipher (an engine or a mode) and
// finishes the message in doFinal. Over a cipher that is also a stream cipher (the counter mode)
// the last block may be partial.
#pragma once

#include "encengine/foundation/BlockCipher.h"

namespace encengine {

class BufferedBlockCipher {
public:
    explicit BufferedBlockCipher(BlockCipherPtr cipher);
    virtual ~BufferedBlockCipher();
    BufferedBlockCipher(const BufferedBlockCipher&) = delete;
    BufferedBlockCipher& operator=(const BufferedBlockCipher&) = delete;

    BlockCipher& getUnderlyingCipher() const noexcept { return *cipher; }

    // Keys the wrapped cipher, then starts a fresh message; a failed init changes nothing here.
    virtual void init(bool forEncryption, const CipherParametersPtr& params);
    int getBlockSize() const { return cipher->getBlockSize(); }
    // Bytes that processBytes of len bytes writes now. Both queries count in 64 bits and raise
    // DataLengthException for a size past the largest int.
    virtual int getUpdateOutputSize(int len) const;
    // Bytes that len more bytes and doFinal write in all.
    virtual int getOutputSize(int len) const;
    virtual int processByte(std::int8_t in, ByteArray& out, int outOff);
    virtual int processBytes(const ByteArray& in, int inOff, int len, ByteArray& out, int outOff);
    // Writes what is left and leaves the object reset, also when it fails.
    virtual int doFinal(ByteArray& out, int outOff);
    void reset();

protected:
    // For the padded subclass, which supplies the cipher through init(cipher).
    BufferedBlockCipher() = default;
    void setCipher(BlockCipherPtr cipher, bool partialBlockOkay);

    // The loop of processBytes; keepLastBlock holds a full buffer back for doFinal.
    int processBytes(const ByteArray& in, int inOff, int len, ByteArray& out, int outOff,
                     bool keepLastBlock);

    ByteArray buf;
    int bufOff = 0;
    bool forEncryption = false;
    BlockCipherPtr cipher;
    bool partialBlockOkay = false;
};

}  // namespace encengine
