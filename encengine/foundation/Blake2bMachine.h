// The BLAKE2b state machine behind the engine's BLAKE2b libraries that expose the whole
// parameter block (Blake2bHash, Blake2b): the chain value, counter and flags of Blake2bCore,
// the 128-byte block buffer and the parameter block it was made for. Each library wraps one
// machine under its own names.
//
// A block is compressed only once at least one more byte follows it, so the last block of the
// message (full or partial) is always in the buffer when the digest is finished.
#pragma once

#include <array>

#include "encengine/foundation/Blake2bCore.h"
#include "encengine/foundation/Blake2bParameterBlock.h"
#include "encengine/foundation/Types.h"

namespace encengine {

class Blake2bMachine {
public:
    // Indices of the two finalisation flag words.
    struct flag {
        static constexpr int last_block = 0;
        static constexpr int last_node = 1;
    };

    // Reads the digest length and, for tree nodes, whether this is the last node of its level
    // (the root, or the node at offset fanout - 1) once; a null block raises NullReferenceError.
    explicit Blake2bMachine(Blake2bParameterBlock::Ptr param);
    Blake2bMachine(const Blake2bMachine&) = default;
    Blake2bMachine& operator=(const Blake2bMachine&) = default;
    ~Blake2bMachine();

    // Back to the state after construction: the chain value is read again from the block, and
    // a key block is buffered again.
    void reset();
    // A zero or negative length does nothing; otherwise the range must lie inside input.
    void update(const ByteArray& input, int offset, int length);
    void update(std::int8_t b);
    // Finishes, writes the first `length` bytes of the digest at output[offset...] and resets.
    // More than 64 bytes raise IndexError after the 64 are written (and the reset is done).
    void finish(ByteArray& output, int offset, int length);
    // A new array of the digest length read at construction.
    ByteArray finish();

    int getOutputLength() const noexcept { return outlen; }
    const Blake2bParameterBlock& getParam() const noexcept { return *param; }
    // For the libraries' state dumps.
    const Blake2bCore& getCore() const noexcept { return core; }
    int getBufferLength() const noexcept { return buflen; }

private:
    void initialize();
    void hashout(ByteArray& output, int offset, int length);

    Blake2bCore core;  // h, t and f
    bool last_node = false;
    std::array<std::uint8_t, Blake2bParameterBlock::Spec::block_bytes> buffer{};
    int buflen = 0;
    Blake2bParameterBlock::Ptr param;
    int outlen;
};

}  // namespace encengine
