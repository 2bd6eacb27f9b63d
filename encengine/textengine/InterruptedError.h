// A long operation stopped because its thread was asked to stop.
#pragma once

#include "encengine/foundation/Exceptions.h"

namespace encengine {

class InterruptedError : public Exception {
public:
    using Exception::Exception;
};

}  // namespace encengine
