// A text that should hold a number does not: a kind of invalid argument.
#pragma once

#include "encengine/foundation/Exceptions.h"

namespace encengine {

class NumberFormatError : public InvalidArgumentError {
public:
    using InvalidArgumentError::InvalidArgumentError;
};

}  // namespace encengine
