/*
 * Forms the Argon2 tag by XORing every lane's last block into lane 0's, hashing its bytes with H'
 * to the output length and storing that as argon2's output.
 */
#include "encengine/kdfalt/Finalize.h"

#include "encengine/kdfalt/Argon2.h"
#include "encengine/kdfalt/Functions.h"

namespace encengine::argon2 {

void Finalize::finalize(Instance& instance, Argon2& argon2) {
    Block* memory = instance.getMemory();
    const auto laneLength = static_cast<std::size_t>(instance.getLaneLength());
    // Changed in place: with laneLength 8 and 2 lanes, block 7 absorbs block 15.
    Block& finalBlock = memory[laneLength - 1];
    for (std::size_t lane = 1; lane < static_cast<std::size_t>(instance.getLanes()); ++lane) {
        finalBlock.xorWith(memory[lane * laneLength + laneLength - 1]);
    }
    ByteArray finalBytes = finalBlock.toBytes();
    argon2.setOutput(
        std::make_shared<ByteArray>(Functions::blake2bLong(finalBytes, argon2.getOutputLength())));
    secureWipe(finalBytes);
    if (argon2.isClearMemory()) {
        instance.clear();
        argon2.clear();
    }
}

}  // namespace encengine::argon2
