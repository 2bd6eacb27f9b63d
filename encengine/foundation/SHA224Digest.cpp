/*
 * SHA-224 on GeneralDigest with eight 32-bit chaining words, which differs from SHA-256 only in
 * the initial words that resetChain sets; each block goes through SHA256Digest::compress.
 */
#include "encengine/foundation/SHA224Digest.h"

#include "encengine/foundation/SHA256Digest.h"

namespace encengine {

SHA224Digest::SHA224Digest() : GeneralDigest(8) {
    reset();
}

SHA224Digest::SHA224Digest(const ByteArray& encodedState) : GeneralDigest(8, encodedState) {}

// FIPS 180-4, 5.3.2.
void SHA224Digest::resetChain() {
    H = {0xc1059ed8, 0x367cd507, 0x3070dd17, 0xf70e5939,
         0xffc00b31, 0x68581511, 0x64f98fa7, 0xbefa4fa4};
}

void SHA224Digest::processBlocks(const std::uint8_t* in, std::size_t blocks) {
    SHA256Digest::compress(H.data(), in, blocks);
}

}  // namespace encengine
