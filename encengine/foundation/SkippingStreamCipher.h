#pragma once

#include "encengine/foundation/SkippingCipher.h"
#include "encengine/foundation/StreamCipher.h"

namespace encengine {

class SkippingStreamCipher : public StreamCipher, public SkippingCipher {};

}  // namespace encengine
