#include "encengine/foundation/PKCS12ParametersGenerator.h"

#include <algorithm>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/ParametersWithIV.h"

namespace encengine {

namespace {

// Only an ExtendedDigest reports a block length, and that length becomes v, so other digests are
// refused here.
int blockLengthOf(const Digest& digest) {
    const auto* extended = dynamic_cast<const ExtendedDigest*>(&digest);
    if (extended == nullptr) {
        throw InvalidArgumentError("Digest " + digest.getAlgorithmName() + " unsupported");
    }
    return extended->getByteLength();
}

// v * ceil(length / v) for the source's length; 0 for a null or empty source.
std::size_t repeatedLength(const ByteArrayPtr& source, int v) {
    if (!source || source->empty()) return 0;
    const auto block = static_cast<std::size_t>(v);
    // Example: with v = 64, a 5-byte source pads to 64 bytes and a 65-byte source to 128.
    return block * ((source->size() + block - 1) / block);
}

// source repeated cyclically to repeatedLength bytes.
void appendRepeated(ByteArray& out, const ByteArrayPtr& source, int v) {
    const std::size_t length = repeatedLength(source, v);
    for (std::size_t i = 0; i < length; ++i)
        out.push_back((*source)[i % source->size()]);
}

// a[aOff .. aOff + v - 1] += b + 1, as big-endian v-byte numbers; the carry out is dropped.
void adjust(ByteArray& a, std::size_t aOff, const ByteArray& b) {
    unsigned carry = 1;
    // Walks from the last, least significant byte; carry starts at 1 to supply the extra one.
    for (std::size_t i = b.size(); i-- > 0;) {
        carry += static_cast<unsigned>(u8(b[i])) + static_cast<unsigned>(u8(a[aOff + i]));
        a[aOff + i] = static_cast<std::int8_t>(carry);
        carry >>= 8;
    }
}

}  // namespace

// A null digest throws before u and v read it, because members initialize in declaration order and
// digest comes first.
PKCS12ParametersGenerator::PKCS12ParametersGenerator(DigestPtr digest)
    : digest(digest ? std::move(digest) : throw NullReferenceError("digest is null")),
      u(this->digest->getDigestSize()),
      v(blockLengthOf(*this->digest)) {}

ByteArray PKCS12ParametersGenerator::generateDerivedKey(std::int8_t idByte, int n) {
    const ByteArray D(static_cast<std::size_t>(v), idByte);
    // Reserved whole, so that no copy of the password is left in storage outgrown on the way.
    ByteArray I;
    I.reserve(repeatedLength(salt, v) + repeatedLength(password, v));
    appendRepeated(I, salt, v);
    appendRepeated(I, password, v);

    ByteArray dKey(static_cast<std::size_t>(n));
    ByteArray A(static_cast<std::size_t>(u));
    ByteArray B(static_cast<std::size_t>(v));
    // c = ceil(n / u): for example, n = 40 with u = 20 gives 2 rounds and n = 41 gives 3.
    const int c = (n + u - 1) / u;
    for (int i = 1; i <= c; ++i) {
        digest->update(D, 0, v);
        digest->update(I, 0, static_cast<int>(I.size()));
        digest->doFinal(A, 0);
        for (int j = 1; j < iterationCount; ++j) {
            digest->update(A, 0, u);
            digest->doFinal(A, 0);
        }
        for (int j = 0; j < v; ++j)
            B[static_cast<std::size_t>(j)] = A[static_cast<std::size_t>(j % u)];
        for (std::size_t j = 0; j < I.size(); j += static_cast<std::size_t>(v))
            adjust(I, j, B);
        const int offset = (i - 1) * u;
        // The last round copies only the bytes still needed: n = 41 with u = 20 copies 20, 20,
        // then 1.
        const int take = std::min(u, n - offset);
        std::copy_n(A.begin(), take, dKey.begin() + offset);
    }
    secureWipe(I);
    secureWipe(A);
    secureWipe(B);
    return dKey;
}

CipherParametersPtr PKCS12ParametersGenerator::keyParameter(std::int8_t idByte, int keySize) {
    const int keyLength = bytesOf(keySize);
    ByteArray dKey = generateDerivedKey(idByte, keyLength);
    return split(dKey, keyLength, -1);
}

CipherParametersPtr PKCS12ParametersGenerator::generateDerivedParameters(int keySize) {
    return keyParameter(KEY_MATERIAL, keySize);
}

CipherParametersPtr PKCS12ParametersGenerator::generateDerivedParameters(int keySize, int ivSize) {
    const int keyLength = bytesOf(keySize);
    const int ivLength = bytesOf(ivSize);
    ByteArray dKey = generateDerivedKey(KEY_MATERIAL, keyLength);
    ByteArray iv = generateDerivedKey(IV_MATERIAL, ivLength);
    auto key = std::make_shared<KeyParameter>(dKey);
    auto result = std::make_shared<ParametersWithIV>(key, iv);
    secureWipe(dKey);
    secureWipe(iv);
    return result;
}

CipherParametersPtr PKCS12ParametersGenerator::generateDerivedMacParameters(int keySize) {
    return keyParameter(MAC_MATERIAL, keySize);
}

}  // namespace encengine
