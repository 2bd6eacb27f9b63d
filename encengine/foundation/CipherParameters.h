#pragma once

#include <memory>
#include <string>

namespace encengine {

// Marker of every key or parameter object handed to the init of a cipher, mode or MAC.
class CipherParameters {
public:
    virtual ~CipherParameters() = default;
    // The class name that init failures append to their message.
    virtual std::string getClassName() const = 0;
};

using CipherParametersPtr = std::shared_ptr<CipherParameters>;

// Marker of the object handed to a DerivationFunction's init.
class DerivationParameters {
public:
    virtual ~DerivationParameters() = default;
};

using DerivationParametersPtr = std::shared_ptr<DerivationParameters>;

}  // namespace encengine
