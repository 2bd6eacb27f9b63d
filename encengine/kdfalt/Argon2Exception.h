// The run-time errors of the Argon2 implementation: Argon2Exception for failures of a
// computation, Argon2InvalidParameterException for settings that validation refuses.
#pragma once

#include "encengine/foundation/Exceptions.h"

namespace encengine::argon2 {

ENCENGINE_DECLARE_EXCEPTION(Argon2Exception, RuntimeError);
ENCENGINE_DECLARE_EXCEPTION(Argon2InvalidParameterException, Argon2Exception);

}  // namespace encengine::argon2
