// The input of HKDF (RFC 5869): the input keying material, an optional salt and the info, or a
// pseudo-random key used as it is (the extract step skipped).
#pragma once

#include <optional>

#include "encengine/foundation/CipherParameters.h"
#include "encengine/foundation/Types.h"

namespace encengine {

class HKDFParameters final : public DerivationParameters {
public:
    // Extract and expand. A null ikm raises InvalidArgumentError; an empty salt counts as none;
    // no info is empty info. Every array is copied.
    HKDFParameters(const std::optional<ByteArray>& ikm, const std::optional<ByteArray>& salt,
                   const std::optional<ByteArray>& info);
    HKDFParameters(const HKDFParameters&) = delete;
    HKDFParameters& operator=(const HKDFParameters&) = delete;
    ~HKDFParameters() override;

    // ikm is the pseudo-random key itself; no salt.
    static std::shared_ptr<HKDFParameters> skipExtractParameters(
        const std::optional<ByteArray>& ikm, const std::optional<ByteArray>& info);
    // Extract with no salt, empty info.
    static std::shared_ptr<HKDFParameters> defaultParameters(const std::optional<ByteArray>& ikm);

    // Fresh copies.
    ByteArray getIKM() const { return ikm; }
    std::optional<ByteArray> getSalt() const { return salt; }
    ByteArray getInfo() const { return info; }
    bool skipExtract() const noexcept { return skipExpand; }

private:
    HKDFParameters(const std::optional<ByteArray>& ikm, bool skipExpand,
                   const std::optional<ByteArray>& salt, const std::optional<ByteArray>& info);

    ByteArray ikm;
    // True when the extract step is skipped (the name keeps the flag's historical spelling).
    bool skipExpand;
    std::optional<ByteArray> salt;
    ByteArray info;
};

}  // namespace encengine
