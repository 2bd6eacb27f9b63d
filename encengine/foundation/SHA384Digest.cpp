/*
 * SHA-384 on LongDigest with its own eight 64-bit initial words; the restoring constructor starts
 * as a fresh digest, then loads the encoded state.
 */
#include "encengine/foundation/SHA384Digest.h"

namespace encengine {

SHA384Digest::SHA384Digest() {
    reset();
}

SHA384Digest::SHA384Digest(const ByteArray& encodedState) : SHA384Digest() {
    restoreState(encodedState);
}

// FIPS 180-4, 5.3.4.
void SHA384Digest::resetChain() {
    H = {0xcbbb9d5dc1059ed8, 0x629a292a367cd507, 0x9159015a3070dd17, 0x152fecd8f70e5939,
         0x67332667ffc00b31, 0x8eb44a8768581511, 0xdb0c2e0d64f98fa7, 0x47b5481dbefa4fa4};
}

}  // namespace encengine
