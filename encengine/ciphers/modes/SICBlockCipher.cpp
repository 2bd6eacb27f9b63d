/*
 * Implements counter mode on a block cipher. The counter starts at the IV, and each key stream
 * block is the engine's encryption of the counter, which is then incremented as a big-endian
 * integer. byteCount is the shared position inside the current key stream block (counterOut).
 * Every path keeps it in 0 to blockSize-1 and advances the counter each time it reaches blockSize.
 * Whole blocks go to the engine's multi-block kernel when it has one. skip, seekTo and getPosition
 * move through or report the stream in 64-bit byte offsets from the IV.
 */
#include "encengine/ciphers/modes/SICBlockCipher.h"

#include <algorithm>

#include "encengine/ciphers/modes/BlockBytes.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/ParametersWithIV.h"

namespace encengine {

SICBlockCipher::SICBlockCipher(BlockCipherPtr cipher)
    : StreamBlockCipher(std::move(cipher)),
      blockSize(this->cipher->getBlockSize()),
      kernels(dynamic_cast<MultiBlockCipher*>(this->cipher.get())),
      IV(static_cast<std::size_t>(blockSize)),
      counter(static_cast<std::size_t>(blockSize)),
      counterOut(static_cast<std::size_t>(blockSize)) {}

SICBlockCipher::~SICBlockCipher() {
    secureWipe(counterOut);
    secureWipe(counter);
    secureWipe(IV);
}

void SICBlockCipher::init(bool /*forEncryption*/, const CipherParametersPtr& params) {
    const auto* ivParam = parametersAs<ParametersWithIV>(params);
    if (!ivParam) throw InvalidArgumentError("SIC mode requires ParametersWithIV");
    const ByteArray& iv = ivParam->getIV();
    // Only the first blockSize bytes of a longer IV are used.
    if (iv.size() < IV.size()) {
        throw IndexError("IV of " + std::to_string(iv.size()) + " bytes is shorter than the " +
                         std::to_string(blockSize) + "-byte block");
    }
    // Counter mode only ever encrypts counter blocks.
    if (ivParam->getParameters()) cipher->init(true, ivParam->getParameters());
    startAt(iv.data());
}

// The pointer must supply at least blockSize readable bytes.
void SICBlockCipher::startAt(const std::int8_t* iv) {
    copyBlockBytes(IV.data(), iv, IV.size());
    reset();
}

std::string SICBlockCipher::getAlgorithmName() const {
    return cipher->getAlgorithmName() + "/SIC";
}

int SICBlockCipher::processBlock(const ByteArray& in, int inOff, ByteArray& out, int outOff) {
    processBytes(in, inOff, blockSize, out, outOff);
    return blockSize;
}

std::int8_t SICBlockCipher::calculateByte(std::int8_t in) {
    // A new key stream block is made only at a block boundary; later bytes reuse counterOut.
    if (byteCount == 0) cipher->processBlock(counter, 0, counterOut, 0);
    const auto result =
        static_cast<std::int8_t>(in ^ counterOut[static_cast<std::size_t>(byteCount)]);
    if (++byteCount == blockSize) {
        byteCount = 0;
        incrementCounter();
    }
    return result;
}

int SICBlockCipher::processBytes(const ByteArray& in, int inOff, int len, ByteArray& out,
                                 int outOff) {
    checkStreamRanges(in, inOff, len, out, outOff);
    const std::int8_t* src = in.data() + inOff;
    std::int8_t* dst = out.data() + outOff;
    // The whole-block path reads a block before writing it; that equals the byte order unless
    // the output starts inside the input, ahead of it.
    const bool wholeBlocks =
        kernels != nullptr && !(&in == &out && outOff > inOff && outOff < inOff + len);
    int i = 0;
    while (i < len) {
        if (byteCount == 0) {
            // Example with a 16-byte block, byteCount 10 and len 40: 6 bytes finish the current
            // block and advance the counter, the kernel takes the next 32, and the last 2 bytes
            // use a fresh counterOut, leaving byteCount at 2.
            const int blocks = (len - i) / blockSize;
            if (wholeBlocks && blocks > 0) {
                kernels->ctrBlocks(counter.data(), src + i, dst + i,
                                   static_cast<std::size_t>(blocks));
                // byteCount stays 0 here; the counter is handed to the kernel rather than
                // incremented in this loop.
                i += blocks * blockSize;
                continue;
            }
            cipher->processBlock(counter, 0, counterOut, 0);
        }
        const int n = std::min(blockSize - byteCount, len - i);
        const std::int8_t* ks = counterOut.data() + byteCount;
        for (int k = 0; k < n; ++k)
            dst[i + k] = static_cast<std::int8_t>(src[i + k] ^ ks[k]);
        i += n;
        byteCount += n;
        if (byteCount == blockSize) {
            byteCount = 0;
            incrementCounter();
        }
    }
    return len;
}

void SICBlockCipher::reset() {
    copyBlockBytes(counter.data(), IV.data(), IV.size());
    cipher->reset();
    byteCount = 0;
}

void SICBlockCipher::incrementCounter() noexcept {
    for (int i = blockSize - 1; i >= 0; --i) {
        // The increment carries leftward and wraps to all zeros after all-0xFF.
        if (++counter[static_cast<std::size_t>(i)] != 0) break;
    }
}

void SICBlockCipher::incrementCounter(std::uint64_t amount) noexcept {
    unsigned carry = 0;
    // Adds the amount byte by byte from the low end; a carry out of the top byte is dropped.
    for (int i = blockSize - 1; i >= 0 && (amount != 0 || carry != 0); --i) {
        auto& c = counter[static_cast<std::size_t>(i)];
        const unsigned sum =
            static_cast<unsigned>(u8(c)) + static_cast<unsigned>(amount & 0xFF) + carry;
        c = static_cast<std::int8_t>(sum);
        carry = sum >> 8;
        amount >>= 8;
    }
}

bool SICBlockCipher::decrementCounter(std::uint64_t amount) noexcept {
    // An amount wider than the counter always goes below zero.
    if (blockSize < 8 && (amount >> (8 * blockSize)) != 0) return false;
    // The subtraction is done on a copy, so a failed decrement leaves the counter unchanged.
    ByteArray next(counter);
    int borrow = 0;
    for (int i = blockSize - 1; i >= 0 && (amount != 0 || borrow != 0); --i) {
        auto& c = next[static_cast<std::size_t>(i)];
        const int diff = u8(c) - static_cast<int>(amount & 0xFF) - borrow;
        c = static_cast<std::int8_t>(diff);
        borrow = diff < 0 ? 1 : 0;
        amount >>= 8;
    }
    if (borrow != 0 || amount != 0) return false;
    counter.swap(next);
    // After the swap, next holds the old counter value, which is wiped.
    secureWipe(next);
    return true;
}

std::int64_t SICBlockCipher::skip(std::int64_t numberOfBytes) {
    const auto bs = static_cast<std::uint64_t>(blockSize);
    const auto b = static_cast<std::uint64_t>(byteCount);
    if (numberOfBytes >= 0) {
        // At most 2^63 - 1 + bs - 1: no wrap in 64 unsigned bits.
        const std::uint64_t total = static_cast<std::uint64_t>(numberOfBytes) + b;
        // Example with a 16-byte block, byteCount 10 and a skip of 40: total 50 gives k = 3 blocks
        // forward and byteCount 2.
        const std::uint64_t k = total / bs;
        incrementCounter(k);
        byteCount = static_cast<int>(total - k * bs);
    } else {
        // The magnitude in unsigned arithmetic, so that the most negative count has one too.
        const std::uint64_t m = 0 - static_cast<std::uint64_t>(numberOfBytes);
        if (m <= b) {
            byteCount = static_cast<int>(b - m);
        } else {
            // Example with a 16-byte block, byteCount 2 and a skip of -20: rest 18 gives k 1 and r
            // 2, so the counter steps back 2 blocks and byteCount becomes 14.
            const std::uint64_t rest = m - b;
            const std::uint64_t k = rest / bs;
            const std::uint64_t r = rest - k * bs;
            if (!decrementCounter(k + (r > 0 ? 1 : 0))) {
                throw InvalidStateError("attempt to reduce counter past zero.");
            }
            byteCount = r > 0 ? static_cast<int>(bs - r) : 0;
        }
    }
    // counterOut is recomputed for the new counter, because a nonzero byteCount reads the key
    // stream from it.
    cipher->processBlock(counter, 0, counterOut, 0);
    return numberOfBytes;
}

std::int64_t SICBlockCipher::seekTo(std::int64_t position) {
    // Seeking is a skip from the IV. It fails only if the counter value itself would drop below
    // zero, not merely below the IV.
    reset();
    return skip(position);
}

std::int64_t SICBlockCipher::getPosition() const {
    // (counter - IV) over the whole block, then its last eight bytes as a signed 64-bit number.
    std::uint64_t low = 0;
    int borrow = 0;
    for (int i = blockSize - 1, shiftBits = 0; i >= 0; --i, shiftBits += 8) {
        const int diff =
            u8(counter[static_cast<std::size_t>(i)]) - u8(IV[static_cast<std::size_t>(i)]) - borrow;
        borrow = diff < 0 ? 1 : 0;
        if (shiftBits < 64) low |= static_cast<std::uint64_t>(diff & 0xFF) << shiftBits;
    }
    // Example with a 16-byte block: a counter 2 above the IV and byteCount 3 give 2*16+3 = 35. The
    // arithmetic wraps in 64 bits.
    return static_cast<std::int64_t>(low * static_cast<std::uint64_t>(blockSize) +
                                     static_cast<std::uint64_t>(byteCount));
}

}  // namespace encengine
