// Raised by the codec facades when encoding fails; the failure itself is the cause.
#pragma once

#include "encengine/foundation/Exceptions.h"

namespace encengine {

class EncoderException : public InvalidStateError {
public:
    EncoderException(std::string message, std::exception_ptr cause)
        : InvalidStateError(std::move(message), std::move(cause)) {}
};

}  // namespace encengine
