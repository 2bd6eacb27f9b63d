// The records of steganography/blake2bhash.vec, shared by the suites of the two BLAKE2b
// libraries that expose the whole parameter block.
#pragma once

#include "encengine/foundation/Blake2bParameterBlock.h"
#include "tests/common/TestSupport.h"

namespace encengine::test {

// The block a record describes: digest, key, salt, person, fanout, depth, leaf, nodeoffset,
// nodedepth and inner, each when present.
Blake2bParameterBlock::Ptr blake2bParamOf(const VectorRecord& record);
// The n-byte message of the records: byte i is 7i + 3 (mod 256).
ByteArray blake2bMessage(std::size_t n);

}  // namespace encengine::test
