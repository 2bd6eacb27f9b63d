/*
 * Wraps one SkeinEngine, initialised unkeyed in the constructor so that update can be called at
 * once; copies and Memoable restores pass the engine state across.
 */
#include "encengine/ciphers/threefish/SkeinDigest.h"

#include "encengine/foundation/Exceptions.h"

namespace encengine {

SkeinDigest::SkeinDigest(int stateSizeBits, int digestSizeBits)
    : engine(stateSizeBits, digestSizeBits) {
    engine.init(nullptr);
}

std::string SkeinDigest::getAlgorithmName() const {
    // E.g. Skein-512-256 for a 64-byte state and a 32-byte output.
    return "Skein-" + std::to_string(engine.getBlockSize() * 8) + "-" +
           std::to_string(engine.getOutputSize() * 8);
}

void SkeinDigest::reset(const Memoable& other) {
    const auto* digest = dynamic_cast<const SkeinDigest*>(&other);
    if (!digest) throw ClassCastError();
    engine.reset(digest->engine);
}

}  // namespace encengine
