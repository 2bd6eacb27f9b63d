/*
 * Carries a random source alongside wrapped cipher parameters. The one-argument constructor
 * supplies a fresh platform SecureRandom, so callers need not create one.
 */
#pragma once

#include "encengine/foundation/CipherParameters.h"
#include "encengine/foundation/Platform.h"

namespace encengine {

using SecureRandomPtr = std::shared_ptr<platform::SecureRandom>;

// Inner parameters plus the secure random source a padding or key generator draws from.
class ParametersWithRandom final : public CipherParameters {
public:
    // The random pointer is kept as given and may be shared with the caller; neither argument is
    // checked for null.
    ParametersWithRandom(CipherParametersPtr parameters, SecureRandomPtr random)
        : random(std::move(random)), parameters(std::move(parameters)) {}
    explicit ParametersWithRandom(CipherParametersPtr parameters)
        : ParametersWithRandom(std::move(parameters), std::make_shared<platform::SecureRandom>()) {}

    const SecureRandomPtr& getRandom() const noexcept { return random; }
    const CipherParametersPtr& getParameters() const noexcept { return parameters; }
    std::string getClassName() const override { return "ParametersWithRandom"; }

private:
    SecureRandomPtr random;
    CipherParametersPtr parameters;
};

}  // namespace encengine
