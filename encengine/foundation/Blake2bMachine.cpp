/*
 * Drives one BLAKE2b hash over a shared parameter block. Construction and reset copy the chain
 * value from the block and buffer its key block. The update overloads fill the 128-byte buffer and
 * compress a full buffer only once another byte arrives. finish sets the flags, compresses the
 * held final block, writes the digest and resets, and the destructor wipes the core and the
 * buffer.
 */
#include "encengine/foundation/Blake2bMachine.h"

#include <algorithm>
#include <cstring>

#include "encengine/foundation/Exceptions.h"

namespace encengine {

namespace {
using Spec = Blake2bParameterBlock::Spec;
}  // namespace

Blake2bMachine::Blake2bMachine(Blake2bParameterBlock::Ptr p) : param(std::move(p)) {
    if (!param) throw NullReferenceError("BLAKE2b parameter block is null");
    outlen = param->getDigestLength();
    const int depth = param->getDepth();
    // Only tree nodes (depth above 1) can be a last node; for a plain hash the flag stays false.
    if (depth > 1) {
        last_node =
            param->getNodeDepth() == depth - 1 || param->getNodeOffset() == param->getFanout() - 1;
    }
    initialize();
}

Blake2bMachine::~Blake2bMachine() {
    core.wipe();
    secureWipe(buffer.data(), buffer.size());
}

void Blake2bMachine::initialize() {
    core.h = param->initialized_H();
    // A key is the first message block (RFC 7693, 2.5); it stays buffered until more follows.
    if (param->hasKey()) update(param->getKeyBlock(), 0, Spec::block_bytes);
}

// outlen and last_node keep their construction values, while h picks up any setter change made to
// the shared block since then.
void Blake2bMachine::reset() {
    buflen = 0;
    secureWipe(buffer.data(), buffer.size());
    core.t = {0, 0};
    core.f = {0, 0};
    initialize();
}

void Blake2bMachine::update(const ByteArray& input, int offset, int length) {
    if (length <= 0) return;
    checkRange(input, offset, length);
    const auto* in = reinterpret_cast<const std::uint8_t*>(input.data()) + offset;
    while (length > 0) {
        if (buflen == Spec::block_bytes) {
            core.compressBlocks(buffer.data(), 1);
            buflen = 0;
        }
        // With 256 bytes and an empty buffer, blocks is 255 / 128 = 1: 128 bytes are compressed
        // and the last 128 are buffered, left for finish to flag as the final block.
        if (buflen == 0 && length > Spec::block_bytes) {
            // Whole blocks straight from the caller's array, keeping at least one byte back.
            const int blocks = (length - 1) / Spec::block_bytes;
            core.compressBlocks(in, static_cast<std::size_t>(blocks));
            in += blocks * Spec::block_bytes;
            length -= blocks * Spec::block_bytes;
        }
        const int fill = std::min(Spec::block_bytes - buflen, length);
        std::memcpy(buffer.data() + buflen, in, static_cast<std::size_t>(fill));
        buflen += fill;
        in += fill;
        length -= fill;
    }
}

void Blake2bMachine::update(std::int8_t b) {
    if (buflen == Spec::block_bytes) {
        core.compressBlocks(buffer.data(), 1);
        buflen = 0;
    }
    buffer[static_cast<std::size_t>(buflen++)] = static_cast<std::uint8_t>(b);
}

void Blake2bMachine::finish(ByteArray& output, int offset, int length) {
    // The check covers at most 64 bytes; a longer request is rejected by hashout after the 64 are
    // written.
    checkRange(output, offset, std::clamp(length, 0, Spec::max_digest_bytes));
    std::fill(buffer.begin() + buflen, buffer.end(), 0);
    // With an empty buffer (an empty unkeyed message) nothing is added to the counter and an
    // all-zero block is compressed.
    if (buflen > 0) core.addToCounter(static_cast<std::uint64_t>(buflen));
    core.f[flag::last_block] = Blake2bCore::FLAG_SET;
    core.f[flag::last_node] = last_node ? Blake2bCore::FLAG_SET : 0;
    core.compress(buffer.data());
    hashout(output, offset, length);
    reset();
}

ByteArray Blake2bMachine::finish() {
    ByteArray out(static_cast<std::size_t>(outlen));
    finish(out, 0, outlen);
    return out;
}

void Blake2bMachine::hashout(ByteArray& output, int offset, int length) {
    const int written = std::clamp(length, 0, Spec::max_digest_bytes);
    // An empty output may have no storage at all.
    if (written > 0)
        core.writeOutput(reinterpret_cast<std::uint8_t*>(output.data()) + offset, written);
    if (length > Spec::max_digest_bytes) {
        reset();
        throw IndexError("BLAKE2b digest length " + std::to_string(length) + " is above 64");
    }
}

}  // namespace encengine
