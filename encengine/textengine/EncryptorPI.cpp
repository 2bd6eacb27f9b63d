/*
 * Encrypts and decrypts a byte array either with one engine in EAX mode or as a cascade described
 * by a catalogue row. In a cascade, the row's nonce split cuts the nonce into one counter block
 * per member, and its key split cuts the key into one piece per member. Encryption runs a
 * counter-mode pass in place for every member but the last, then seals with the last member in
 * EAX. Decryption walks the members backwards, so the EAX tag is checked before any counter pass
 * runs. Key pieces and key copies are held in WipedBytes, so they are zero-filled on every exit,
 * including a throw.
 */
#include "encengine/textengine/EncryptorPI.h"

#include "encengine/foundation/Exceptions.h"
#include "encengine/textengine/CipherProvider.h"
#include "encengine/textengine/Helpers.h"

namespace encengine {

namespace {

// A copy of key material that is zero-filled however its scope is left.
struct WipedBytes {
    // Takes the bytes by value, so a caller can move a buffer in and nothing is left unwiped
    // behind.
    explicit WipedBytes(ByteArray bytes) : bytes(std::move(bytes)) {}
    ~WipedBytes() { secureWipe(bytes); }
    // Copying is deleted so the secret has exactly one owner and one buffer to wipe.
    WipedBytes(const WipedBytes&) = delete;
    WipedBytes& operator=(const WipedBytes&) = delete;
    ByteArray bytes;
};

// Turns a cascade row's absent split into a NullReferenceError instead of dereferencing an empty
// optional.
const IntArray& required(const std::optional<IntArray>& array, const char* what) {
    if (!array) throw NullReferenceError(std::string("cascade row without ") + what);
    return *array;
}

// Bounds-checked read: a split shorter than the member list throws rather than reading past its
// end.
std::int32_t at(const IntArray& array, std::size_t i) {
    checkIndex(array.size(), static_cast<std::int64_t>(i));
    return array[i];
}

// The nonce cut into one counter block per member, in member order from its start.
std::vector<CounterCTR> counterBlocks(const ByteArray& nonce, const IntArray& nonceSplit,
                                      std::size_t members) {
    std::vector<CounterCTR> counters;
    counters.reserve(members);
    // Offsets accumulate from the nonce's start; with a nonce split of {16, 32}, member 0 gets
    // nonce[0,16) and member 1 gets nonce[16,48).
    int offset = 0;
    for (std::size_t i = 0; i < members; ++i) {
        const std::int32_t length = at(nonceSplit, i);
        counters.emplace_back(Helpers::getSubarray(nonce, offset, length));
        offset += length;
    }
    return counters;
}

const std::vector<CounterCTR>& requiredCounters(const std::vector<CounterCTR>* counters) {
    if (counters == nullptr) throw NullReferenceError("no counter blocks given");
    return *counters;
}

const IntArray& requiredCodes(const IntArray* codes) {
    if (codes == nullptr) throw NullReferenceError("no algorithm codes given");
    return *codes;
}

}  // namespace

ByteArray EncryptorPI::encryptByteArrayEAX(const ByteArray& nonce, const ByteArray& key,
                                           ByteArray data, const ByteArray* associatedData,
                                           const AlgorithmBean* row) const {
    // The plain bytes are wiped however this ends (the cascade enciphers them in place first).
    WipedBytes plain(std::move(data));
    // Checked after plain has taken the data, so the plain bytes are wiped even when this throws.
    if (row == nullptr) throw NullReferenceError("no algorithm row given");
    // A row without nested members is a single engine, run under its inner code with the whole
    // nonce and key.
    if (!row->getNestedAlgs())
        return encryptEAXPI(nonce, key, plain.bytes, associatedData, row->getInnerCode());
    const IntArray& members = *row->getNestedAlgs();
    const IntArray& keySplit = required(row->getKeySplit(), "key split");
    std::vector<CounterCTR> counters =
        counterBlocks(nonce, required(row->getNonceSplit(), "nonce split"), members.size());
    ByteArray sealed;
    int keyOffset = 0;
    // Key pieces are taken from the key's start in member order; with a split of {64, 32}, member
    // 0 uses key[0,64) and member 1 uses key[64,96).
    for (std::size_t i = 0; i < members.size(); ++i) {
        const std::int32_t length = at(keySplit, i);
        const WipedBytes piece(Helpers::getSubarray(key, keyOffset, length));
        keyOffset += length;
        // Every member before the last enciphers plain.bytes in place in counter mode, and the
        // last member's EAX output over that buffer is the result. An empty member list returns an
        // empty array.
        if (i + 1 < members.size()) {
            encryptByteArrayCTR(counters[i].getCounter(), piece.bytes, plain.bytes, members[i]);
        } else {
            sealed = encryptEAXPI(counters[i].getCounter(), piece.bytes, plain.bytes,
                                  associatedData, members[i]);
        }
    }
    return sealed;
}

ByteArray EncryptorPI::decryptByteArrayEAX(const ByteArray& nonce, const ByteArray& key,
                                           const ByteArray& input, const ByteArray* associatedData,
                                           const AlgorithmBean* row) const {
    if (row == nullptr) throw NullReferenceError("no algorithm row given");
    if (!row->getNestedAlgs())
        return decryptEAXPI(nonce, key, input, associatedData, row->getInnerCode());
    const IntArray& members = *row->getNestedAlgs();
    const IntArray& keySplit = required(row->getKeySplit(), "key split");
    std::vector<CounterCTR> counters =
        counterBlocks(nonce, required(row->getNonceSplit(), "nonce split"), members.size());
    // Backwards through the members, key pieces from the end of the key; the EAX member goes
    // first, so nothing is deciphered before the tag has been checked.
    ByteArray data;
    // Pieces are cut from the key's end downwards, so they match encryption's pieces only when the
    // split lengths sum to the key size. With a 96-byte key and split {64, 32}, i=1 takes [64,96)
    // and i=0 takes [0,64).
    int keyOffset = static_cast<int>(key.size());
    // The unsigned countdown idiom visits i = size-1 down to 0 and stops without wrapping.
    for (std::size_t i = members.size(); i-- > 0;) {
        const std::int32_t length = at(keySplit, i);
        keyOffset -= length;
        const WipedBytes piece(Helpers::getSubarray(key, keyOffset, length));
        // The last member runs first, authenticating and deciphering the input into data; each
        // earlier member then undoes its counter pass over data in place.
        if (i + 1 == members.size()) {
            data = decryptEAXPI(counters[i].getCounter(), piece.bytes, input, associatedData,
                                members[i]);
        } else {
            decryptByteArrayCTR(counters[i].getCounter(), piece.bytes, data, members[i]);
        }
    }
    return data;
}

ByteArray EncryptorPI::encryptEAXPI(const ByteArray& nonce, const ByteArray& key,
                                    const ByteArray& data, const ByteArray* associatedData,
                                    std::int32_t code) const {
    const auto cipher = CipherProvider::getEAXCipher(true, nonce, key, code, associatedData);
    const int length = static_cast<int>(data.size());
    // The output is sized by the cipher's reported length for this input, which holds the
    // ciphertext and the tag.
    ByteArray out(static_cast<std::size_t>(cipher->getOutputSize(length)));
    const int processed = cipher->processBytes(data, 0, length, out, 0);
    cipher->doFinal(out, processed);
    return out;
}

ByteArray EncryptorPI::decryptEAXPI(const ByteArray& nonce, const ByteArray& key,
                                    const ByteArray& input, const ByteArray* associatedData,
                                    std::int32_t code) const {
    const auto cipher = CipherProvider::getEAXCipher(false, nonce, key, code, associatedData);
    const int length = static_cast<int>(input.size());
    ByteArray out(static_cast<std::size_t>(cipher->getOutputSize(length)));
    int written = cipher->processBytes(input, 0, length, out, 0);
    // The output is cut to the bytes that processBytes and doFinal report writing, which may be
    // fewer than getOutputSize allowed.
    written += cipher->doFinal(out, written);
    out.resize(static_cast<std::size_t>(written));
    return out;
}

ByteArray& EncryptorPI::encryptByteArrayCTR(const ByteArray& iv, const ByteArray& key,
                                            ByteArray& data, std::int32_t code) const {
    return encryptDecryptByteArrayCTR(iv, key, data, code, true);
}

ByteArray& EncryptorPI::decryptByteArrayCTR(const ByteArray& iv, const ByteArray& key,
                                            ByteArray& data, std::int32_t code) const {
    return encryptDecryptByteArrayCTR(iv, key, data, code, false);
}

ByteArray& EncryptorPI::encryptDecryptByteArrayCTR(const ByteArray& iv, const ByteArray& key,
                                                   ByteArray& data, std::int32_t code,
                                                   bool forEncryption) const {
    // The key is copied into WipedBytes so the copy is zero-filled after the pass; the IV is
    // copied plainly.
    const WipedBytes keyCopy(key);
    const ByteArray ivCopy = iv;
    return forEncryption ? encryptCTRPI(ivCopy, keyCopy.bytes, data, code)
                         : decryptCTRPI(ivCopy, keyCopy.bytes, data, code);
}

ByteArray& EncryptorPI::encryptCTRPI(const ByteArray& iv, const ByteArray& key, ByteArray& data,
                                     std::int32_t code) const {
    const auto cipher = CipherProvider::getCTRCipher(true, iv, key, code);
    // Input and output are the same array at offset 0; counter mode keeps the length, so data is
    // overwritten exactly.
    cipher->processBytes(data, 0, static_cast<int>(data.size()), data, 0);
    return data;
}

ByteArray& EncryptorPI::decryptCTRPI(const ByteArray& iv, const ByteArray& key, ByteArray& data,
                                     std::int32_t code) const {
    const auto cipher = CipherProvider::getCTRCipher(false, iv, key, code);
    cipher->processBytes(data, 0, static_cast<int>(data.size()), data, 0);
    return data;
}

ByteArray& EncryptorPI::encryptByteArrayCTR(const std::vector<CounterCTR>* counters,
                                            const ByteArray& key, const IntArray* keySplit,
                                            ByteArray& data, const IntArray* codes) const {
    // Without a key split, a single pass runs with the first counter, the whole key and the first
    // code.
    if (keySplit == nullptr) {
        const auto& c = requiredCounters(counters);
        // Throws for an empty counter list before c[0] is read.
        checkIndex(c.size(), 0);
        return encryptByteArrayCTR(c[0].getCounter(), key, data, at(requiredCodes(codes), 0));
    }
    const auto& c = requiredCounters(counters);
    int keyOffset = 0;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const std::int32_t length = at(*keySplit, i);
        const WipedBytes piece(Helpers::getSubarray(key, keyOffset, length));
        keyOffset += length;
        // Codes are bounds-checked per member, so a code array shorter than the counters throws at
        // the first missing entry.
        encryptByteArrayCTR(c[i].getCounter(), piece.bytes, data, at(requiredCodes(codes), i));
    }
    return data;
}

ByteArray& EncryptorPI::decryptByteArrayCTR(const std::vector<CounterCTR>* counters,
                                            const ByteArray& key, const IntArray* keySplit,
                                            ByteArray& data, const IntArray* codes) const {
    if (keySplit == nullptr) {
        const auto& c = requiredCounters(counters);
        checkIndex(c.size(), 0);
        return decryptByteArrayCTR(c[0].getCounter(), key, data, at(requiredCodes(codes), 0));
    }
    const auto& c = requiredCounters(counters);
    // Mirrors encryption in reverse: the members run from last to first, with key pieces taken
    // from the key's end.
    int keyOffset = static_cast<int>(key.size());
    for (std::size_t i = c.size(); i-- > 0;) {
        const std::int32_t length = at(*keySplit, i);
        keyOffset -= length;
        const WipedBytes piece(Helpers::getSubarray(key, keyOffset, length));
        decryptByteArrayCTR(c[i].getCounter(), piece.bytes, data, at(requiredCodes(codes), i));
    }
    return data;
}

}  // namespace encengine
