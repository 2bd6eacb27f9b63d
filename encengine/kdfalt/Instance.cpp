#include "encengine/kdfalt/Instance.h"

#include "encengine/kdfalt/Argon2.h"
#include "encengine/kdfalt/Argon2Exception.h"
#include "encengine/kdfalt/Constants.h"

namespace encengine::argon2 {

Instance::Instance(const Argon2& argon2)
    : version(argon2.getVersion()),
      iterations(argon2.getIterations()),
      lanes(argon2.getLanes()),
      type(argon2.getType()),
      clearOnDestruction(argon2.isClearMemory()) {
    int blocks = argon2.getMemory();
    // Two blocks per segment at least: the first blocks of each lane are given, the rest derived.
    if (blocks < 2 * Constants::ARGON2_SYNC_POINTS * lanes)
        blocks = 2 * Constants::ARGON2_SYNC_POINTS * lanes;
    segmentLength = blocks / (lanes * Constants::ARGON2_SYNC_POINTS);
    laneLength = segmentLength * Constants::ARGON2_SYNC_POINTS;
    initMemory(laneLength * lanes);
}

Instance::~Instance() {
    if (clearOnDestruction) memory.wipe();
}

void Instance::initMemory(int n) {
    // Not zero-filled: every block is written before anything reads it (the first two of each
    // lane by H', the others by G without XOR in the first pass).
    WorkingMemory blocks(static_cast<std::uint64_t>(n < 0 ? 0 : n), sizeof(Block), false);
    if (n > 0 && !blocks) {
        throw Argon2Exception("Argon2 working memory of " + std::to_string(n) +
                              " KiB cannot be allocated");
    }
    if (clearOnDestruction) memory.wipe();
    memory = std::move(blocks);
}

void Instance::clear() noexcept {
    memory.release(true);
}

}  // namespace encengine::argon2
