// Raised by the codec facades when decoding fails; the failure itself is the cause.
#pragma once

#include "encengine/foundation/Exceptions.h"

namespace encengine {

class DecoderException : public InvalidStateError {
public:
    DecoderException(std::string message, std::exception_ptr cause)
        : InvalidStateError(std::move(message), std::move(cause)) {}
};

}  // namespace encengine
