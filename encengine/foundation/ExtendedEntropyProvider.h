// A text of the moment's system state (clocks, thread, free memory, object addresses) and its
// SHA3-256 digest, as one of the inputs of the engine's random bytes.
#pragma once

#include "encengine/foundation/Types.h"

namespace encengine {

class ExtendedEntropyProvider {
public:
    ExtendedEntropyProvider() = delete;

    // Five decimal numbers, each followed by one blank: wall clock (ms), monotonic clock (ns),
    // thread id, free memory (bytes), and the identity hashes of two fresh objects joined by
    // "-". An item whose system call fails is left out; the call itself never fails.
    static std::u16string getSystemStateData();
    // SHA3-256 of the UTF-8 text: 32 bytes.
    static ByteArray getSystemStateDataDigested();
    // SHA3 of the given bit length (224, 256, 384 or 512, else InvalidArgumentError) over data.
    static ByteArray getSHA3Hash(const ByteArray& data, int bitLength);
};

}  // namespace encengine
