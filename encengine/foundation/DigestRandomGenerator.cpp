/*
 * Turns seed material into a fixed byte stream by keeping one array of a counter slot, a state and
 * a seed, and letting the digest write each result straight back into its slot. Seeding hashes new
 * material with the current seed into the seed slot, and each output block is a new state hashed
 * from the whole array. After every CYCLE_COUNT states the seed is rehashed with its own counter.
 * The recursive lock serialises seeding and output.
 */
#include "encengine/foundation/DigestRandomGenerator.h"

#include <algorithm>

#include "encengine/foundation/Exceptions.h"

namespace encengine {

// A null digest throws before getDigestSize is read; e.g. a 32-byte digest gives a 72-byte block,
// with the state at 8..39 and the seed at 40..71.
DigestRandomGenerator::DigestRandomGenerator(DigestPtr digest)
    : digest(digest ? std::move(digest) : throw NullReferenceError("digest is null")),
      size(this->digest->getDigestSize()),
      block(8 + 2 * static_cast<std::size_t>(size)) {}

DigestRandomGenerator::~DigestRandomGenerator() {
    secureWipe(block);
}

void DigestRandomGenerator::addSeedMaterial(const ByteArray& inSeed) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    digest->update(inSeed, 0, static_cast<int>(inSeed.size()));
    // The old seed is read in here and the new one written over it only by finishInto, so the
    // update order fixes the stream.
    digest->update(block, seedOffset(), size);
    finishInto(seedOffset());
}

void DigestRandomGenerator::addSeedMaterial(std::int64_t rSeed) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    // The counter slot can be overwritten here because the next generateState or cycleSeed
    // rewrites it before reading.
    storeCounter(rSeed);
    digest->update(block, 0, 8);
    digest->update(block, seedOffset(), size);
    finishInto(seedOffset());
}

void DigestRandomGenerator::nextBytes(ByteArray& bytes) {
    nextBytes(bytes, 0, static_cast<int>(bytes.size()));
}

void DigestRandomGenerator::nextBytes(ByteArray& bytes, int start, int len) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    // The range is checked before generateState, so a bad range leaves the stream unchanged.
    checkRange(bytes, start, len);
    if (len > 0 && size == 0) {
        throw IndexError("a digest of no output bytes generates no bytes");
    }
    generateState();
    const auto state = block.begin() + stateOffset();
    std::size_t pos = static_cast<std::size_t>(start);
    std::size_t left = static_cast<std::size_t>(len);
    // E.g. with size 32 and len 70 this copies 32, 32 and 6 bytes from three states, and the last
    // 26 bytes are dropped.
    for (;;) {
        const std::size_t take = std::min(left, static_cast<std::size_t>(size));
        std::copy_n(state, take, bytes.begin() + static_cast<std::ptrdiff_t>(pos));
        pos += take;
        left -= take;
        if (left == 0) break;
        generateState();
    }
}

void DigestRandomGenerator::cycleSeed() {
    // seed = H(seed || seedCounter); the counter slot is free until the next state.
    storeCounter(seedCounter++);
    digest->update(block, seedOffset(), size);
    digest->update(block, 0, 8);
    finishInto(seedOffset());
}

void DigestRandomGenerator::generateState() {
    // state = H(stateCounter || state || seed)
    storeCounter(stateCounter++);
    digest->update(block, 0, static_cast<int>(block.size()));
    finishInto(stateOffset());
    // The counter was post-incremented, so the seed is cycled after the states that used counters
    // 9, 19, 29 and so on.
    if (stateCounter % CYCLE_COUNT == 0) cycleSeed();
}

void DigestRandomGenerator::finishInto(int offset) {
    if (digest->doFinal(block, offset) != size) {
        throw InvalidStateError("the digest's output length changed from " + std::to_string(size));
    }
}

void DigestRandomGenerator::storeCounter(std::int64_t value) {
    const auto v = static_cast<std::uint64_t>(value);
    // E.g. 1 is stored as 01 00 00 00 00 00 00 00.
    for (std::size_t i = 0; i < 8; ++i)
        block[i] = static_cast<std::int8_t>(v >> (8 * i));
}

}  // namespace encengine
