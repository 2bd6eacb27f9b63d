// An output stream filter that encrypts or decrypts what is written through it with a buffered
// block cipher, a stream cipher or an AEAD cipher; close() finishes the cipher.
#pragma once

#include <memory>

#include "encengine/ciphers/modes/BufferedBlockCipher.h"
#include "encengine/foundation/AEADBlockCipher.h"
#include "encengine/foundation/OutputStream.h"
#include "encengine/foundation/StreamCipher.h"

namespace encengine {

class CipherOutputStream final : public OutputStream {
public:
    CipherOutputStream(std::shared_ptr<OutputStream> out,
                       std::shared_ptr<BufferedBlockCipher> cipher);
    CipherOutputStream(std::shared_ptr<OutputStream> out, std::shared_ptr<StreamCipher> cipher);
    CipherOutputStream(std::shared_ptr<OutputStream> out, std::shared_ptr<AEADBlockCipher> cipher);
    ~CipherOutputStream() override;

    void write(int b) override;
    void write(const ByteArray& b, int off, int len) override;
    using OutputStream::write;
    void flush() override;
    // Finishes the cipher and closes the underlying stream. A failure of the cipher becomes an
    // InvalidCipherTextIOException (bad padding or tag) or a CipherIOException, with the failure
    // as its cause; the underlying stream is closed in every case.
    void close() override;

private:
    std::shared_ptr<OutputStream> out;
    std::shared_ptr<BufferedBlockCipher> bufferedBlockCipher;
    std::shared_ptr<StreamCipher> streamCipher;
    std::shared_ptr<AEADBlockCipher> aeadBlockCipher;
    ByteArray oneByte = ByteArray(1);
    ByteArray buf;

    void ensureCapacity(int updateSize, bool finalOutput);
};

}  // namespace encengine
