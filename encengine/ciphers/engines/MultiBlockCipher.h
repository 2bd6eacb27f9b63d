// Whole-block paths that an engine may offer besides BlockCipher, so that the counter mode, CMAC
// and EAX can run many blocks per call instead of one virtual processBlock per block.
//
// Every operation applies F, the engine's processBlock in the direction of its last init, to
// `blocks` whole blocks of getBlockSize() bytes. Pointers are unchecked: the mode has checked its
// ranges once. `in` may equal `out`, and `out` may lie before `in` in the same array; each block is
// read whole before its output is written. An engine that was never initialised raises exactly
// what its processBlock raises, before anything is written. Results are byte for byte those of the
// one-block loops described with each operation.
#pragma once

#include <cstddef>
#include <cstdint>

namespace encengine {

class MultiBlockCipher {
public:
    virtual ~MultiBlockCipher() = default;

    // Counter mode: for each block, out = in XOR F(counter), then counter += 1 as one unsigned
    // big-endian integer of the block's width, wrapping from all 0xFF to all zero.
    virtual void ctrBlocks(std::int8_t* counter, const std::int8_t* in, std::int8_t* out,
                           std::size_t blocks) = 0;

    // CBC-MAC: for each block, chain = F(chain XOR in).
    virtual void cbcMacBlocks(std::int8_t* chain, const std::int8_t* in, std::size_t blocks) = 0;

    // Counter mode beside a CBC-MAC that runs one block behind it, as EAX needs: the MAC always
    // keeps the latest block back in `pending` (CMAC treats the last block of a message apart).
    // For each block: chain = F(chain XOR pending); out = in XOR F(counter); counter += 1;
    // pending = out when macOutput (encryption: the MAC covers the ciphertext), else in.
    virtual void ctrCbcMacBlocks(std::int8_t* counter, std::int8_t* chain, std::int8_t* pending,
                                 const std::int8_t* in, std::int8_t* out, std::size_t blocks,
                                 bool macOutput) = 0;
};

}  // namespace encengine
