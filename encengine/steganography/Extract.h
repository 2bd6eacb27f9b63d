// Reads a steganogram back: decodes the JPEG's coefficients, walks them in the key's permuted
// order, unmasks the status word and collects the payload bytes. All working state belongs to
// the call, so extractions may run side by side.
#pragma once

#include <cstdint>
#include <functional>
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
    // run out inside the status word, IOError when the file cannot be read, RuntimeError when
    // memory runs short, and the decoder's errors for a file that is not a baseline JPEG.
    static ByteArray go(const ByteArray& key, const std::string& path);

    // The bytes of the file at `path` (a link is followed). Anything but a regular file (a
    // directory, a named pipe, a device) is refused with IOError before it is opened, so that
    // opening it can neither block nor act on a device.
    static ByteArray readCarrier(const std::string& path);

    // The coefficient flags of a JPEG file's bytes. The frame is refused with RuntimeError
    // before anything is allocated when its arrays (the flags, and the permutation an
    // extraction draws over them) would not fit into the memory available. `progress` as for
    // HuffmanDecode::decode.
    static CoeffWrapper decode(ByteArray jpeg,
                               const std::function<void(std::int64_t)>& progress = {});

    // The walk over coefficients already decoded (scan order, zig-zag within a block).
    static ByteArray fromCoefficients(const ByteArray& key, const CoeffWrapper& coeff);
    // The same on a key stream already running. Its permutation is started here for the
    // coefficient count, unless it has been (its size must then be that count, else
    // InvalidStateError); the walk reads the key stream from KeyedPermutation::nextByte.
    static ByteArray fromCoefficients(KeyedPermutation& keyed, const CoeffWrapper& coeff);

private:
    // Status word and payload from the coefficients and the key's permutation and stream.
    static ByteArray walk(const CoeffWrapper& coeff, KeyedPermutation& keyed);
};

}  // namespace encengine
