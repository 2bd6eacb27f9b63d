#include "encengine/ciphers/modes/EAXBlockCipher.h"

#include <algorithm>

#include "encengine/ciphers/engines/BlockCipherChecks.h"
#include "encengine/ciphers/modes/BlockBytes.h"
#include "encengine/foundation/AEADParameters.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/ParametersWithIV.h"

namespace encengine {

EAXBlockCipher::EAXBlockCipher(BlockCipherPtr cipher)
    : engine(requireCipher(std::move(cipher))),
      cipher(std::make_unique<SICBlockCipher>(engine)),
      blockSize(engine->getBlockSize()),
      mac(std::make_unique<CMac>(engine)),
      kernels(dynamic_cast<MultiBlockCipher*>(engine.get())) {
    const auto bs = static_cast<std::size_t>(blockSize);
    macBlock.assign(bs, 0);
    scratchBlock.assign(bs, 0);
    associatedTextMac.assign(static_cast<std::size_t>(mac->getMacSize()), 0);
    nonceMac.assign(static_cast<std::size_t>(mac->getMacSize()), 0);
    tagBlock.assign(bs, 0);
}

EAXBlockCipher::~EAXBlockCipher() {
    secureWipe(scratchBlock);
    secureWipe(heldBlock);
    secureWipe(bufBlock);
    secureWipe(macBlock);
    secureWipe(associatedTextMac);
    secureWipe(nonceMac);
}

std::string EAXBlockCipher::getAlgorithmName() const {
    return engine->getAlgorithmName() + "/EAX";
}

void EAXBlockCipher::init(bool forEncryption, const CipherParametersPtr& params) {
    // Everything is validated, and the key set, before this object changes. The parameter
    // object, which params keeps alive, is read through plain pointers.
    const ByteArray* nonce;
    ByteArrayPtr associatedText;
    CipherParametersPtr keyParam;
    int newMacSize;
    if (const auto* aead = parametersAs<AEADParameters>(params)) {
        nonce = aead->getNonce().get();
        if (!nonce) throw NullReferenceError("EAX nonce absent");
        associatedText = aead->getAssociatedText();
        newMacSize = aead->getMacSize() / 8;
        keyParam = aead->getKey();
    } else if (const auto* withIV = parametersAs<ParametersWithIV>(params)) {
        nonce = &withIV->getIV();
        newMacSize = mac->getMacSize() / 2;
        keyParam = withIV->getParameters();
    } else {
        throw InvalidArgumentError("invalid parameters passed to EAX");
    }
    // A tag of no bytes authenticates nothing, and one longer than the block cannot be formed.
    if (newMacSize < 1 || newMacSize > blockSize) {
        throw InvalidArgumentError("EAX MAC size must be from 8 to " +
                                   std::to_string(8 * blockSize) + " bits");
    }
    mac->init(keyParam);

    this->forEncryption = forEncryption;
    macSize = newMacSize;
    initialAssociatedText = std::move(associatedText);
    bufBlock.assign(static_cast<std::size_t>(forEncryption ? blockSize : blockSize + macSize), 0);
    heldBlock.assign(static_cast<std::size_t>(macSize), 0);

    // N = OMAC of the prefix block 0^bs (nTAG) and the nonce. With a nonce to follow, the
    // prefix is not the last block, and its step of the chain is L, which init computed.
    static_assert(nTAG == 0, "the nonce's prefix block is the zero block");
    if (nonce->empty()) {
        updatePrefix(nTAG);
    } else {
        mac->updateZeroBlockFirst();
    }
    mac->update(*nonce, 0, static_cast<int>(nonce->size()));
    mac->doFinal(nonceMac, 0);
    // The counter starts at N and runs on the engine as the CMAC keyed it: the counter mode's
    // init with N and no key.
    cipher->startAt(nonceMac.data());
    initialised = true;
    // The counter mode and the MAC are reset and the buffer is empty: the rest of reset().
    bufOff = 0;
    startMessage(true);
}

void EAXBlockCipher::checkInitialised() const {
    if (!initialised) throw InvalidStateError("EAX mode not initialised");
}

void EAXBlockCipher::updatePrefix(std::int8_t tag) {
    tagBlock.back() = tag;
    mac->update(tagBlock, 0, blockSize);
}

void EAXBlockCipher::reset() {
    if (initialised) reset(true);
}

void EAXBlockCipher::reset(bool clearMac) {
    cipher->reset();
    mac->reset();
    bufOff = 0;
    std::fill(bufBlock.begin(), bufBlock.end(), std::int8_t{0});
    startMessage(clearMac);
}

void EAXBlockCipher::startMessage(bool clearMac) {
    if (clearMac) zeroBlockBytes(macBlock.data(), macBlock.size());
    updatePrefix(hTAG);
    cipherInitialized = false;
    plainArray = nullptr;
    plainStart = plainEnd = 0;
    if (initialAssociatedText) {
        processAADBytes(*initialAssociatedText, 0, static_cast<int>(initialAssociatedText->size()));
    }
}

void EAXBlockCipher::initCipher() {
    if (cipherInitialized) return;
    cipherInitialized = true;
    mac->doFinal(associatedTextMac, 0);
    updatePrefix(cTAG);
}

void EAXBlockCipher::calculateMac() {
    mac->doFinal(scratchBlock, 0);
    // Through plain pointers: a store through an int8_t* could otherwise change the vectors
    // themselves, as far as the compiler knows, and each step would reload them.
    const std::int8_t* n = nonceMac.data();
    const std::int8_t* h = associatedTextMac.data();
    const std::int8_t* c = scratchBlock.data();
    std::int8_t* tag = macBlock.data();
    for (std::size_t i = 0; i < macBlock.size(); ++i)
        tag[i] = static_cast<std::int8_t>(n[i] ^ h[i] ^ c[i]);
}

void EAXBlockCipher::processAADByte(std::int8_t in) {
    checkInitialised();
    if (cipherInitialized) {
        throw InvalidStateError(
            "AAD data cannot be added after encryption/decryption processing has begun.");
    }
    mac->update(in);
}

void EAXBlockCipher::processAADBytes(const ByteArray& in, int inOff, int len) {
    checkInitialised();
    if (cipherInitialized) {
        throw InvalidStateError(
            "AAD data cannot be added after encryption/decryption processing has begun.");
    }
    mac->update(in, inOff, len);
}

int EAXBlockCipher::processByte(std::int8_t in, ByteArray& out, int outOff) {
    checkInitialised();
    initCipher();
    return process(in, out, outOff);
}

void EAXBlockCipher::notePlaintext(const ByteArray& out, int off, int len) {
    if (forEncryption) return;
    if (plainArray == &out && off == plainEnd) {
        plainEnd += len;
    } else {
        plainArray = &out;
        plainStart = off;
        plainEnd = off + len;
    }
}

// One block out of src: encrypting, the MAC takes the ciphertext; decrypting, it takes the
// input before the counter mode overwrites it (in place).
void EAXBlockCipher::emitBlock(const ByteArray& src, int srcOff, ByteArray& out, int outOff) {
    if (forEncryption) {
        cipher->processBlock(src, srcOff, out, outOff);
        mac->update(out, outOff, blockSize);
    } else {
        mac->update(src, srcOff, blockSize);
        cipher->processBlock(src, srcOff, out, outOff);
        notePlaintext(out, outOff, blockSize);
    }
}

int EAXBlockCipher::process(std::int8_t b, ByteArray& out, int outOff) {
    const int size = static_cast<int>(bufBlock.size());
    // Checked before the byte is taken, so that a failure leaves the buffer consistent.
    if (bufOff + 1 == size &&
        static_cast<std::int64_t>(outOff) + blockSize > static_cast<std::int64_t>(out.size())) {
        throw OutputLengthException("Output buffer is too short");
    }
    bufBlock[static_cast<std::size_t>(bufOff++)] = b;
    if (bufOff < size) return 0;
    emitBlock(bufBlock, 0, out, outOff);
    bufOff = 0;
    if (!forEncryption) {
        std::copy_n(bufBlock.begin() + blockSize, macSize, bufBlock.begin());
        bufOff = macSize;
    }
    return blockSize;
}

// Whole blocks straight from the input, with the byte-wise path's results. Entered with nothing
// buffered (encrypting) or with the last macSize input bytes held (decrypting), at input
// position inPos; returns the number of input bytes consumed, a multiple of the block size.
int EAXBlockCipher::processWholeBlocks(const ByteArray& in, int inPos, int len, ByteArray& out,
                                       int outPos) {
    const int held = forEncryption ? 0 : macSize;
    const std::int64_t room = static_cast<std::int64_t>(out.size()) - outPos;
    int blocks = len / blockSize;
    if (room < static_cast<std::int64_t>(blocks) * blockSize) {
        blocks = room > 0 ? static_cast<int>(room / blockSize) : 0;
    }
    if (blocks == 0) return 0;
    const int src = inPos - held;  // the first block starts with the held bytes
    const int span = blocks * blockSize;
    // Blocks are read before they are written, which equals the byte order unless the output
    // runs ahead of the input inside the same array.
    if (&in == &out && outPos > src && outPos < src + span + held) return 0;

    const int nextHeld = src + span;
    std::copy_n(in.begin() + nextHeld, held, heldBlock.begin());
    if (kernels && mac->bufOff == blockSize && cipher->byteCount == 0) {
        kernels->ctrCbcMacBlocks(cipher->counter.data(), mac->cipher->cbcV.data(), mac->buf.data(),
                                 in.data() + src, out.data() + outPos,
                                 static_cast<std::size_t>(blocks), forEncryption);
        notePlaintext(out, outPos, span);
    } else {
        for (int b = 0; b < blocks; ++b) {
            emitBlock(in, src + b * blockSize, out, outPos + b * blockSize);
        }
    }
    std::copy_n(heldBlock.begin(), held, bufBlock.begin());
    return span;
}

int EAXBlockCipher::processBytes(const ByteArray& in, int inOff, int len, ByteArray& out,
                                 int outOff) {
    checkInitialised();
    initCipher();
    if (static_cast<std::int64_t>(inOff) + len > static_cast<std::int64_t>(in.size())) {
        throw DataLengthException("Input buffer too short");
    }
    checkRange(in, inOff, len);
    int resultLen = 0;
    int i = 0;
    // Byte by byte until the buffer is in the state whole blocks start from.
    const int held = forEncryption ? 0 : macSize;
    while (i < len && !(bufOff == held && i >= held)) {
        resultLen += process(in[static_cast<std::size_t>(inOff + i)], out, outOff + resultLen);
        ++i;
    }
    if (i < len) {
        const int consumed = processWholeBlocks(in, inOff + i, len - i, out, outOff + resultLen);
        i += consumed;
        resultLen += consumed;
    }
    for (; i < len; ++i) {
        resultLen += process(in[static_cast<std::size_t>(inOff + i)], out, outOff + resultLen);
    }
    return resultLen;
}

int EAXBlockCipher::doFinal(ByteArray& out, int outOff) {
    checkInitialised();
    initCipher();
    const int extra = bufOff;
    // The last partial block through the counter mode, then C; wiped once read.
    ByteArray& tmp = scratchBlock;
    if (forEncryption) {
        if (static_cast<std::int64_t>(outOff) + extra + macSize >
            static_cast<std::int64_t>(out.size())) {
            throw OutputLengthException("Output buffer too short");
        }
        checkRange(out, outOff, extra + macSize);
        bufOff = 0;
        // A whole block of key stream, also for a partial block; none when nothing is left
        // (reset restarts the counter either way).
        if (extra > 0) {
            cipher->processBlock(bufBlock, 0, tmp, 0);
            std::copy_n(tmp.begin(), extra, out.begin() + outOff);
            mac->update(tmp, 0, extra);
        }
        calculateMac();
        secureWipe(tmp);
        std::copy_n(macBlock.begin(), macSize, out.begin() + outOff + extra);
        reset(false);
        return extra + macSize;
    }
    bufOff = 0;
    if (extra < macSize) throw InvalidCipherTextException("data too short");
    const int plainLen = extra - macSize;
    if (static_cast<std::int64_t>(outOff) + plainLen > static_cast<std::int64_t>(out.size())) {
        throw OutputLengthException("Output buffer too short");
    }
    checkRange(out, outOff, plainLen);
    if (plainLen > 0) {
        mac->update(bufBlock, 0, plainLen);
        cipher->processBlock(bufBlock, 0, tmp, 0);
        std::copy_n(tmp.begin(), plainLen, out.begin() + outOff);
        secureWipe(tmp);
    }
    calculateMac();
    secureWipe(tmp);
    if (!verifyMac(bufBlock, plainLen)) {
        // Unverified plaintext must not be used: wipe what can be reached.
        std::fill_n(out.begin() + outOff, plainLen, std::int8_t{0});
        if (plainArray == &out) {
            const auto end = std::min<std::size_t>(static_cast<std::size_t>(plainEnd), out.size());
            for (auto k = static_cast<std::size_t>(plainStart); k < end; ++k)
                out[k] = 0;
        }
        throw InvalidCipherTextException("mac check in EAX failed");
    }
    reset(false);
    return plainLen;
}

bool EAXBlockCipher::verifyMac(const ByteArray& m, int off) const {
    int nonEqual = 0;
    for (int i = 0; i < macSize; ++i) {
        nonEqual |= macBlock[static_cast<std::size_t>(i)] ^ m[static_cast<std::size_t>(off + i)];
    }
    return nonEqual == 0;
}

ByteArray EAXBlockCipher::getMac() const {
    return ByteArray(macBlock.begin(), macBlock.begin() + macSize);
}

int EAXBlockCipher::getUpdateOutputSize(int len) const {
    std::int64_t totalData = static_cast<std::int64_t>(len) + bufOff;
    if (!forEncryption) {
        if (totalData < macSize) return 0;
        totalData -= macSize;
    }
    return outputSizeOf(totalData - totalData % blockSize);
}

int EAXBlockCipher::getOutputSize(int len) const {
    const std::int64_t totalData = static_cast<std::int64_t>(len) + bufOff;
    if (forEncryption) return outputSizeOf(totalData + macSize);
    return totalData < macSize ? 0 : outputSizeOf(totalData - macSize);
}

}  // namespace encengine
