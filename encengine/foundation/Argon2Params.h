// The Argon2id costs of each application and format version: passes t, memory m in KiB and
// lanes h. One table for the text engine's derivations over libargon2 and for the engine's own
// Argon2, which sit side by side on the foundation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "encengine/foundation/Exceptions.h"

namespace encengine {

class Argon2Params final {
public:
    // Application codes: 1 password vault, 2 text encryption, 3 file encryption.
    static constexpr std::int32_t APP_CODE_TE = 2;
    static constexpr std::int32_t APP_CODE_FE = 3;

    // -1 in all three: no values.
    Argon2Params() = default;

    std::int32_t getT() const noexcept { return t; }
    std::int32_t getM() const noexcept { return m; }
    std::int32_t getH() const noexcept { return h; }

    // Exactly these values, unchecked.
    static Argon2Params createCustomParameters(std::int32_t t, std::int32_t m, std::int32_t h) {
        return Argon2Params(t, m, h);
    }

    // By application code: text encryption by its version, file encryption by its version and
    // parameter byte (NullReferenceError when that is absent); InvalidArgumentError for any
    // other code.
    static Argon2Params getParameters(std::int32_t appCode, std::int32_t version,
                                      std::optional<std::int8_t> paramsByte) {
        if (appCode == APP_CODE_TE) return getParametersForTE(version);
        if (appCode == APP_CODE_FE) {
            if (!paramsByte)
                throw NullReferenceError("the parameter byte of file encryption is absent");
            return getParametersForFE(version, *paramsByte);
        }
        throw InvalidArgumentError("Incorrect Application Code: " + std::to_string(appCode));
    }

    static Argon2Params getParametersForTE(std::int32_t version) {
        if (version != 3)
            throw InvalidArgumentError("Incorrect Format Version TE: " + std::to_string(version));
        return Argon2Params(3, 30720, 4);
    }

    // t = 10 * 2^(low 4 bits), m = 10240 * 2^(high 4 bits) KiB, 4 lanes.
    static Argon2Params getParametersForFE(std::int32_t version, std::int8_t paramsByte) {
        if (version != 3)
            throw InvalidArgumentError("Incorrect Format Version FE: " + std::to_string(version));
        const std::vector<std::int32_t> k = getMultipliersFromParamsByte(paramsByte);
        // Each exponent lies in 0..15, so the powers of two are exact: t up to 327680, m up to
        // 335544320 KiB, both within 32 bits.
        return Argon2Params(10 * (std::int32_t{1} << k[0]), 10240 * (std::int32_t{1} << k[1]), 4);
    }

    // The parameter byte of a file-encryption revision: 0b00010001 (t 20, m 20480 KiB) for
    // version 3, revision 0.
    static std::int8_t getCustomParamsByteFE(std::int32_t version, std::int32_t revision) {
        if (version != 3) {
            throw InvalidArgumentError("Incorrect Format Version Param FE: " +
                                       std::to_string(version));
        }
        if (revision != 0) {
            throw InvalidArgumentError("Incorrect Revision Version Param FE: " +
                                       std::to_string(revision));
        }
        return 0b00010001;
    }

    // The low 4 bits, then the high 4 bits of the sign-extended byte.
    static std::vector<std::int32_t> getMultipliersFromParamsByte(std::int8_t paramsByte) {
        const std::int32_t widened = paramsByte;
        return {widened & 0x0F, (widened >> 4) & 0x0F};
    }

private:
    Argon2Params(std::int32_t t, std::int32_t m, std::int32_t h) : t(t), m(m), h(h) {}

    std::int32_t t = -1;
    std::int32_t m = -1;
    std::int32_t h = -1;
};

}  // namespace encengine
