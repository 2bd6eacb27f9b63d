#include "encengine/textengine/NativeStateComparator.h"

#include "encengine/foundation/Arrays.h"
#include "encengine/foundation/Blake2bDigest.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Strings.h"
#include "encengine/textengine/EncryptorHashing.h"

namespace encengine {

namespace {

// BLAKE2b-512 of the text's UTF-8 bytes, written at out[offset]. A text the screens may hold
// but UTF-8 cannot carry (an unpaired surrogate) is hashed as a 0xFF byte, which no UTF-8
// text contains, followed by its UTF-16 units: it still compares, and equals no other text.
// The bytes are the plain text as the screen holds it, untrimmed: wiped before they are freed.
void hashText(Blake2bDigest& digest, const std::u16string& text, ByteArray& out, int offset) {
    hashing::SecretCopy copy;
    ByteArray& bytes = copy.bytes;
    try {
        bytes = Strings::toUTF8ByteArray(text);
    } catch (const InvalidStateError&) {
        bytes.reserve(1 + 2 * text.size());
        bytes.push_back(static_cast<std::int8_t>(0xFF));
        for (char16_t c : text) {
            bytes.push_back(static_cast<std::int8_t>(c >> 8));
            bytes.push_back(static_cast<std::int8_t>(c));
        }
    }
    digest.update(bytes, 0, static_cast<int>(bytes.size()));
    digest.doFinal(out, offset);
}

std::u16string decimal(std::size_t n) {
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

}  // namespace

ByteArray NativeStateComparator::hashOf(const std::u16string& plain,
                                        const std::u16string& encrypted) {
    Blake2bDigest digest;
    ByteArray hash(2 * 64);
    hashText(digest, plain, hash, 0);
    hashText(digest, encrypted, hash, 64);
    return hash;
}

void NativeStateComparator::setLastProcessed(const std::u16string& plain,
                                             const std::u16string& encrypted) {
    ByteArray hash = hashOf(plain, encrypted);
    lastProcessedSizeUnenc = static_cast<std::int64_t>(plain.size());
    lastProcessedSizeEnc = static_cast<std::int64_t>(encrypted.size());
    lastProcessedHash = std::move(hash);
}

void NativeStateComparator::resetLastProcessed() {
    lastProcessedSizeUnenc = -1;
    lastProcessedSizeEnc = -1;
    lastProcessedHash.reset();
}

bool NativeStateComparator::checkChange(const std::u16string& plain,
                                        const std::u16string& encrypted,
                                        std::vector<std::u16string>& outLengths) const {
    checkIndex(outLengths.size(), 1);
    outLengths[0] = decimal(plain.size());
    outLengths[1] = decimal(encrypted.size());
    if (!lastProcessedHash || static_cast<std::int64_t>(plain.size()) != lastProcessedSizeUnenc ||
        static_cast<std::int64_t>(encrypted.size()) != lastProcessedSizeEnc) {
        return true;
    }
    return !Arrays::areEqual(hashOf(plain, encrypted), *lastProcessedHash);
}

}  // namespace encengine
