// Reads a steganogram back: decodes the JPEG's coefficients, walks them in the key's permuted
// order, unmasks the status word and collects the payload bytes. All working state belongs to
// the call, so extractions may run side by side.
#pragma once

#include <string>

#include "encengine/foundation/Types.h"
#include "encengine/steganography/CoeffWrapper.h"

namespace encengine {

class KeyedPermutation;

class Extract {
public:
    // The payload hidden under `key` in the JPEG file at `path`: exactly the announced number
    // of bytes (none for an empty payload). Raises InvalidStateError "1000::Incomplete file:
    // only N of L bytes extracted" when the coefficients run out first, IndexError when they
    // run out inside the status word, IOError when the file cannot be read, and the decoder's
    // errors for a file that is not a baseline JPEG.
    static ByteArray go(const ByteArray& key, const std::string& path);

    // The same walk over coefficients already decoded (scan order, zig-zag within a block).
    static ByteArray fromCoefficients(const ByteArray& key, const CoeffWrapper& coeff);

private:
    // Status word and payload from the coefficients and the key's permutation and stream.
    static ByteArray walk(const CoeffWrapper& coeff, KeyedPermutation& keyed);
};

}  // namespace encengine
