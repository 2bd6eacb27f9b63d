// Fixed secrets shared by the fuzz targets and the program that makes their seeds, so that the
// seeds' steganograms and envelopes open under the targets' keys and the fuzzer starts from
// inputs that reach the payload.
#pragma once

#include <string>

#include "encengine/foundation/Types.h"

namespace fuzz {

// The F5 key of the steganogram seeds (the engine derives 64 bytes; any length works).
inline encengine::ByteArray stegoKey() {
    encengine::ByteArray key(64);
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<std::int8_t>(0xA5 ^ (i * 37));
    return key;
}

// The password of the session whose envelopes seed the decryption target (with characters
// outside ASCII, so the code-point conversion takes part).
inline std::u16string sessionPassword() {
    return u"fuzz p\u00e4ssword \u20ac";
}

}  // namespace fuzz
