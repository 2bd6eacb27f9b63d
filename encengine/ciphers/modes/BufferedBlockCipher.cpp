/*
 * Collects input in a one-block buffer and passes each full block to the wrapped cipher, so output
 * appears a block at a time; doFinal processes a partial last block only for a stream cipher. buf
 * and bufOff are shared by every method: bufOff counts the buffered bytes, from 0 to the block
 * size. reset clears both and resets the wrapped cipher, and init and doFinal end with it.
 */
#include "encengine/ciphers/modes/BufferedBlockCipher.h"

#include <algorithm>

#include "encengine/ciphers/engines/BlockCipherChecks.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/StreamCipher.h"

namespace encengine {

namespace {

// Resets the cipher when doFinal leaves, whichever way it leaves.
class ResetOnExit {
public:
    explicit ResetOnExit(BufferedBlockCipher& c) : c(c) {}
    // Runs on normal return and on every exception, so a failed doFinal still leaves the object
    // ready for a fresh message.
    ~ResetOnExit() { c.reset(); }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    BufferedBlockCipher& c;
};

}  // namespace

BufferedBlockCipher::BufferedBlockCipher(BlockCipherPtr cipher) {
    cipher = requireCipher(std::move(cipher));
    // Fixed once here: only a cipher that is also a StreamCipher may finish on a partial block.
    const bool stream = dynamic_cast<StreamCipher*>(cipher.get()) != nullptr;
    setCipher(std::move(cipher), stream);
}

BufferedBlockCipher::~BufferedBlockCipher() {
    secureWipe(buf);
}

void BufferedBlockCipher::setCipher(BlockCipherPtr c, bool partial) {
    cipher = std::move(c);
    partialBlockOkay = partial;
    buf.assign(static_cast<std::size_t>(cipher->getBlockSize()), 0);
    bufOff = 0;
}

void BufferedBlockCipher::init(bool forEncryption, const CipherParametersPtr& params) {
    cipher->init(forEncryption, params);
    this->forEncryption = forEncryption;
    reset();
}

int BufferedBlockCipher::getUpdateOutputSize(int len) const {
    // Summed in 64 bits so a large len cannot wrap, then rounded down to whole blocks: block 16,
    // bufOff 10, len 25 gives 35, of which 32 are written now.
    const std::int64_t total = static_cast<std::int64_t>(len) + bufOff;
    return outputSizeOf(total - total % static_cast<std::int64_t>(buf.size()));
}

int BufferedBlockCipher::getOutputSize(int len) const {
    return outputSizeOf(static_cast<std::int64_t>(len) + bufOff);
}

int BufferedBlockCipher::processByte(std::int8_t in, ByteArray& out, int outOff) {
    buf[static_cast<std::size_t>(bufOff++)] = in;
    if (bufOff == static_cast<int>(buf.size())) {
        // Undo the byte if the block cannot be written, so that the buffer stays consistent.
        try {
            const int written = cipher->processBlock(buf, 0, out, outOff);
            bufOff = 0;
            return written;
        } catch (const Exception&) {
            --bufOff;
            throw;
        }
    }
    return 0;
}

int BufferedBlockCipher::processBytes(const ByteArray& in, int inOff, int len, ByteArray& out,
                                      int outOff) {
    return processBytes(in, inOff, len, out, outOff, false);
}

int BufferedBlockCipher::processBytes(const ByteArray& in, int inOff, int len, ByteArray& out,
                                      int outOff, bool keepLastBlock) {
    if (len < 0) throw InvalidArgumentError("Can't have a negative input length!");
    checkRange(in, inOff, len);
    // Checked before any byte is taken, so a short output buffer throws with buf and the chain
    // unchanged.
    const int length = getUpdateOutputSize(len);
    if (length > 0 &&
        static_cast<std::int64_t>(outOff) + length > static_cast<std::int64_t>(out.size())) {
        throw OutputLengthException("output buffer too short");
    }
    const int blockSize = static_cast<int>(buf.size());
    int resultLen = 0;
    const int gapLen = blockSize - bufOff;
    // Block 16, bufOff 10, len 40: 6 bytes complete buf, the loop sends two blocks straight from
    // the input, and 2 bytes stay buffered; 48 bytes written.
    if (len > gapLen) {
        std::copy_n(in.begin() + inOff, gapLen, buf.begin() + bufOff);
        resultLen += cipher->processBlock(buf, 0, out, outOff);
        bufOff = 0;
        len -= gapLen;
        inOff += gapLen;
        // The strict > leaves a final whole block to be copied into buf rather than processed from
        // the input, so keepLastBlock can hold it back.
        while (len > blockSize) {
            resultLen += cipher->processBlock(in, inOff, out, outOff + resultLen);
            len -= blockSize;
            inOff += blockSize;
        }
    }
    std::copy_n(in.begin() + inOff, len, buf.begin() + bufOff);
    bufOff += len;
    if (bufOff == blockSize && !keepLastBlock) {
        resultLen += cipher->processBlock(buf, 0, out, outOff + resultLen);
        bufOff = 0;
    }
    return resultLen;
}

int BufferedBlockCipher::doFinal(ByteArray& out, int outOff) {
    ResetOnExit resetOnExit(*this);
    if (static_cast<std::int64_t>(outOff) + bufOff > static_cast<std::int64_t>(out.size())) {
        throw OutputLengthException("output buffer too short for doFinal()");
    }
    int resultLen = 0;
    if (bufOff != 0) {
        if (!partialBlockOkay) throw DataLengthException("data not block size aligned");
        checkRange(out, outOff, bufOff);
        // Processed in place in buf, so out needs room only for the bufOff bytes kept, not for a
        // whole block.
        cipher->processBlock(buf, 0, buf, 0);
        resultLen = bufOff;
        bufOff = 0;
        std::copy_n(buf.begin(), resultLen, out.begin() + outOff);
    }
    return resultLen;
}

void BufferedBlockCipher::reset() {
    // Zeroing keeps the last message's bytes from staying in the buffer.
    std::fill(buf.begin(), buf.end(), std::int8_t{0});
    bufOff = 0;
    cipher->reset();
}

}  // namespace encengine
