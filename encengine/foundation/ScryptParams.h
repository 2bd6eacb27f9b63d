// The scrypt costs N, r and p of each application and format version, for the text engine's
// derivations over libscrypt and for the engine's own scrypt, like Argon2Params.
#pragma once

#include <cstdint>
#include <string>

#include "encengine/foundation/Exceptions.h"

namespace encengine {

class ScryptParams final {
public:
    // -1 in all three: no values.
    ScryptParams() = default;

    std::int32_t getN() const noexcept { return n; }
    std::int32_t getR() const noexcept { return r; }
    std::int32_t getP() const noexcept { return p; }

    static ScryptParams getDefaultParameters() { return ScryptParams(2048, 8, 5); }

    // Exactly these values, unchecked.
    static ScryptParams createCustomParameters(std::int32_t n, std::int32_t r, std::int32_t p) {
        return ScryptParams(n, r, p);
    }

    // Format version 2 of the password vault (1), text encryption (2) and file encryption
    // (3); InvalidArgumentError for anything else.
    static ScryptParams getParameters(std::int32_t appCode, std::int32_t version) {
        const char* name;
        std::int32_t p;
        switch (appCode) {
            case 1:
                name = "PWV", p = 5;
                break;
            case 2:
                name = "TE", p = 5;
                break;
            case 3:
                name = "FE", p = 10;
                break;
            default:
                throw InvalidArgumentError("Incorrect Application Code: " +
                                           std::to_string(appCode));
        }
        if (version != 2) {
            throw InvalidArgumentError(std::string("Incorrect Format Version ") + name + ": " +
                                       std::to_string(version));
        }
        return ScryptParams(2048, 8, p);
    }

private:
    ScryptParams(std::int32_t n, std::int32_t r, std::int32_t p) : n(n), r(r), p(p) {}

    std::int32_t n = -1;
    std::int32_t r = -1;
    std::int32_t p = -1;
};

}  // namespace encengine
