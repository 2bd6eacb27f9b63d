/*
 * Computes HMAC as the digest of the key XORed with OPAD, followed by the digest of the key XORed
 * with IPAD and the message. init builds both padded keys. When the digest is Memoable, init saves
 * copies of its state after each padded key, so doFinal and reset restore a saved state instead of
 * rehashing the padding. update and doFinal require init to have run.
 */
#include "encengine/foundation/HMac.h"

#include <algorithm>
#include <map>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/KeyParameter.h"

namespace encengine {

namespace {

// Block lengths of digests that do not report their own.
const std::map<std::string, int>& blockLengths() {
    // Used only for digests that are not ExtendedDigest.
    static const std::map<std::string, int> table = {
        {"GOST3411", 32},  {"MD2", 16},   {"MD4", 64},      {"MD5", 64},     {"RIPEMD128", 64},
        {"RIPEMD160", 64}, {"SHA-1", 64}, {"SHA-224", 64},  {"SHA-256", 64}, {"SHA-384", 128},
        {"SHA-512", 128},  {"Tiger", 64}, {"Whirlpool", 64}};
    return table;
}

Digest& asDigest(Memoable& state) {
    return dynamic_cast<Digest&>(state);
}

}  // namespace

int HMac::getByteLength(const Digest& digest) {
    // A digest's own block length takes priority over the table.
    if (const auto* extended = dynamic_cast<const ExtendedDigest*>(&digest)) {
        return extended->getByteLength();
    }
    const auto it = blockLengths().find(digest.getAlgorithmName());
    if (it == blockLengths().end()) {
        throw InvalidArgumentError("unknown digest passed: " + digest.getAlgorithmName());
    }
    return it->second;
}

// A null digest is rejected before any other member reads it.
HMac::HMac(DigestPtr digest)
    : digest(digest ? std::move(digest) : throw NullReferenceError("digest is null")),
      memoable(dynamic_cast<Memoable*>(this->digest.get())),
      digestSize(this->digest->getDigestSize()),
      blockLength(getByteLength(*this->digest)),
      inputPad(static_cast<std::size_t>(blockLength)),
      outputBuf(static_cast<std::size_t>(blockLength + digestSize)) {}

HMac::~HMac() {
    secureWipe(inputPad);
    secureWipe(outputBuf);
}

void HMac::xorPad(ByteArray& pad, int len, std::int8_t n) {
    for (int i = 0; i < len; ++i)
        pad[static_cast<std::size_t>(i)] ^= n;
}

void HMac::init(const CipherParametersPtr& params) {
    if (!params) throw NullReferenceError("HMAC parameters are null");
    const auto keyParameter = std::dynamic_pointer_cast<KeyParameter>(params);
    if (!keyParameter) {
        throw ClassCastError(params->getClassName() + " cannot be cast to KeyParameter");
    }
    const ByteArray& key = keyParameter->getKey();
    digest->reset();
    int keyLength = static_cast<int>(key.size());
    // E.g. a 100-byte key under a 64-byte-block SHA-256 is replaced by its 32-byte hash.
    if (keyLength > blockLength) {
        digest->update(key, 0, keyLength);
        digest->doFinal(inputPad, 0);
        keyLength = digestSize;
    } else {
        std::copy(key.begin(), key.end(), inputPad.begin());
    }
    // The key is zero-padded to the block length.
    std::fill(inputPad.begin() + keyLength, inputPad.end(), 0);
    // The first blockLength bytes of outputBuf take the key for the OPAD; the tail later holds the
    // inner hash.
    std::copy(inputPad.begin(), inputPad.end(), outputBuf.begin());
    xorPad(inputPad, blockLength, IPAD);
    xorPad(outputBuf, blockLength, OPAD);

    if (memoable != nullptr) {
        // This copy comes from the freshly reset digest, so it holds exactly the OPAD block.
        opadState = memoable->copy();
        asDigest(*opadState).update(outputBuf, 0, blockLength);
    }
    digest->update(inputPad, 0, blockLength);
    // This copy is taken after the IPAD block, so restoring it starts a new message.
    if (memoable != nullptr) ipadState = memoable->copy();
    keyed = true;
}

void HMac::checkKeyed() const {
    if (!keyed) throw InvalidStateError(getAlgorithmName() + " not initialised");
}

void HMac::update(std::int8_t in) {
    checkKeyed();
    digest->update(in);
}

void HMac::update(const ByteArray& in, int inOff, int len) {
    checkKeyed();
    digest->update(in, inOff, len);
}

int HMac::doFinal(ByteArray& out, int outOff) {
    checkKeyed();
    // Checked first, so that a short output leaves the MAC keyed and its message intact.
    checkRange(out, outOff, digestSize);
    // The inner hash lands right after the OPAD key bytes.
    digest->doFinal(outputBuf, blockLength);
    if (opadState) {
        memoable->reset(*opadState);
        digest->update(outputBuf, blockLength, digestSize);
    } else {
        // Without a saved state, the whole buffer (OPAD key then inner hash) is hashed.
        digest->update(outputBuf, 0, static_cast<int>(outputBuf.size()));
    }
    const int length = digest->doFinal(out, outOff);
    // The inner hash is cleared so that it does not outlive the call.
    std::fill(outputBuf.begin() + blockLength, outputBuf.end(), 0);
    if (ipadState) {
        memoable->reset(*ipadState);
    } else {
        digest->update(inputPad, 0, blockLength);
    }
    return length;
}

// After a reset, the MAC is left ready for a new message under the same key; if there is no key,
// the digest is only reset.
void HMac::reset() {
    if (ipadState) {
        memoable->reset(*ipadState);
        return;
    }
    digest->reset();
    if (keyed) digest->update(inputPad, 0, blockLength);
}

}  // namespace encengine
