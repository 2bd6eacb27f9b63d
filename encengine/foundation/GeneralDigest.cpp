/*
 * Keeps the block buffering, the length count and the padding shared by the 32-bit-word digests,
 * while subclasses supply the compression and the initial chaining words. Input goes through the
 * 64-byte buffer, which hands full blocks to processBlocks. doFinal pads, writes H and resets.
 * getEncodedState and the decoding constructor convert the running state to and from the layout
 * described in the header.
 */
#include "encengine/foundation/GeneralDigest.h"

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Pack.h"

namespace encengine {

namespace {

// E.g. 8 chaining words give 52 bytes, and 5 give 40.
int headerLength(int chainWords) {
    return 20 + 4 * chainWords;
}

}  // namespace

GeneralDigest::GeneralDigest(int chainWords) : chainWords(chainWords) {}

GeneralDigest::GeneralDigest(int chainWords, const ByteArray& encodedState)
    : chainWords(chainWords) {
    const int header = headerLength(chainWords);
    // The header is checked before anything is read from it.
    checkRange(encodedState, 0, header);
    const std::uint8_t* s = reinterpret_cast<const std::uint8_t*>(encodedState.data());
    const std::int32_t xBufOff = static_cast<std::int32_t>(Pack::loadBE32(s + 4));
    const std::int32_t xOff = static_cast<std::int32_t>(Pack::loadBE32(s + header - 4));
    if (xBufOff < 0 || xBufOff > 3) {
        throw InvalidArgumentError("encoded state has a partial word of " +
                                   std::to_string(xBufOff) + " bytes");
    }
    if (xOff < 0 || xOff > 15) {
        throw InvalidArgumentError("encoded state has " + std::to_string(xOff) +
                                   " words in its block");
    }
    // The xOff words after the header must also be present.
    checkRange(encodedState, header, 4 * static_cast<std::int64_t>(xOff));
    byteCount = Pack::loadBE64(s + 8);
    for (int i = 0; i < chainWords; ++i)
        H[static_cast<std::size_t>(i)] = Pack::loadBE32(s + 16 + 4 * i);
    const std::size_t words = 4 * static_cast<std::size_t>(xOff);
    // The whole words go first, then all 4 bytes of the partial word; at most 60 + 4 bytes, so
    // this fits the 64-byte block.
    std::memcpy(buffer.block.data(), s + header, words);
    std::memcpy(buffer.block.data() + words, s, 4);
    // E.g. xOff 5 and xBufOff 3 restore pos 23.
    buffer.pos = words + static_cast<std::size_t>(xBufOff);
}

GeneralDigest::~GeneralDigest() {
    secureWipe(H.data(), sizeof H);
    secureWipe(buffer.block.data(), buffer.block.size());
}

// The defaulted assignment copies H, the buffer, byteCount and chainWords.
void GeneralDigest::copyIn(const GeneralDigest& t) {
    *this = t;
}

void GeneralDigest::reset(const Memoable& other) {
    copyIn(sameClass(*this, other));
}

void GeneralDigest::update(std::int8_t in) {
    buffer.absorb(static_cast<std::uint8_t>(in),
                  [this](const std::uint8_t* p, std::size_t n) { processBlocks(p, n); });
    // The array form adds the count that absorb returns instead.
    ++byteCount;
}

void GeneralDigest::update(const ByteArray& in, int inOff, int len) {
    byteCount += buffer.absorb(
        in, inOff, len, [this](const std::uint8_t* p, std::size_t n) { processBlocks(p, n); });
}

void GeneralDigest::finish() {
    std::uint8_t bitLength[8];
    // The padding ends with the message length in bits, e.g. 3 bytes give 24.
    Pack::storeBE64(byteCount << 3, bitLength);
    buffer.finish(bitLength, sizeof bitLength,
                  [this](const std::uint8_t* p, std::size_t n) { processBlocks(p, n); });
}

int GeneralDigest::doFinal(ByteArray& out, int outOff) {
    finish();
    // E.g. SHA-224 has a 28-byte digest, so 7 of its 8 chaining words are written.
    const int words = getDigestSize() / 4;
    for (int i = 0; i < words; ++i) {
        Pack::intToBigEndian(static_cast<std::int32_t>(H[static_cast<std::size_t>(i)]), out,
                             outOff + 4 * i);
    }
    // The reset makes the digest as if new.
    reset();
    return getDigestSize();
}

void GeneralDigest::reset() {
    byteCount = 0;
    buffer.clear();
    resetChain();
}

ByteArray GeneralDigest::getEncodedState() const {
    // E.g. pos 23 splits into 5 whole words and 3 partial bytes.
    const std::size_t xOff = buffer.pos / 4;
    const std::size_t xBufOff = buffer.pos % 4;
    const int header = headerLength(chainWords);
    ByteArray state(static_cast<std::size_t>(header) + 4 * xOff);
    std::uint8_t* s = reinterpret_cast<std::uint8_t*>(state.data());
    // The rest of the first word stays zero, because the new array starts zeroed.
    std::memcpy(s, buffer.block.data() + 4 * xOff, xBufOff);
    Pack::storeBE32(static_cast<std::uint32_t>(xBufOff), s + 4);
    Pack::storeBE64(byteCount, s + 8);
    for (int i = 0; i < chainWords; ++i)
        Pack::storeBE32(H[static_cast<std::size_t>(i)], s + 16 + 4 * i);
    Pack::storeBE32(static_cast<std::uint32_t>(xOff), s + header - 4);
    std::memcpy(s + header, buffer.block.data(), 4 * xOff);
    return state;
}

}  // namespace encengine
