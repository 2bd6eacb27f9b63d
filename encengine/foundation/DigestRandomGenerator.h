// A deterministic byte generator over any digest: seed material accumulates into a seed, and
// every output block (state) is the digest of a counter, the previous state and the seed. The
// stream is fixed bit for bit by the seed material (the steganography key stream depends on it).
#pragma once

#include <mutex>

#include "encengine/foundation/Digest.h"
#include "encengine/foundation/RandomGenerator.h"

namespace encengine {

class DigestRandomGenerator : public RandomGenerator {
public:
    // Holds the digest, which nothing else may use meanwhile; null is a NullReferenceError.
    explicit DigestRandomGenerator(DigestPtr digest);
    DigestRandomGenerator(const DigestRandomGenerator&) = delete;
    DigestRandomGenerator& operator=(const DigestRandomGenerator&) = delete;
    ~DigestRandomGenerator() override;

    // seed = H(inSeed || seed).
    void addSeedMaterial(const ByteArray& inSeed) override;
    // seed = H(the 8 bytes of rSeed, least significant first || seed).
    void addSeedMaterial(std::int64_t rSeed) override;
    void nextBytes(ByteArray& bytes) override;
    // Writes len bytes from a new state (and further states as needed) at bytes[start..]; what is
    // left of the last state is never used. A range outside the array (or a negative len) raises
    // IndexError before anything changes. len 0 still advances the state.
    void nextBytes(ByteArray& bytes, int start, int len) override;

    static constexpr std::int64_t CYCLE_COUNT = 10;

private:
    void cycleSeed();
    void generateState();
    // Puts the 8 bytes of a counter, least significant first, in the counter slot.
    void storeCounter(std::int64_t value);
    // doFinal into block at offset; a digest whose output length is no longer the one read at
    // construction (its slots would overlap) raises InvalidStateError.
    void finishInto(int offset);

    // Serialises addSeedMaterial and nextBytes; re-entrant, as nextBytes(bytes) locks through
    // the three-argument form.
    std::recursive_mutex lock;
    std::int64_t stateCounter = 1;
    std::int64_t seedCounter = 1;
    DigestPtr digest;
    int size;  // the digest's output length
    // The counter slot (8 bytes), the state and the seed (size bytes each), in that order: the
    // input of every new state is this whole array, hashed in one update, and the digest writes
    // the new state straight into its slot.
    ByteArray block;
    int stateOffset() const noexcept { return 8; }
    int seedOffset() const noexcept { return 8 + size; }
};

}  // namespace encengine
