// Filling one segment (RFC 9106, 3.4): for each block, the pseudo-random value J, the
// reference block it selects, and the compression of the previous and the reference block.
#pragma once

#include <cstdint>

#include "encengine/kdfalt/Block.h"
#include "encengine/kdfalt/Instance.h"
#include "encengine/kdfalt/Position.h"

namespace encengine::argon2 {

class FillSegment final {
public:
    FillSegment() = delete;

    // Fills the segment at position; position.index runs through it.
    static void fillSegment(const Instance& instance, Position& position);

    // Argon2i always, Argon2id in the first two slices of the first pass, Argon2d never.
    static bool isDataIndependentAddressing(const Instance& instance, const Position& position);
    // The input block (pass, lane, slice, m', passes, type, counter 0); in the first slice of
    // the first pass also the first address block.
    static void initAddressBlocks(const Instance& instance, const Position& position,
                                  const Block& zeroBlock, Block& inputBlock, Block& addressBlock);
    // From the second pass on, except with version 0x10: XOR into the old block.
    static bool isWithXor(const Instance& instance, const Position& position);
    // The block before currentOffset in its lane, cyclically.
    static int getPrevOffset(const Instance& instance, int currentOffset);
    static int rotatePrevOffset(const Instance& instance, int currentOffset, int prevOffset);
    // 2 in the very first segment (blocks 0 and 1 are given), else 0.
    static int getStartingIndex(const Position& position);
    // counter + 1, then address = G(zero, G(zero, input)).
    static void nextAddresses(const Block& zeroBlock, Block& inputBlock, Block& addressBlock);
    static std::uint64_t getPseudoRandom(const Instance& instance, const Position& position,
                                         Block& addressBlock, Block& inputBlock,
                                         const Block& zeroBlock, int prevOffset,
                                         bool dataIndependentAddressing);
    static int getRefLane(const Instance& instance, const Position& position,
                          std::uint64_t pseudoRandom);
    static int getRefIndex(const Instance& instance, const Position& position,
                           std::uint64_t pseudoRandom, bool sameLane);
};

}  // namespace encengine::argon2
