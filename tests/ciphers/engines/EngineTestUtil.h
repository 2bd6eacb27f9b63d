// Helpers for the block cipher engine suites.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "encengine/foundation/BlockCipher.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/KeyParameter.h"
#include "tests/common/BlockCipherContract.h"
#include "tests/common/Expect.h"

namespace encengine::test {

inline CipherParametersPtr keyParam(const ByteArray& key) {
    return std::make_shared<KeyParameter>(key);
}

// One block through the engine as it stands.
inline ByteArray processOne(BlockCipher& engine, const ByteArray& block) {
    ByteArray out(block.size());
    engine.processBlock(block, 0, out, 0);
    return out;
}

// One block through the engine after init with the given direction and parameters.
inline ByteArray processOne(BlockCipher& engine, bool forEncryption,
                            const CipherParametersPtr& params, const ByteArray& block) {
    engine.init(forEncryption, params);
    return processOne(engine, block);
}

}  // namespace encengine::test
