// Checks that every block cipher engine runs at the start of init and processBlock.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "encengine/foundation/BlockCipher.h"
#include "encengine/foundation/CipherParameters.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/Types.h"

namespace encengine {

// The KeyParameter inside `params`. A null pointer is a NullReferenceError; any other kind of
// parameter object is an InvalidArgumentError "invalid parameter passed to <engine> init -
// <class>".
const KeyParameter& requireKeyParameter(const CipherParametersPtr& params,
                                        const std::string& engine);

// The same, keeping shared ownership of the parameter object.
KeyParameterPtr requireKeyParameterPtr(const CipherParametersPtr& params,
                                       const std::string& engine);

// The buffer checks of processBlock, after the engine has made sure it is keyed:
// DataLengthException "input buffer too short" when inOff + blockSize exceeds the input,
// OutputLengthException "output buffer too short" when outOff + blockSize exceeds the output (both
// sums in 32-bit arithmetic, as callers' offsets are ints), and IndexError for a negative or
// wrapped offset. Nothing is touched when any of them is raised, so the block can then be processed
// with unchecked loads and stores. Inline: it runs once per block.
inline void checkBlockBuffers(const ByteArray& in, int inOff, const ByteArray& out, int outOff,
                              int blockSize) {
    // inOff + blockSize as a 32-bit int sum: a huge offset wraps to a negative end, which passes
    // the length test and is then refused as an out-of-range index.
    auto wrappedEnd = [blockSize](int off) {
        return static_cast<std::int64_t>(static_cast<std::int32_t>(
            static_cast<std::uint32_t>(off) + static_cast<std::uint32_t>(blockSize)));
    };
    if (wrappedEnd(inOff) > static_cast<std::int64_t>(in.size())) {
        throw DataLengthException("input buffer too short");
    }
    if (wrappedEnd(outOff) > static_cast<std::int64_t>(out.size())) {
        throw OutputLengthException("output buffer too short");
    }
    // Past the two tests only a negative or wrapped offset can still be out of range.
    if (inOff < 0 || outOff < 0 || wrappedEnd(inOff) < inOff || wrappedEnd(outOff) < outOff) {
        checkRange(in, inOff, blockSize);
        checkRange(out, outOff, blockSize);
    }
}

// An output size worked out in 64 bits (a length plus the bytes a mode holds need not fit in an
// int), as the int the size queries answer. A size past the largest int is more than any array
// holds: DataLengthException "output size exceeds the largest array".
inline int outputSizeOf(std::int64_t size) {
    if (size > std::numeric_limits<std::int32_t>::max()) {
        throw DataLengthException("output size exceeds the largest array");
    }
    return static_cast<int>(size);
}

// The engine a mode is built over; a null pointer is a NullReferenceError.
BlockCipherPtr requireCipher(BlockCipherPtr cipher);

}  // namespace encengine
