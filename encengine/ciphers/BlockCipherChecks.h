// Checks that every block cipher engine runs at the start of init and processBlock.
#pragma once

#include <string>

#include "encengine/foundation/CipherParameters.h"
#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/Types.h"

namespace encengine {

// The KeyParameter inside `params`. A null pointer is a NullReferenceError; any other kind of
// parameter object is an InvalidArgumentError "invalid parameter passed to <engine> init - <class>".
const KeyParameter& requireKeyParameter(const CipherParametersPtr& params, const std::string& engine);

// The same, keeping shared ownership of the parameter object.
KeyParameterPtr requireKeyParameterPtr(const CipherParametersPtr& params, const std::string& engine);

// The buffer checks of processBlock, after the engine has made sure it is keyed: DataLengthException
// "input buffer too short" when inOff + blockSize exceeds the input, OutputLengthException "output
// buffer too short" when outOff + blockSize exceeds the output (both sums in 32-bit arithmetic, as
// callers' offsets are ints), and IndexError for a negative or wrapped offset. Nothing is touched
// when any of them is raised, so the block can then be processed with unchecked loads and stores.
void checkBlockBuffers(const ByteArray& in, int inOff, const ByteArray& out, int outOff, int blockSize);

}  // namespace encengine
