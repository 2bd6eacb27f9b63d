/*
 * Fills one segment of one lane. For each block index it derives a 64-bit pseudo-random value,
 * either from address blocks made by G over a counter-bearing input block or from the first word
 * of the previous block. The high half of that value picks the reference lane and the low half
 * picks the reference column. It then writes G(previous, reference) into the current block, XORing
 * into the old contents on later passes unless the version is 0x10. The helpers are static and
 * share state only through the Position, whose index fillSegment advances, and through the three
 * stack blocks it passes along.
 */
#include "encengine/kdfalt/FillSegment.h"

#include "encengine/kdfalt/Constants.h"
#include "encengine/kdfalt/FillBlock.h"
#include "encengine/kdfalt/Util.h"

namespace encengine::argon2 {

void FillSegment::fillSegment(const Instance& instance, Position& position) {
    Block* memory = instance.getMemory();
    const bool dataIndependentAddressing = isDataIndependentAddressing(instance, position);
    const int startingIndex = getStartingIndex(position);
    // With a lane length of 16 and segments of 4, slice 2 of lane 1 starts at 16 + 8 + 0 = 24.
    int currentOffset = position.lane * instance.getLaneLength() +
                        position.slice * instance.getSegmentLength() + startingIndex;
    int prevOffset = getPrevOffset(instance, currentOffset);

    // Only data-independent addressing uses these; they stay on the stack.
    Block zeroBlock;
    Block inputBlock;
    Block addressBlock;
    if (dataIndependentAddressing)
        initAddressBlocks(instance, position, zeroBlock, inputBlock, addressBlock);

    const bool withXor = isWithXor(instance, position);
    for (position.index = startingIndex; position.index < instance.getSegmentLength();
         ++position.index, ++currentOffset, ++prevOffset) {
        // At block 0 of a lane, the previous block wraps to the lane's last block, and one step
        // later the incremented offset would point into the next lane, so block 1 resets it to
        // block 0.
        prevOffset = rotatePrevOffset(instance, currentOffset, prevOffset);
        const std::uint64_t pseudoRandom =
            getPseudoRandom(instance, position, addressBlock, inputBlock, zeroBlock, prevOffset,
                            dataIndependentAddressing);
        const int refLane = getRefLane(instance, position, pseudoRandom);
        const int refColumn =
            getRefIndex(instance, position, pseudoRandom, refLane == position.lane);
        const Block& prevBlock = memory[prevOffset];
        // Computed in size_t so that lane times lane length cannot overflow int.
        const Block& refBlock = memory[static_cast<std::size_t>(instance.getLaneLength()) *
                                           static_cast<std::size_t>(refLane) +
                                       static_cast<std::size_t>(refColumn)];
        FillBlock::fillBlock(prevBlock, refBlock, memory[currentOffset], withXor);
    }
}

bool FillSegment::isDataIndependentAddressing(const Instance& instance, const Position& position) {
    return instance.getType() == Argon2Type::Argon2i ||
           (instance.getType() == Argon2Type::Argon2id && position.pass == 0 &&
            position.slice < Constants::ARGON2_SYNC_POINTS / 2);
}

void FillSegment::initAddressBlocks(const Instance& instance, const Position& position,
                                    const Block& zeroBlock, Block& inputBlock,
                                    Block& addressBlock) {
    // Words 0 to 5 hold the input's fields, and word 6 is the counter that nextAddresses bumps;
    // the rest stay zero because the block was value-initialized.
    inputBlock.v[0] = static_cast<std::uint64_t>(Util::intToLong(position.pass));
    inputBlock.v[1] = static_cast<std::uint64_t>(Util::intToLong(position.lane));
    inputBlock.v[2] = static_cast<std::uint64_t>(Util::intToLong(position.slice));
    inputBlock.v[3] = static_cast<std::uint64_t>(Util::intToLong(instance.getMemoryBlocks()));
    inputBlock.v[4] = static_cast<std::uint64_t>(Util::intToLong(instance.getIterations()));
    inputBlock.v[5] = static_cast<std::uint64_t>(Util::intToLong(instance.getType().ordinal()));
    // Here the index starts at 2, where getPseudoRandom's index % 128 test cannot fire, so the
    // first address block is made now; other segments start at 0 and make it there.
    if (position.pass == 0 && position.slice == 0)
        nextAddresses(zeroBlock, inputBlock, addressBlock);
}

bool FillSegment::isWithXor(const Instance& instance, const Position& position) {
    return position.pass != 0 && instance.getVersion() != Constants::ARGON2_VERSION_10;
}

int FillSegment::getPrevOffset(const Instance& instance, int currentOffset) {
    // With a lane length of 16, offset 16 gives 31 and offset 20 gives 19.
    return currentOffset % instance.getLaneLength() == 0
               ? currentOffset + instance.getLaneLength() - 1
               : currentOffset - 1;
}

int FillSegment::rotatePrevOffset(const Instance& instance, int currentOffset, int prevOffset) {
    return currentOffset % instance.getLaneLength() == 1 ? currentOffset - 1 : prevOffset;
}

int FillSegment::getStartingIndex(const Position& position) {
    return position.pass == 0 && position.slice == 0 ? 2 : 0;
}

void FillSegment::nextAddresses(const Block& zeroBlock, Block& inputBlock, Block& addressBlock) {
    // The counter starts at 0, so the first address block of a segment uses 1.
    ++inputBlock.v[6];
    FillBlock::fillBlock(zeroBlock, inputBlock, addressBlock, false);
    // addressBlock is both input and output; FillBlock reads its inputs before it writes.
    FillBlock::fillBlock(zeroBlock, addressBlock, addressBlock, false);
}

std::uint64_t FillSegment::getPseudoRandom(const Instance& instance, const Position& position,
                                           Block& addressBlock, Block& inputBlock,
                                           const Block& zeroBlock, int prevOffset,
                                           bool dataIndependentAddressing) {
    if (dataIndependentAddressing) {
        if (position.index % Constants::ARGON2_ADDRESSES_IN_BLOCK == 0) {
            nextAddresses(zeroBlock, inputBlock, addressBlock);
        }
        return addressBlock
            .v[static_cast<std::size_t>(position.index % Constants::ARGON2_ADDRESSES_IN_BLOCK)];
    }
    // For Argon2d, and for Argon2id after its first two slices, the value is the first word of the
    // previous block, which is already filled.
    return instance.getMemory()[prevOffset].v[0];
}

int FillSegment::getRefLane(const Instance& instance, const Position& position,
                            std::uint64_t pseudoRandom) {
    // The first slice of the first pass has only its own lane to refer to.
    if (position.pass == 0 && position.slice == 0) return position.lane;
    // The high 32 bits modulo the lane count: with 4 lanes, a high half of 7 picks lane 3.
    return static_cast<int>((pseudoRandom >> 32) % static_cast<std::uint64_t>(instance.getLanes()));
}

int FillSegment::getRefIndex(const Instance& instance, const Position& position,
                             std::uint64_t pseudoRandom, bool sameLane) {
    const int segmentLength = instance.getSegmentLength();
    const int laneLength = instance.getLaneLength();
    std::int64_t startPosition;
    std::int64_t referenceAreaSize;
    if (position.pass == 0) {
        startPosition = 0;
        // Pass 0 sees only finished blocks. In slice 1 at index 2 with segments of 4, the own lane
        // offers blocks 0 to 4 (size 5, previous block left out), while another lane offers the 4
        // blocks of slice 0, or 3 at index 0.
        referenceAreaSize =
            sameLane
                ? std::int64_t{position.slice} * segmentLength + position.index - 1
                : std::int64_t{position.slice} * segmentLength + (position.index == 0 ? -1 : 0);
    } else {
        // Later passes start just after the current segment and wrap: slice 3 of a 16-block lane
        // starts at 16 % 16 = 0.
        startPosition = (std::int64_t{position.slice + 1} * segmentLength) % laneLength;
        referenceAreaSize =
            sameLane ? std::int64_t{laneLength} - segmentLength + position.index - 1
                     : std::int64_t{laneLength} - segmentLength + (position.index == 0 ? -1 : 0);
    }
    // RFC 9106, 3.4.2: x = J1^2 / 2^32, y = |W| * x / 2^32, zz = |W| - 1 - y.
    std::uint64_t relativePosition = pseudoRandom & 0xFFFFFFFFU;
    relativePosition = (relativePosition * relativePosition) >> 32;
    // A low half of 2^31 gives x = 2^30; with a size of 5, y = 5 * 2^30 >> 32 = 1, and the offset
    // is 5 - 1 - 1 = 3, so a small J1 lands near the end of the area.
    relativePosition = static_cast<std::uint64_t>(referenceAreaSize) - 1 -
                       ((static_cast<std::uint64_t>(referenceAreaSize) * relativePosition) >> 32);
    // The modulo wraps an offset counted from startPosition back into the lane.
    return static_cast<int>((static_cast<std::uint64_t>(startPosition) + relativePosition) %
                            static_cast<std::uint64_t>(laneLength));
}

}  // namespace encengine::argon2
