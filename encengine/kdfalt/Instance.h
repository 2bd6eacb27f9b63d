// The working state of one Argon2 computation: the memory of m' blocks, lane after lane, and
// the cost values it was laid out for.
#pragma once

#include "encengine/kdfalt/Argon2Type.h"
#include "encengine/kdfalt/Block.h"
#include "encengine/kdfalt/WorkingMemory.h"

namespace encengine::argon2 {

class Argon2;

class Instance {
public:
    // Copies version, passes, lanes and type; raises the block count to 8 x lanes when the
    // memory is smaller and rounds it down to a multiple of 4 x lanes. Memory that cannot be
    // had raises Argon2Exception.
    explicit Instance(const Argon2& argon2);
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    // Wipes memory still held when the computation asked for clearing (so also after a failure).
    ~Instance();

    // Room for n blocks, replacing any held before.
    void initMemory(int n);
    // Zero-fills every block, then drops the memory.
    void clear() noexcept;

    Block* getMemory() const noexcept { return memory.as<Block>(); }
    int getVersion() const noexcept { return version; }
    int getIterations() const noexcept { return iterations; }
    int getSegmentLength() const noexcept { return segmentLength; }
    int getLaneLength() const noexcept { return laneLength; }
    int getLanes() const noexcept { return lanes; }
    Argon2Type getType() const noexcept { return type; }
    // m', the number of blocks.
    int getMemoryBlocks() const noexcept { return laneLength * lanes; }

private:
    WorkingMemory memory;
    int version;
    int iterations;
    int segmentLength;
    int laneLength;
    int lanes;
    Argon2Type type;
    bool clearOnDestruction;
};

}  // namespace encengine::argon2
