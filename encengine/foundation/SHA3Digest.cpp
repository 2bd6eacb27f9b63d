/*
 * SHA-3 as KeccakDigest with the bit lengths limited to four and the two bits 01 added before
 * Keccak's own finishing.
 */
#include "encengine/foundation/SHA3Digest.h"

#include "encengine/foundation/Exceptions.h"

namespace encengine {

SHA3Digest::SHA3Digest() : SHA3Digest(256) {}

SHA3Digest::SHA3Digest(int bitLength) : KeccakDigest(checkBitLength(bitLength)) {}

int SHA3Digest::checkBitLength(int bitLength) {
    switch (bitLength) {
        case 224:
        case 256:
        case 384:
        case 512:
            return bitLength;
        default:
            throw InvalidArgumentError("'bitLength' " + std::to_string(bitLength) +
                                       " not supported for SHA-3");
    }
}

std::string SHA3Digest::getAlgorithmName() const {
    return "SHA3-" + std::to_string(fixedOutputLength);
}

int SHA3Digest::doFinal(ByteArray& out, int outOff) {
    // FIPS 202, 6.1: M || 01; the bits go in least significant first, so the byte is 0x02.
    const std::uint8_t suffix = 0x02;
    // The second argument is a bit count: only the two suffix bits are absorbed.
    absorb(&suffix, 2);
    return KeccakDigest::doFinal(out, outOff);
}

int SHA3Digest::doFinal(ByteArray& out, int outOff, std::int8_t partialByte, int partialBits) {
    if (partialBits < 0 || partialBits > 7) {
        throw InvalidArgumentError("'partialBits' must be in the range [0,7]");
    }
    // The caller's low partialBits bits are followed by the suffix. For partialBits 3 and
    // partialByte 0b101, finalInput is 0x15 with finalBits 5. For partialBits 7 and 0x7F,
    // finalInput is 0x17F and finalBits 9.
    int finalInput = (partialByte & ((1 << partialBits) - 1)) | (0x02 << partialBits);
    int finalBits = partialBits + 2;
    // Nine bits do not fit one partial byte, so the whole low byte is absorbed first. In the 0x17F
    // case that byte is 0x7F, leaving 1 bit of value 1.
    if (finalBits >= 8) {
        const std::uint8_t whole = static_cast<std::uint8_t>(finalInput);
        absorb(&whole, 8);
        finalBits -= 8;
        finalInput >>= 8;
    }
    return KeccakDigest::doFinal(out, outOff, static_cast<std::int8_t>(finalInput), finalBits);
}

}  // namespace encengine
