/*
 * Copies the HKDF inputs into a parameter object, with private construction reached through the
 * public constructor and two factory functions. The input keying material is wiped when the object
 * is destroyed.
 */
#include "encengine/foundation/HKDFParameters.h"

#include "encengine/foundation/Exceptions.h"

namespace encengine {

HKDFParameters::HKDFParameters(const std::optional<ByteArray>& ikm, bool skipExpand,
                               const std::optional<ByteArray>& salt,
                               const std::optional<ByteArray>& info)
    : skipExpand(skipExpand) {
    // The check comes before any member is read.
    if (!ikm) throw InvalidArgumentError("IKM (input keying material) should not be null");
    this->ikm = *ikm;
    // An empty salt is stored as none, so the generator uses hashLen zero bytes instead.
    if (salt && !salt->empty()) this->salt = *salt;
    if (info) this->info = *info;
}

HKDFParameters::HKDFParameters(const std::optional<ByteArray>& ikm,
                               const std::optional<ByteArray>& salt,
                               const std::optional<ByteArray>& info)
    : HKDFParameters(ikm, false, salt, info) {}

HKDFParameters::~HKDFParameters() {
    // Only ikm is wiped; salt and info are not.
    secureWipe(ikm);
}

std::shared_ptr<HKDFParameters> HKDFParameters::skipExtractParameters(
    const std::optional<ByteArray>& ikm, const std::optional<ByteArray>& info) {
    // The constructor is private, so the object is made with new rather than make_shared.
    return std::shared_ptr<HKDFParameters>(new HKDFParameters(ikm, true, std::nullopt, info));
}

std::shared_ptr<HKDFParameters> HKDFParameters::defaultParameters(
    const std::optional<ByteArray>& ikm) {
    return std::shared_ptr<HKDFParameters>(
        new HKDFParameters(ikm, false, std::nullopt, std::nullopt));
}

}  // namespace encengine
