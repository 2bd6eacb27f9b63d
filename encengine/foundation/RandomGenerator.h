/*
 * An interface for random byte sources that take extra seed material, as bytes or a 64-bit number,
 * and fill byte arrays whole or in part.
 */
#pragma once

#include "encengine/foundation/Types.h"

namespace encengine {

class RandomGenerator {
public:
    virtual ~RandomGenerator() = default;
    virtual void addSeedMaterial(const ByteArray& seed) = 0;
    virtual void addSeedMaterial(std::int64_t seed) = 0;
    // Fills the whole array.
    virtual void nextBytes(ByteArray& bytes) = 0;
    virtual void nextBytes(ByteArray& bytes, int start, int len) = 0;
};

}  // namespace encengine
