/*
 * SHA-512 on LongDigest with its own eight 64-bit initial words; the restoring constructor starts
 * as a fresh digest, then loads the encoded state.
 */
#include "encengine/foundation/SHA512Digest.h"

namespace encengine {

SHA512Digest::SHA512Digest() {
    reset();
}

SHA512Digest::SHA512Digest(const ByteArray& encodedState) : SHA512Digest() {
    restoreState(encodedState);
}

// FIPS 180-4, 5.3.5.
void SHA512Digest::resetChain() {
    H = {0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b, 0xa54ff53a5f1d36f1,
         0x510e527fade682d1, 0x9b05688c2b3e6c1f, 0x1f83d9abfb41bd6b, 0x5be0cd19137e2179};
}

}  // namespace encengine
