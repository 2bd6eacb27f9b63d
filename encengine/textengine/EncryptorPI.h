// Authenticated encryption of a byte array for one catalogue row: a single engine in EAX mode,
// or the cascade "C4-2048" (Threefish-1024, Serpent and AES in counter mode, then SHACAL-2 in
// EAX mode with the associated data). Keeps no state; every cipher is made for the call.
#pragma once

#include <vector>

#include "encengine/foundation/Types.h"
#include "encengine/textengine/AlgorithmBean.h"
#include "encengine/textengine/CounterCTR.h"

namespace encengine {

class EncryptorPI final {
public:
    // The ciphertext followed by the tag. The data is taken by value: pass it with std::move
    // when it is no longer needed, and the cascade's counter-mode layers run in its buffer
    // without a copy. NullReferenceError for an absent row.
    ByteArray encryptByteArrayEAX(const ByteArray& nonce, const ByteArray& key, ByteArray data,
                                  const ByteArray* associatedData, const AlgorithmBean* row) const;
    // The plain bytes; InvalidCipherTextException "mac check in EAX failed" or "data too short"
    // when the input is not authentic. A cascade checks its tag before any counter layer runs.
    ByteArray decryptByteArrayEAX(const ByteArray& nonce, const ByteArray& key,
                                  const ByteArray& input, const ByteArray* associatedData,
                                  const AlgorithmBean* row) const;

    // The same two in the caller's buffer, without a copy. Encrypting: buffer[offset, end) is
    // enciphered in place and the tag appended, so the buffer grows by the tag (reserve room
    // for it to keep the buffer where it is). Decrypting: the ciphertext and tag at
    // buffer[inOff, inOff + length) are checked and deciphered to buffer[outOff, ...), where
    // outOff <= inOff (the output may trail the input, never lead it); returns the number of
    // plain bytes. A failed check leaves no plaintext behind.
    void encryptByteArrayEAXInPlace(const ByteArray& nonce, const ByteArray& key,
                                    ByteArray& buffer, std::size_t offset,
                                    const ByteArray* associatedData,
                                    const AlgorithmBean* row) const;
    int decryptByteArrayEAXInPlace(const ByteArray& nonce, const ByteArray& key, ByteArray& buffer,
                                   int inOff, int length, int outOff,
                                   const ByteArray* associatedData,
                                   const AlgorithmBean* row) const;

    // One engine in EAX mode.
    ByteArray encryptEAXPI(const ByteArray& nonce, const ByteArray& key, const ByteArray& data,
                           const ByteArray* associatedData, std::int32_t code) const;
    ByteArray decryptEAXPI(const ByteArray& nonce, const ByteArray& key, const ByteArray& input,
                           const ByteArray* associatedData, std::int32_t code) const;

    // One counter-mode pass over data in place, under copies of the key and IV (the key copy is
    // wiped afterwards); returns data.
    ByteArray& encryptByteArrayCTR(const ByteArray& iv, const ByteArray& key, ByteArray& data,
                                   std::int32_t code) const;
    ByteArray& decryptByteArrayCTR(const ByteArray& iv, const ByteArray& key, ByteArray& data,
                                   std::int32_t code) const;
    ByteArray& encryptDecryptByteArrayCTR(const ByteArray& iv, const ByteArray& key,
                                          ByteArray& data, std::int32_t code,
                                          bool forEncryption) const;
    // The pass itself on the arrays given.
    ByteArray& encryptCTRPI(const ByteArray& iv, const ByteArray& key, ByteArray& data,
                            std::int32_t code) const;
    ByteArray& decryptCTRPI(const ByteArray& iv, const ByteArray& key, ByteArray& data,
                            std::int32_t code) const;

    // A counter-mode cascade without EAX: with a key split, one pass per counter with the next
    // key piece (from the start of the key when encrypting; decryption runs the members from
    // last to first with pieces from the end); without one, a single pass with the first
    // counter, the whole key and the first code. An absent counter or code array is a
    // NullReferenceError when a pass needs it.
    ByteArray& encryptByteArrayCTR(const std::vector<CounterCTR>* counters, const ByteArray& key,
                                   const IntArray* keySplit, ByteArray& data,
                                   const IntArray* codes) const;
    ByteArray& decryptByteArrayCTR(const std::vector<CounterCTR>* counters, const ByteArray& key,
                                   const IntArray* keySplit, ByteArray& data,
                                   const IntArray* codes) const;

    static ByteArray getByteArrayCopy(const ByteArray& bytes) { return bytes; }
};

}  // namespace encengine
