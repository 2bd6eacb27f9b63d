// The codec facades' failure rule: whatever the codec raises reaches the caller as one
// exception of the facade's own class, the prefix plus the failure's message, the failure as
// its cause.
#pragma once

#include <exception>
#include <string>

#include "encengine/foundation/Exceptions.h"

namespace encengine {

template <typename Wrapper, typename Body>
auto wrapCodecFailure(const std::string& prefix, Body body) {
    try {
        return body();
    } catch (const Exception& e) {
        throw Wrapper(prefix + e.getMessage(), std::current_exception());
    }
}

}  // namespace encengine
