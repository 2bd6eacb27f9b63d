/*
 * Starts an Argon2 computation. H0 is taken over the parameters and inputs, each number as 4
 * little-endian bytes, and H' then fills the first two blocks of every lane from it. One seed
 * buffer is built per block index, and only its lane bytes change from lane to lane; every
 * intermediate buffer is wiped after use.
 */
#include "encengine/kdfalt/Initialize.h"

#include <algorithm>

#include "encengine/kdfalt/Argon2.h"
#include "encengine/kdfalt/Constants.h"
#include "encengine/kdfalt/Functions.h"
#include "encengine/kdfalt/Util.h"

namespace encengine::argon2 {

void Initialize::initialize(Instance& instance, const Argon2& argon2) {
    const auto le32 = Util::intToLittleEndianBytes;
    // These are null when no secret or additional input is set, and initialHash then absorbs only
    // their lengths.
    const ByteArray* secret = argon2.getSecret().get();
    const ByteArray* additional = argon2.getAdditional().get();
    // The memory as set, not the block count the instance was raised to.
    ByteArray initialHash = Functions::initialHash(
        le32(argon2.getLanes()), le32(argon2.getOutputLength()), le32(argon2.getMemory()),
        le32(argon2.getIterations()), le32(argon2.getVersion()), le32(argon2.getType().ordinal()),
        le32(argon2.getPasswordLength()), *argon2.getPassword(), le32(argon2.getSaltLength()),
        *argon2.getSalt(), le32(argon2.getSecretLength()), secret,
        le32(argon2.getAdditionalLength()), additional);
    fillFirstBlocks(instance, initialHash);
    // H0 is no longer needed once every lane's first two blocks exist.
    secureWipe(initialHash);
}

void Initialize::fillFirstBlocks(Instance& instance, const ByteArray& initialHash) {
    ByteArray zeroHashLong = getInitialHashLong(initialHash, Util::intToLittleEndianBytes(0));
    ByteArray oneHashLong = getInitialHashLong(initialHash, Util::intToLittleEndianBytes(1));
    Block* memory = instance.getMemory();
    for (int lane = 0; lane < instance.getLanes(); ++lane) {
        const ByteArray laneBytes = Util::intToLittleEndianBytes(lane);
        // The lane number overwrites the last four bytes of both seeds, so one buffer per block
        // index serves every lane.
        std::copy(laneBytes.begin(), laneBytes.end(),
                  zeroHashLong.begin() + Constants::ARGON2_PREHASH_DIGEST_LENGTH + 4);
        std::copy(laneBytes.begin(), laneBytes.end(),
                  oneHashLong.begin() + Constants::ARGON2_PREHASH_DIGEST_LENGTH + 4);

        // Lanes lie one after another: with laneLength 8, lane 2 starts at block 16 and fills
        // blocks 16 and 17.
        const std::size_t first =
            static_cast<std::size_t>(lane) * static_cast<std::size_t>(instance.getLaneLength());
        ByteArray blockBytes = Functions::blake2bLong(zeroHashLong, Constants::ARGON2_BLOCK_SIZE);
        memory[first].fromBytes(blockBytes);
        secureWipe(blockBytes);
        blockBytes = Functions::blake2bLong(oneHashLong, Constants::ARGON2_BLOCK_SIZE);
        memory[first + 1].fromBytes(blockBytes);
        secureWipe(blockBytes);
    }
    secureWipe(zeroHashLong);
    secureWipe(oneHashLong);
}

ByteArray Initialize::getInitialHashLong(const ByteArray& initialHash, const ByteArray& appendix) {
    checkRange(initialHash, 0, Constants::ARGON2_PREHASH_DIGEST_LENGTH);
    checkRange(appendix, 0, 4);
    // The four lane bytes after the appendix start as zero, and fillFirstBlocks sets them for each
    // lane.
    ByteArray result(Constants::ARGON2_PREHASH_SEED_LENGTH);
    std::copy_n(initialHash.begin(), Constants::ARGON2_PREHASH_DIGEST_LENGTH, result.begin());
    std::copy_n(appendix.begin(), 4, result.begin() + Constants::ARGON2_PREHASH_DIGEST_LENGTH);
    return result;
}

}  // namespace encengine::argon2
