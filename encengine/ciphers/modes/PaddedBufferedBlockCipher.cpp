/*
 * Implements a padding buffered block cipher. Input bytes collect in buf, and a full buffer goes
 * through the cipher only when a further byte arrives, so the last complete block is still
 * buffered when doFinal runs. On encryption, doFinal pads the remaining bytes into one or two
 * final blocks. On decryption, it decrypts the held block and strips its padding. init must come
 * first: it sets the direction, gives the padding its generator or null, and resets; doFinal
 * resets once it succeeds.
 */
#include "encengine/ciphers/modes/PaddedBufferedBlockCipher.h"

#include <algorithm>

#include "encengine/ciphers/engines/BlockCipherChecks.h"
#include "encengine/ciphers/paddings/PKCS7Padding.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/ParametersWithRandom.h"

namespace encengine {

PaddedBufferedBlockCipher::PaddedBufferedBlockCipher(BlockCipherPtr cipher,
                                                     std::shared_ptr<BlockCipherPadding> padding)
    : padding(std::move(padding)) {
    // The padding is checked before the cipher is installed, so a missing padding fails before any
    // cipher state is set up.
    if (!this->padding) throw NullReferenceError("no padding given");
    setCipher(requireCipher(std::move(cipher)), false);
}

PaddedBufferedBlockCipher::PaddedBufferedBlockCipher(BlockCipherPtr cipher)
    : PaddedBufferedBlockCipher(std::move(cipher), std::make_shared<PKCS7Padding>()) {}

void PaddedBufferedBlockCipher::init(bool forEncryption, const CipherParametersPtr& params) {
    // The cipher only ever sees the inner parameters; the generator goes to the padding alone.
    if (const auto withRandom = std::dynamic_pointer_cast<ParametersWithRandom>(params)) {
        cipher->init(forEncryption, withRandom->getParameters());
        padding->init(withRandom->getRandom());
    } else {
        cipher->init(forEncryption, params);
        padding->init(nullptr);
    }
    this->forEncryption = forEncryption;
    reset();
}

// Example with a 16-byte block: bufOff 5 and len 11 give 16, a whole number of blocks, so
// encryption needs 32 (a full padding block is added) and decryption needs 16; len 12 gives 17,
// rounded up to 32.
int PaddedBufferedBlockCipher::getOutputSize(int len) const {
    const std::int64_t total = static_cast<std::int64_t>(len) + bufOff;
    const auto blockSize = static_cast<std::int64_t>(buf.size());
    const std::int64_t leftOver = total % blockSize;
    if (leftOver == 0) return outputSizeOf(forEncryption ? total + blockSize : total);
    return outputSizeOf(total - leftOver + blockSize);
}

int PaddedBufferedBlockCipher::getUpdateOutputSize(int len) const {
    const std::int64_t total = static_cast<std::int64_t>(len) + bufOff;
    const auto blockSize = static_cast<std::int64_t>(buf.size());
    const std::int64_t leftOver = total % blockSize;
    // The last complete block is held back, so with a 16-byte block a total of 32 yields 16 now, a
    // total of 16 yields 0, and a total of 17 yields 16 with one byte left buffered.
    if (leftOver == 0) return outputSizeOf(std::max<std::int64_t>(0, total - blockSize));
    return outputSizeOf(total - leftOver);
}

int PaddedBufferedBlockCipher::processByte(std::int8_t in, ByteArray& out, int outOff) {
    int resultLen = 0;
    // The full buffer is flushed only when another byte comes in, never as soon as it fills.
    if (bufOff == static_cast<int>(buf.size())) {
        resultLen = cipher->processBlock(buf, 0, out, outOff);
        bufOff = 0;
    }
    buf[static_cast<std::size_t>(bufOff++)] = in;
    return resultLen;
}

int PaddedBufferedBlockCipher::processBytes(const ByteArray& in, int inOff, int len, ByteArray& out,
                                            int outOff) {
    return BufferedBlockCipher::processBytes(in, inOff, len, out, outOff, true);
}

int PaddedBufferedBlockCipher::doFinal(ByteArray& out, int outOff) {
    const int blockSize = static_cast<int>(buf.size());
    int resultLen = 0;
    if (forEncryption) {
        // A full buffer means the padding needs a block of its own, so room for two blocks is
        // checked before anything is written.
        if (bufOff == blockSize) {
            if (static_cast<std::int64_t>(outOff) + 2 * blockSize >
                static_cast<std::int64_t>(out.size())) {
                reset();
                throw OutputLengthException("output buffer too short");
            }
            resultLen = cipher->processBlock(buf, 0, out, outOff);
            bufOff = 0;
        }
        // The padding fills buf from bufOff to the end of the block.
        padding->addPadding(buf, bufOff);
        resultLen += cipher->processBlock(buf, 0, out, outOff + resultLen);
        reset();
        return resultLen;
    }
    if (bufOff != blockSize) {
        reset();
        throw DataLengthException("last block incomplete in decryption");
    }
    // The block is decrypted in place, so the padding can be read and counted before anything
    // reaches out.
    resultLen = cipher->processBlock(buf, 0, buf, 0);
    bufOff = 0;
    try {
        // The plaintext length is the block size minus the pad count. Example: a 16-byte block
        // with 4 pad bytes gives 12. A bad padding or a short output takes the catch below, which
        // resets before rethrowing.
        resultLen -= padding->padCount(buf);
        // Checked before anything is written, so a short output array loses nothing silently.
        if (static_cast<std::int64_t>(outOff) + resultLen > static_cast<std::int64_t>(out.size())) {
            throw OutputLengthException("output buffer too short");
        }
        checkRange(out, outOff, resultLen);
        std::copy_n(buf.begin(), resultLen, out.begin() + outOff);
    } catch (const Exception&) {
        reset();
        throw;
    }
    reset();
    return resultLen;
}

}  // namespace encengine
