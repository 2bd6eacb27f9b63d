/*
 * Computes CMAC with a CBC chain from a zero IV: every block but the last is chained as it comes,
 * and the last block is XORed with a subkey before it is chained. init keys the engine, sets L =
 * E(0) and doubles it into Lu and Lu2; update keeps the last block, full or not, in buf; doFinal
 * picks Lu for a full last block, or pads and picks Lu2, then outputs the first macSize bytes of
 * the chain. keyed makes every use before init throw.
 */
#include "encengine/ciphers/modes/CMac.h"

#include <algorithm>

#include "encengine/ciphers/engines/BlockCipherChecks.h"
#include "encengine/ciphers/modes/BlockBytes.h"
#include "encengine/ciphers/paddings/ISO7816d4Padding.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/Pack.h"

namespace encengine {

namespace {

// Returns bytes, e.g. 64 bits over a 16-byte block gives 8.
int checkedMacSize(const BlockCipherPtr& cipher, int macSizeInBits) {
    requireCipher(cipher);
    if (macSizeInBits % 8 != 0) throw InvalidArgumentError("MAC size must be multiple of 8");
    if (macSizeInBits < 0) throw InvalidArgumentError("MAC size must not be negative");
    const int bits = cipher->getBlockSize() * 8;
    if (macSizeInBits > bits) {
        throw InvalidArgumentError("MAC size must be less or equal to " + std::to_string(bits));
    }
    return macSizeInBits / 8;
}

}  // namespace

CMac::CMac(BlockCipherPtr cipher) : CMac(cipher, cipher ? cipher->getBlockSize() * 8 : 0) {}

// The comma operator runs checkedMacSize first, so a null cipher or a bad size throws before
// getBlockSize is called on it.
CMac::CMac(BlockCipherPtr cipher, int macSizeInBits)
    : poly(lookupPoly((checkedMacSize(cipher, macSizeInBits), cipher->getBlockSize()))),
      cipher(std::make_unique<CBCBlockCipher>(cipher)),
      macSize(macSizeInBits / 8) {
    const auto bs = static_cast<std::size_t>(this->cipher->getBlockSize());
    ZEROES.assign(bs, 0);
    buf.assign(bs, 0);
    L.assign(bs, 0);
    Lu.assign(bs, 0);
    Lu2.assign(bs, 0);
}

CMac::~CMac() {
    secureWipe(Lu2);
    secureWipe(Lu);
    secureWipe(L);
    secureWipe(buf);
}

// The constant of the reduction polynomial x^n + ... for each block size n, big-endian.
ByteArray CMac::lookupPoly(int blockSizeLength) {
    int xor_;
    switch (blockSizeLength * 8) {
        case 64:
            xor_ = 0x1B;
            break;
        case 128:
            xor_ = 0x87;
            break;
        case 160:
            xor_ = 0x2D;
            break;
        case 192:
            xor_ = 0x87;
            break;
        case 224:
            xor_ = 0x309;
            break;
        case 256:
            xor_ = 0x425;
            break;
        case 320:
            xor_ = 0x1B;
            break;
        case 384:
            xor_ = 0x100D;
            break;
        case 448:
            xor_ = 0x851;
            break;
        case 512:
            xor_ = 0x125;
            break;
        case 768:
            xor_ = 0xA0011;
            break;
        case 1024:
            xor_ = 0x80043;
            break;
        case 2048:
            xor_ = 0x86001;
            break;
        default:
            throw InvalidArgumentError("Unknown block size for CMAC: " +
                                       std::to_string(blockSizeLength * 8));
    }
    // Four big-endian bytes; every constant fits in three, so poly[0] is zero and doubleLu reads
    // only poly[1..3]: 0x80043 gives 00 08 00 43.
    return ByteArray{static_cast<std::int8_t>(xor_ >> 24), static_cast<std::int8_t>(xor_ >> 16),
                     static_cast<std::int8_t>(xor_ >> 8), static_cast<std::int8_t>(xor_)};
}

// Shifts the whole block left by one bit and returns the bit shifted out of the top: an 8-byte
// block 80 00 00 00 00 00 00 01 becomes 00 00 00 00 00 00 00 02 with result 1.
int CMac::shiftLeft(const ByteArray& block, ByteArray& output) {
    const std::int8_t* in = block.data();
    std::int8_t* out = output.data();
    std::uint64_t bit = 0;
    std::size_t i = block.size();
    // Eight bytes at a time from the end, as big-endian words; each is read before it is
    // written, so output may be block. The bytes left over lie at the front.
    for (; i >= 8; i -= 8) {
        const std::uint64_t w = Pack::loadBE64(in + i - 8);
        Pack::storeBE64((w << 1) | bit, out + i - 8);
        bit = w >> 63;
    }
    // A 20-byte block has its two words over bytes 4 to 19, then bytes 3 down to 0 here, each
    // taking the carry from the byte after it.
    while (i-- > 0) {
        const unsigned b = u8(in[i]);
        out[i] = static_cast<std::int8_t>((b << 1) | bit);
        bit = (b >> 7) & 1;
    }
    return static_cast<int>(bit);
}

void CMac::doubleLu(const ByteArray& in, ByteArray& ret) const {
    const int carry = shiftLeft(in, ret);
    // The reduction is applied through a mask, without a branch on the secret carry bit.
    const auto mask = static_cast<std::int8_t>(-carry);
    const std::size_t n = ret.size();
    ret[n - 3] ^= static_cast<std::int8_t>(poly[1] & mask);
    ret[n - 2] ^= static_cast<std::int8_t>(poly[2] & mask);
    ret[n - 1] ^= static_cast<std::int8_t>(poly[3] & mask);
}

void CMac::validate(const CipherParametersPtr& params) {
    // Null passes, keeping the engine's key; anything that is not a KeyParameter is refused before
    // the engine is touched.
    if (params && !parametersAs<KeyParameter>(params)) {
        throw InvalidArgumentError("CMac mode only permits key to be set.");
    }
}

void CMac::init(const CipherParametersPtr& params) {
    validate(params);
    cipher->init(true, params);
    // L = E(0) is the chain from the zero IV over one zero block.
    cipher->chainBlocks(ZEROES.data(), 1);
    copyBlockBytes(L.data(), cipher->cbcV.data(), L.size());
    doubleLu(L, Lu);
    doubleLu(Lu, Lu2);
    keyed = true;
    // Puts the chain back to zero, since computing L moved it.
    reset();
}

void CMac::updateZeroBlockFirst() {
    // From the start the chain over a zero block is L. Followed by more input, that block is
    // not the last one and has nothing more to do.
    copyBlockBytes(cipher->cbcV.data(), L.data(), L.size());
    bufOff = 0;
}

void CMac::checkKeyed() const {
    if (!keyed) throw InvalidStateError("CMAC used before init");
}

void CMac::update(std::int8_t in) {
    checkKeyed();
    // A full buffer is chained only when another byte arrives, so the final block is still in buf
    // at doFinal.
    if (bufOff == static_cast<int>(buf.size())) {
        cipher->chainBlocks(buf.data(), 1);
        bufOff = 0;
    }
    buf[static_cast<std::size_t>(bufOff++)] = in;
}

void CMac::update(const ByteArray& in, int inOff, int len) {
    if (len < 0) throw InvalidArgumentError("Can't have a negative input length!");
    checkRange(in, inOff, len);
    checkKeyed();
    const int blockSize = static_cast<int>(buf.size());
    const int gapLen = blockSize - bufOff;
    if (len > gapLen) {
        std::copy_n(in.begin() + inOff, gapLen, buf.begin() + bufOff);
        cipher->chainBlocks(buf.data(), 1);
        bufOff = 0;
        len -= gapLen;
        inOff += gapLen;
        // Whole blocks straight from the input; the last block, full or not, waits in buf.
        const int blocks = (len - 1) / blockSize;
        if (blocks > 0) {
            cipher->chainBlocks(in.data() + inOff, static_cast<std::size_t>(blocks));
            len -= blocks * blockSize;
            inOff += blocks * blockSize;
        }
    }
    std::copy_n(in.begin() + inOff, len, buf.begin() + bufOff);
    bufOff += len;
}

int CMac::doFinal(ByteArray& out, int outOff) {
    checkKeyed();
    if (static_cast<std::int64_t>(outOff) + macSize > static_cast<std::int64_t>(out.size())) {
        throw OutputLengthException("output buffer too short");
    }
    checkRange(out, outOff, macSize);
    const int blockSize = static_cast<int>(buf.size());
    const ByteArray* lu;
    // An empty message has bufOff 0 and is padded to one block 80 00 .. 00, which takes Lu2.
    if (bufOff == blockSize) {
        lu = &Lu;
    } else {
        ISO7816d4Padding().addPadding(buf, bufOff);
        lu = &Lu2;
    }
    std::int8_t* last = buf.data();
    const std::int8_t* k = lu->data();
    for (int i = 0; i < blockSize; ++i)
        last[i] = static_cast<std::int8_t>(last[i] ^ k[i]);
    cipher->chainBlocks(buf.data(), 1);
    // The tag is the first macSize bytes of the last chain value; a 64-bit MAC over a 16-byte
    // block takes 8.
    copyBlockBytes(out.data() + outOff, cipher->cbcV.data(), static_cast<std::size_t>(macSize));
    reset();
    return macSize;
}

void CMac::reset() {
    zeroBlockBytes(buf.data(), buf.size());
    bufOff = 0;
    cipher->reset();
}

}  // namespace encengine
