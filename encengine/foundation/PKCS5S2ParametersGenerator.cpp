/*
 * PBKDF2 block computation. generateDerivedKey keys the HMac with the password, then for each
 * 4-byte big-endian block counter F runs the salted chain of HMACs and XOR-folds each result into
 * the output block. state holds the running U value between those HMAC calls and is wiped after
 * each derivation and in the destructor.
 */
#include "encengine/foundation/PKCS5S2ParametersGenerator.h"

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/SHA1Digest.h"

namespace encengine {

PKCS5S2ParametersGenerator::PKCS5S2ParametersGenerator()
    : PKCS5S2ParametersGenerator(std::make_shared<SHA1Digest>()) {}

PKCS5S2ParametersGenerator::PKCS5S2ParametersGenerator(DigestPtr digest)
    : hMac(std::move(digest)), state(static_cast<std::size_t>(hMac.getMacSize())) {}

PKCS5S2ParametersGenerator::~PKCS5S2ParametersGenerator() {
    secureWipe(state);
}

void PKCS5S2ParametersGenerator::F(const ByteArray& iBuf, ByteArray& out, int outOff) {
    if (iterationCount < 1) throw InvalidArgumentError("iteration count must be at least 1.");
    const int hLen = static_cast<int>(state.size());
    if (salt) hMac.update(*salt, 0, static_cast<int>(salt->size()));
    hMac.update(iBuf, 0, static_cast<int>(iBuf.size()));
    hMac.doFinal(state, 0);
    // U1 becomes the block's starting value; each later U is XORed over it in place.
    std::copy(state.begin(), state.end(), out.begin() + outOff);
    std::int8_t* block = out.data() + outOff;
    for (int count = 1; count < iterationCount; ++count) {
        hMac.update(state, 0, hLen);
        hMac.doFinal(state, 0);
        for (int j = 0; j < hLen; ++j)
            block[j] ^= state[static_cast<std::size_t>(j)];
    }
}

ByteArray PKCS5S2ParametersGenerator::generateDerivedKey(int dkLen) {
    const int hLen = static_cast<int>(state.size());
    // l = ceil(dkLen / hLen): dkLen 24 with SHA-1's 20-byte output gives 2 blocks and 40 output
    // bytes, of which callers use only the first dkLen.
    const int l = (dkLen + hLen - 1) / hLen;
    ByteArray out(static_cast<std::size_t>(l) * static_cast<std::size_t>(hLen));
    if (l == 0) return out;
    if (!password) throw NullReferenceError("PBKDF2 generator has no password; call init first");
    // Keyed once per request; every doFinal leaves the MAC keyed for the next call.
    hMac.init(std::make_shared<KeyParameter>(*password));
    ByteArray iBuf(4);
    for (int i = 1; i <= l; ++i) {
        // INT(i): the block index as a 4-byte big-endian counter.
        for (int pos = 3; ++iBuf[static_cast<std::size_t>(pos)] == 0 && pos > 0; --pos) {
        }
        F(iBuf, out, (i - 1) * hLen);
    }
    secureWipe(state);
    return out;
}

CipherParametersPtr PKCS5S2ParametersGenerator::generateDerivedParameters(int keySize) {
    const int keyLength = bytesOf(keySize);
    ByteArray dKey = generateDerivedKey(keyLength);
    return split(dKey, keyLength, -1);
}

CipherParametersPtr PKCS5S2ParametersGenerator::generateDerivedParameters(int keySize, int ivSize) {
    const int keyLength = bytesOf(keySize);
    const int ivLength = bytesOf(ivSize);
    ByteArray dKey = generateDerivedKey(keyLength + ivLength);
    return split(dKey, keyLength, ivLength);
}

}  // namespace encengine
