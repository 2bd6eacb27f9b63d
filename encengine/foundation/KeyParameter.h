#pragma once

#include "encengine/foundation/CipherParameters.h"
#include "encengine/foundation/Types.h"

namespace encengine {

// Key bytes. Holds its own copy, which it wipes when it goes away; getKey returns that copy itself.
class KeyParameter final : public CipherParameters {
public:
    explicit KeyParameter(const ByteArray& key);
    KeyParameter(const ByteArray& key, int keyOff, int keyLen);
    KeyParameter(const KeyParameter&) = delete;
    KeyParameter& operator=(const KeyParameter&) = delete;
    ~KeyParameter() override;

    ByteArray& getKey() noexcept { return key; }
    const ByteArray& getKey() const noexcept { return key; }
    std::string getClassName() const override { return "KeyParameter"; }

private:
    ByteArray key;
};

using KeyParameterPtr = std::shared_ptr<KeyParameter>;

}  // namespace encengine
