#include "encengine/kdfalt/Validation.h"

#include "encengine/kdfalt/Argon2.h"
#include "encengine/kdfalt/Argon2Exception.h"
#include "encengine/kdfalt/Constants.h"

namespace encengine::argon2 {

void Validation::validateInput(const Argon2& argon2) {
    using Limits = Constants::Constraints;
    using Text = Constants::Messages;
    if (argon2.getLanes() < Limits::MIN_PARALLELISM)
        throw Argon2InvalidParameterException(Text::P_MIN_MSG);
    if (argon2.getLanes() > Limits::MAX_PARALLELISM)
        throw Argon2InvalidParameterException(Text::P_MAX_MSG);
    // Two blocks per lane are accepted here; the instance raises the count to eight per lane.
    if (static_cast<std::int64_t>(argon2.getMemory()) <
        2 * static_cast<std::int64_t>(argon2.getLanes())) {
        throw Argon2InvalidParameterException(Text::M_MIN_MSG);
    }
    if (argon2.getIterations() < Limits::MIN_ITERATIONS)
        throw Argon2InvalidParameterException(Text::T_MIN_MSG);
    // Only presence counts: every length from 0 up passes, as do secret and associated data.
    argon2.getPasswordLength();
    argon2.getSaltLength();
    if (argon2.getOutputLength() < 1) throw Argon2InvalidParameterException(Text::OUTLEN_MIN_MSG);
}

}  // namespace encengine::argon2
