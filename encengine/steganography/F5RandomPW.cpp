#include "encengine/steganography/F5RandomPW.h"

#include "encengine/steganography/Blake2bHash.h"

namespace encengine {

F5RandomPW::F5RandomPW(const ByteArray& key) : drg(Blake2bHash::Digest::newInstance()), buffer(512) {
    // The key is the only seed: no time, counter or system randomness.
    drg.addSeedMaterial(key);
}

F5RandomPW::~F5RandomPW() { secureWipe(buffer); }

}  // namespace encengine
