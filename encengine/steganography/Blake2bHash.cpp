/*
 * Completes the BLAKE2b engine's doFinal overloads from its update and finish calls, and lets Mac
 * take a key object.
 */
#include "encengine/steganography/Blake2bHash.h"

#include "encengine/foundation/Exceptions.h"

namespace encengine {

int Blake2bHash::Engine::doFinal(ByteArray& output, int offset) {
    // The block's digest length at this call, e.g. 32 for withDigestLength(32), is both written
    // and returned.
    const int size = getDigestSize();
    doFinal(output, offset, size);
    return size;
}

ByteArray Blake2bHash::Engine::doFinal(const ByteArray& input) {
    update(input);
    return doFinal();
}

std::shared_ptr<Blake2bHash::Mac> Blake2bHash::Mac::newInstance(const KeyParameterPtr& key,
                                                                int digestLength) {
    if (!key) throw NullReferenceError("Blake2bHash key is null");
    return newInstance(key->getKey(), digestLength);
}

}  // namespace encengine
