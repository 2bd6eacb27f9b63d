// Helpers for the block cipher engine suites.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "encengine/foundation/BlockCipher.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/KeyParameter.h"

namespace encengine::test {

inline CipherParametersPtr keyParam(const ByteArray& key) { return std::make_shared<KeyParameter>(key); }

// A deterministic byte pattern of the given length, different for each seed.
inline ByteArray pattern(std::size_t length, int seed) {
    ByteArray bytes(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::int8_t>(seed * 31 + i * 7 + (i >> 3));
    return bytes;
}

// One block through the engine as it stands.
inline ByteArray processOne(BlockCipher& engine, const ByteArray& block) {
    ByteArray out(block.size());
    engine.processBlock(block, 0, out, 0);
    return out;
}

// One block through the engine after init with the given direction and parameters.
inline ByteArray processOne(BlockCipher& engine, bool forEncryption, const CipherParametersPtr& params,
                            const ByteArray& block) {
    engine.init(forEncryption, params);
    return processOne(engine, block);
}

// Runs `action` and checks that it raises exactly the exception class `type` with `message`
// (an empty expected message skips the message check).
inline void expectFailure(const std::function<void()>& action, const std::type_info& type,
                          const std::string& message) {
    try {
        action();
        ADD_FAILURE() << "no exception, expected " << type.name();
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(typeid(e).name()), std::string(type.name()));
        if (!message.empty()) {
            EXPECT_EQ(e.getMessage(), message);
        }
    }
}

}  // namespace encengine::test
