/*
 * Implements CBC: encryption XORs each block with the chain value cbcV before the engine and keeps
 * the ciphertext as the next chain value; decryption runs the engine first and XORs its output
 * with cbcV. cbcNextV is scratch in both directions, and reset returns cbcV to the IV.
 * chainBlocks, for the MAC users, keeps only the chain and hands it to the engine's whole-block
 * path when there is one.
 */
#include "encengine/ciphers/modes/CBCBlockCipher.h"

#include <algorithm>

#include "encengine/ciphers/engines/BlockCipherChecks.h"
#include "encengine/ciphers/modes/BlockBytes.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/ParametersWithIV.h"

namespace encengine {

// blockSize is declared before cipher, so it is read from the argument before cipher takes it
// over; kernels is null for an engine that is not a MultiBlockCipher.
CBCBlockCipher::CBCBlockCipher(BlockCipherPtr cipher)
    : blockSize(requireCipher(cipher)->getBlockSize()),
      cipher(std::move(cipher)),
      kernels(dynamic_cast<MultiBlockCipher*>(this->cipher.get())) {
    IV.assign(static_cast<std::size_t>(blockSize), 0);
    cbcV.assign(static_cast<std::size_t>(blockSize), 0);
    cbcNextV.assign(static_cast<std::size_t>(blockSize), 0);
}

CBCBlockCipher::~CBCBlockCipher() {
    secureWipe(cbcNextV);
    secureWipe(cbcV);
    secureWipe(IV);
}

void CBCBlockCipher::init(bool encrypting, const CipherParametersPtr& params) {
    // Everything is checked, and the engine keyed, before this object changes.
    const bool directionChanges = this->encrypting != encrypting;
    const ByteArray* newIV = nullptr;
    const CipherParametersPtr* key = &params;
    if (const auto* ivParam = parametersAs<ParametersWithIV>(params)) {
        if (ivParam->getIV().size() != IV.size()) {
            throw InvalidArgumentError(
                "initialisation vector must be the same length as block size");
        }
        newIV = &ivParam->getIV();
        key = &ivParam->getParameters();
    }
    // A null key keeps the engine as keyed, which suits only the direction it was keyed for.
    if (*key) {
        cipher->init(encrypting, *key);
    } else if (directionChanges) {
        throw InvalidArgumentError("cannot change encrypting state without providing key.");
    }
    this->encrypting = encrypting;
    // Without a ParametersWithIV the previous IV stays, and reset restarts the chain from it.
    if (newIV) std::copy(newIV->begin(), newIV->end(), IV.begin());
    reset();
}

std::string CBCBlockCipher::getAlgorithmName() const {
    return cipher->getAlgorithmName() + "/CBC";
}

int CBCBlockCipher::processBlock(const ByteArray& in, int inOff, ByteArray& out, int outOff) {
    return encrypting ? encryptBlock(in, inOff, out, outOff) : decryptBlock(in, inOff, out, outOff);
}

void CBCBlockCipher::reset() {
    copyBlockBytes(cbcV.data(), IV.data(), IV.size());
    zeroBlockBytes(cbcNextV.data(), cbcNextV.size());
    cipher->reset();
}

int CBCBlockCipher::encryptBlock(const ByteArray& in, int inOff, ByteArray& out, int outOff) {
    if (static_cast<std::int64_t>(inOff) + blockSize > static_cast<std::int64_t>(in.size())) {
        throw DataLengthException("input buffer too short");
    }
    checkRange(in, inOff, blockSize);
    // The XOR goes into the spare block, so that an engine failure (no key, no room for the
    // output) leaves the chain as it was.
    for (int i = 0; i < blockSize; ++i) {
        cbcNextV[static_cast<std::size_t>(i)] = static_cast<std::int8_t>(
            cbcV[static_cast<std::size_t>(i)] ^ in[static_cast<std::size_t>(inOff + i)]);
    }
    const int length = cipher->processBlock(cbcNextV, 0, out, outOff);
    // The chain value is the ciphertext read back from out, e.g. out[32..47] for a 16-byte block
    // at outOff 32.
    std::copy_n(out.begin() + outOff, blockSize, cbcV.begin());
    return length;
}

int CBCBlockCipher::decryptBlock(const ByteArray& in, int inOff, ByteArray& out, int outOff) {
    if (static_cast<std::int64_t>(inOff) + blockSize > static_cast<std::int64_t>(in.size())) {
        throw DataLengthException("input buffer too short");
    }
    checkRange(in, inOff, blockSize);
    // The ciphertext is saved first because in and out may be one array, as in the buffered
    // cipher's in-place doFinal; the swap then makes it the chain value and turns the old chain
    // into scratch.
    std::copy_n(in.begin() + inOff, blockSize, cbcNextV.begin());
    const int length = cipher->processBlock(in, inOff, out, outOff);
    for (int i = 0; i < blockSize; ++i) {
        out[static_cast<std::size_t>(outOff + i)] ^= cbcV[static_cast<std::size_t>(i)];
    }
    cbcV.swap(cbcNextV);
    return length;
}

void CBCBlockCipher::chainBlocks(const std::int8_t* in, std::size_t blocks) {
    // Without kernels each block is XORed into cbcNextV and the engine writes straight into cbcV,
    // which works because its input is the separate cbcNextV.
    if (kernels) {
        kernels->cbcMacBlocks(cbcV.data(), in, blocks);
        return;
    }
    for (std::size_t b = 0; b < blocks; ++b, in += blockSize) {
        for (int i = 0; i < blockSize; ++i) {
            cbcNextV[static_cast<std::size_t>(i)] =
                static_cast<std::int8_t>(cbcV[static_cast<std::size_t>(i)] ^ in[i]);
        }
        cipher->processBlock(cbcNextV, 0, cbcV, 0);
    }
}

}  // namespace encengine
