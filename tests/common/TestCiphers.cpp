/*
 * Implements XorBlockCipher. init expands the key to exactly one block by repeating it, and
 * processBlock XORs each block with that expanded key. An empty key means the cipher is not keyed,
 * and because XOR is its own inverse, both directions give the same output.
 */
#include "tests/common/TestCiphers.h"

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/KeyParameter.h"

namespace encengine::test {

void XorBlockCipher::init(bool /*forEncryption*/, const CipherParametersPtr& params) {
    const auto k = std::dynamic_pointer_cast<KeyParameter>(params);
    if (!k || k->getKey().empty()) throw InvalidArgumentError("XorBlockCipher needs a key");
    // With a block size of 4, the key {1,2,3} becomes {1,2,3,1}. A key longer than a block keeps
    // only its first blockSize bytes.
    key.assign(static_cast<std::size_t>(blockSize), 0);
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = k->getKey()[i % k->getKey().size()];
}

int XorBlockCipher::processBlock(const ByteArray& in, int inOff, ByteArray& out, int outOff) {
    if (key.empty()) throw InvalidStateError("XorBlockCipher not initialised");
    // The sums are taken in 64 bits so that a large offset cannot overflow int before the
    // comparison.
    if (static_cast<std::int64_t>(inOff) + blockSize > static_cast<std::int64_t>(in.size())) {
        throw DataLengthException("input buffer too short");
    }
    if (static_cast<std::int64_t>(outOff) + blockSize > static_cast<std::int64_t>(out.size())) {
        throw OutputLengthException("output buffer too short");
    }
    // Copying the input first keeps overlapping input and output ranges of one array from reading
    // bytes that have already been written.
    ByteArray block(in.begin() + inOff, in.begin() + inOff + blockSize);
    for (int i = 0; i < blockSize; ++i) {
        out[static_cast<std::size_t>(outOff + i)] = static_cast<std::int8_t>(
            block[static_cast<std::size_t>(i)] ^ key[static_cast<std::size_t>(i)]);
    }
    return blockSize;
}

}  // namespace encengine::test
