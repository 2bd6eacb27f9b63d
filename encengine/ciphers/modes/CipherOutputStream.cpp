/*
 * Passes data written to it through one cipher, a buffered block cipher, a stream cipher or an
 * AEAD cipher as the constructor was given, and writes the result to the wrapped stream. Each
 * write first grows buf to the output size the cipher reports, then forwards whatever the cipher
 * produced. close finishes the cipher and writes its tail, then flushes and closes the wrapped
 * stream before reporting a finishing error.
 */
#include "encengine/ciphers/modes/CipherOutputStream.h"

#include "encengine/foundation/Exceptions.h"

namespace encengine {

namespace {

template <typename T>
std::shared_ptr<T> required(std::shared_ptr<T> p, const char* what) {
    if (!p) throw NullReferenceError(std::string("CipherOutputStream without ") + what);
    return p;
}

}  // namespace

CipherOutputStream::CipherOutputStream(std::shared_ptr<OutputStream> out,
                                       std::shared_ptr<BufferedBlockCipher> cipher)
    : out(required(std::move(out), "stream")),
      bufferedBlockCipher(required(std::move(cipher), "cipher")) {}

CipherOutputStream::CipherOutputStream(std::shared_ptr<OutputStream> out,
                                       std::shared_ptr<StreamCipher> cipher)
    : out(required(std::move(out), "stream")),
      streamCipher(required(std::move(cipher), "cipher")) {}

CipherOutputStream::CipherOutputStream(std::shared_ptr<OutputStream> out,
                                       std::shared_ptr<AEADBlockCipher> cipher)
    : out(required(std::move(out), "stream")),
      aeadBlockCipher(required(std::move(cipher), "cipher")) {}

CipherOutputStream::~CipherOutputStream() {
    secureWipe(buf);
}

// Sizes come from the cipher's own queries, the update size for writes and the total for close; a
// stream cipher needs just len. buf only grows, so one allocation serves later calls of the same
// size or less.
void CipherOutputStream::ensureCapacity(int updateSize, bool finalOutput) {
    int bufLen = updateSize;
    if (finalOutput) {
        if (bufferedBlockCipher) {
            bufLen = bufferedBlockCipher->getOutputSize(updateSize);
        } else if (aeadBlockCipher) {
            bufLen = aeadBlockCipher->getOutputSize(updateSize);
        }
    } else if (bufferedBlockCipher) {
        bufLen = bufferedBlockCipher->getUpdateOutputSize(updateSize);
    } else if (aeadBlockCipher) {
        bufLen = aeadBlockCipher->getUpdateOutputSize(updateSize);
    }
    if (bufLen > 0 && buf.size() < static_cast<std::size_t>(bufLen)) {
        buf.resize(static_cast<std::size_t>(bufLen));
    }
}

void CipherOutputStream::write(int b) {
    oneByte[0] = static_cast<std::int8_t>(b);
    if (streamCipher) {
        // A stream cipher turns one byte into one byte, so it skips buf.
        out->write(streamCipher->returnByte(oneByte[0]));
    } else {
        write(oneByte, 0, 1);
    }
}

void CipherOutputStream::write(const ByteArray& b, int off, int len) {
    ensureCapacity(len, false);
    if (bufferedBlockCipher) {
        const int outLen = bufferedBlockCipher->processBytes(b, off, len, buf, 0);
        if (outLen != 0) out->write(buf, 0, outLen);
    } else if (aeadBlockCipher) {
        const int outLen = aeadBlockCipher->processBytes(b, off, len, buf, 0);
        if (outLen != 0) out->write(buf, 0, outLen);
    } else {
        // A stream cipher writes exactly len bytes, so len is the output length.
        streamCipher->processBytes(b, off, len, buf, 0);
        out->write(buf, 0, len);
    }
}

void CipherOutputStream::flush() {
    out->flush();
}

void CipherOutputStream::close() {
    // Sized for the cipher's final output with no new input.
    ensureCapacity(0, true);
    std::exception_ptr error;
    try {
        int outLen = 0;
        if (bufferedBlockCipher) {
            outLen = bufferedBlockCipher->doFinal(buf, 0);
        } else if (aeadBlockCipher) {
            outLen = aeadBlockCipher->doFinal(buf, 0);
        }
        if (outLen != 0) out->write(buf, 0, outLen);
    } catch (const InvalidCipherTextException&) {
        error = std::make_exception_ptr(
            InvalidCipherTextIOException("Error finalising cipher data", std::current_exception()));
    } catch (const Exception&) {
        error = std::make_exception_ptr(
            CipherIOException("Error closing stream: ", std::current_exception()));
    }
    try {
        flush();
        out->close();
    } catch (const IOError&) {
        // A flush or close failure is reported only when finishing succeeded; otherwise the first
        // error is rethrown.
        if (!error) error = std::current_exception();
    }
    if (error) std::rethrow_exception(error);
}

}  // namespace encengine
