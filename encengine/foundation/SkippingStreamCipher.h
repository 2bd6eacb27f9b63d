#pragma once

#include "encengine/foundation/SkippingCipher.h"
#include "encengine/foundation/StreamCipher.h"

namespace encengine {

// StreamCipher is a virtual base so that a mode built on a stream base class (the counter mode)
// can also be a SkippingStreamCipher and still be one StreamCipher, as a cross-cast needs.
class SkippingStreamCipher : public virtual StreamCipher, public SkippingCipher {};

}  // namespace encengine
