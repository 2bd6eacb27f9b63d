#include "encengine/foundation/HKDFBytesGenerator.h"

#include <algorithm>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/HKDFParameters.h"
#include "encengine/foundation/KeyParameter.h"

namespace encengine {

HKDFBytesGenerator::HKDFBytesGenerator(DigestPtr digest)
    : hMacHash(std::move(digest)), hashLen(hMacHash.getMacSize()) {}

HKDFBytesGenerator::~HKDFBytesGenerator() {
    secureWipe(currentT);
}

void HKDFBytesGenerator::init(const DerivationParametersPtr& param) {
    const auto params = std::dynamic_pointer_cast<HKDFParameters>(param);
    if (!params) throw InvalidArgumentError("HKDF parameters required for HKDFBytesGenerator");
    ByteArray ikm = params->getIKM();
    if (params->skipExtract()) {
        hMacHash.init(std::make_shared<KeyParameter>(ikm));
    } else {
        // Extract: PRK = HMAC(salt, IKM), with hashLen zero bytes for a missing salt.
        const auto salt = params->getSalt();
        hMacHash.init(std::make_shared<KeyParameter>(
            salt ? *salt : ByteArray(static_cast<std::size_t>(hashLen))));
        hMacHash.update(ikm, 0, static_cast<int>(ikm.size()));
        ByteArray prk(static_cast<std::size_t>(hashLen));
        hMacHash.doFinal(prk, 0);
        hMacHash.init(std::make_shared<KeyParameter>(prk));
        secureWipe(prk);
    }
    secureWipe(ikm);
    info = params->getInfo();
    generatedBytes = 0;
    secureWipe(currentT);
    currentT.assign(static_cast<std::size_t>(hashLen), 0);
    initialised = true;
}

void HKDFBytesGenerator::expandNext() {
    const int n = generatedBytes / hashLen + 1;
    if (n >= 256) {
        throw DataLengthException("HKDF cannot generate more than 255 blocks of HashLen size");
    }
    // T(n) = HMAC(PRK, T(n - 1) | info | n), with T(0) empty.
    if (generatedBytes != 0) hMacHash.update(currentT, 0, hashLen);
    hMacHash.update(info, 0, static_cast<int>(info.size()));
    hMacHash.update(static_cast<std::int8_t>(n));
    hMacHash.doFinal(currentT, 0);
}

int HKDFBytesGenerator::generateBytes(ByteArray& out, int outOff, int len) {
    if (!initialised) throw NullReferenceError("HKDFBytesGenerator used before init");
    if (static_cast<std::int64_t>(generatedBytes) + len >
        255 * static_cast<std::int64_t>(hashLen)) {
        throw DataLengthException("HKDF may only be used for 255 * HashLen bytes of output");
    }
    checkRange(out, outOff, len);
    // A block is computed only when a byte of it is handed out, so a request that ends exactly
    // at the 255-block limit, or one of no bytes, never asks for a 256th block.
    for (int done = 0; done < len;) {
        const int posInT = generatedBytes % hashLen;
        if (posInT == 0) expandNext();
        const int take = std::min(hashLen - posInT, len - done);
        std::copy_n(currentT.begin() + posInT, take, out.begin() + outOff + done);
        generatedBytes += take;
        done += take;
    }
    return len;
}

}  // namespace encengine
