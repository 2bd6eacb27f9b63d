/*
 * Builds the Argon2 hashes on BLAKE2b. initialHash absorbs the encoded parameters and inputs into
 * one prehash digest, blake2b hashes an optional prefix followed by the input, and blake2bLong
 * chains blake2b calls to reach any output length.
 */
#include "encengine/kdfalt/Functions.h"

#include <algorithm>

#include "encengine/kdfalt/Blake2b.h"
#include "encengine/kdfalt/Constants.h"
#include "encengine/kdfalt/Util.h"

namespace encengine::argon2 {

ByteArray Functions::initialHash(const ByteArray& lanes, const ByteArray& outputLength,
                                 const ByteArray& memory, const ByteArray& iterations,
                                 const ByteArray& version, const ByteArray& type,
                                 const ByteArray& passwordLength, const ByteArray& password,
                                 const ByteArray& saltLength, const ByteArray& salt,
                                 const ByteArray& secretLength, const ByteArray* secret,
                                 const ByteArray& additionalLength, const ByteArray* additional) {
    auto param = std::make_shared<Blake2b::Param>();
    param->setDigestLength(Constants::ARGON2_PREHASH_DIGEST_LENGTH);
    auto digest = Blake2b::Digest::newInstance(param);
    for (const ByteArray* part : {&lanes, &outputLength, &memory, &iterations, &version, &type,
                                  &passwordLength, &password, &saltLength, &salt, &secretLength}) {
        digest.update(*part);
    }
    // An absent secret or additional input adds only its length field, so a null pointer and an
    // empty array give the same digest when the length bytes agree.
    if (secret != nullptr) digest.update(*secret);
    digest.update(additionalLength);
    if (additional != nullptr) digest.update(*additional);
    return digest.digest();
}

ByteArray Functions::blake2bLong(const ByteArray& input, int outputLength) {
    checkArrayLength(outputLength);
    const ByteArray lengthPrefix = Util::intToLittleEndianBytes(outputLength);
    constexpr int whole = 64;
    // Up to 64 bytes, one digest suffices, with the little-endian length as prefix.
    if (outputLength <= whole) return blake2b(input, &lengthPrefix, outputLength);

    // r = ceil(T / 32) - 2 full digests contribute their first halves, then one digest of the
    // remaining T - 32r bytes.
    ByteArray result(static_cast<std::size_t>(outputLength));
    // For example, T = 1024 gives r = 1055 / 32 - 2 = 30, so 30 halves (960 bytes) and a last
    // digest of 64 bytes; T = 65 gives r = 1, so one half and a last digest of 33 bytes.
    const int r = (outputLength + 31) / 32 - 2;
    ByteArray v = blake2b(input, &lengthPrefix, whole);
    auto out = result.begin();
    out = std::copy_n(v.begin(), whole / 2, out);
    for (int i = 1; i < r; ++i) {
        ByteArray next = blake2b(v, nullptr, whole);
        // Each intermediate digest is wiped once the next one has been derived from it.
        secureWipe(v);
        v = std::move(next);
        out = std::copy_n(v.begin(), whole / 2, out);
    }
    // T - 32r is always between 33 and 64 bytes, and it fills exactly the rest of result.
    const ByteArray last = blake2b(v, nullptr, outputLength - 32 * r);
    secureWipe(v);
    std::copy(last.begin(), last.end(), out);
    return result;
}

ByteArray Functions::blake2b(const ByteArray& input, const ByteArray* prefix, int outputLength) {
    auto param = std::make_shared<Blake2b::Param>();
    param->setDigestLength(outputLength);
    auto digest = Blake2b::Digest::newInstance(param);
    if (prefix != nullptr) digest.update(*prefix);
    digest.update(input);
    return digest.digest();
}

}  // namespace encengine::argon2
