// The MultiBlockCipher operations for an engine that can encrypt one block, two independent
// blocks, and `Wide` independent blocks at a time.
//
// The counter mode runs Wide counters per call; the CBC-MAC is a chain, one block per call; the
// counter mode beside the CBC-MAC runs the MAC block and the counter block of each step together
// (they do not depend on each other), so an engine whose rounds leave the processor idle between
// dependent steps gets the second block almost for free.
//
// The engine `E` derives from BlockKernels<E, blockSize, Wide>, makes it a friend and provides
//   void requireKeyed() const;   raises what processBlock raises on an unkeyed engine
//   template <int N> void processLanes(const std::int8_t* const* in, std::int8_t* const* out)
//   const;
// where processLanes applies F, the block function of the engine's current direction, to the N
// independent blocks in[0..N-1] (N is 1, 2 or Wide), with unchecked pointers, reading every input
// block whole before writing any output. Its processBlock is processChecked.
#pragma once

#include <cstring>

#include "encengine/ciphers/engines/BlockCipherChecks.h"
#include "encengine/ciphers/engines/MultiBlockCipher.h"
#include "encengine/foundation/Types.h"

namespace encengine {

template <class E, int B, int Wide>
class BlockKernels : public MultiBlockCipher {
public:
    void ctrBlocks(std::int8_t* counter, const std::int8_t* in, std::int8_t* out,
                   std::size_t blocks) override {
        const E& engine = self();
        engine.requireKeyed();
        std::int8_t counters[Wide * B];
        std::int8_t stream[Wide * B];
        for (; blocks >= Wide; blocks -= Wide, in += Wide * B, out += Wide * B) {
            for (int w = 0; w < Wide; ++w) {
                std::memcpy(counters + w * B, counter, B);
                increment(counter);
            }
            const std::int8_t* ins[Wide];
            std::int8_t* outs[Wide];
            for (int w = 0; w < Wide; ++w) {
                ins[w] = counters + w * B;
                outs[w] = stream + w * B;
            }
            engine.template processLanes<Wide>(ins, outs);
            for (int w = 0; w < Wide; ++w)
                xorOut(in + w * B, stream + w * B, out + w * B);
        }
        for (; blocks > 0; --blocks, in += B, out += B) {
            applyOne(engine, counter, stream);
            increment(counter);
            xorOut(in, stream, out);
        }
        secureWipe(stream, sizeof stream);
    }

    void cbcMacBlocks(std::int8_t* chain, const std::int8_t* in, std::size_t blocks) override {
        const E& engine = self();
        engine.requireKeyed();
        for (; blocks > 0; --blocks, in += B) {
            for (int i = 0; i < B; ++i)
                chain[i] ^= in[i];
            applyOne(engine, chain, chain);
        }
    }

    void ctrCbcMacBlocks(std::int8_t* counter, std::int8_t* chain, std::int8_t* pending,
                         const std::int8_t* in, std::int8_t* out, std::size_t blocks,
                         bool macOutput) override {
        const E& engine = self();
        engine.requireKeyed();
        std::int8_t stream[B];
        std::int8_t data[B];
        for (; blocks > 0; --blocks, in += B, out += B) {
            for (int i = 0; i < B; ++i)
                chain[i] ^= pending[i];
            const std::int8_t* ins[2] = {chain, counter};
            std::int8_t* outs[2] = {chain, stream};
            engine.template processLanes<2>(ins, outs);
            increment(counter);
            std::memcpy(data, in, B);
            if (!macOutput) std::memcpy(pending, data, B);
            for (int i = 0; i < B; ++i)
                data[i] ^= stream[i];
            if (macOutput) std::memcpy(pending, data, B);
            std::memcpy(out, data, B);
        }
        secureWipe(stream, sizeof stream);
    }

protected:
    // processBlock: the key check first, then the buffer checks, then one block.
    int processChecked(const ByteArray& in, int inOff, ByteArray& out, int outOff) const {
        self().requireKeyed();
        checkBlockBuffers(in, inOff, out, outOff, B);
        const std::int8_t* source = in.data() + inOff;
        std::int8_t* target = out.data() + outOff;
        self().template processLanes<1>(&source, &target);
        return B;
    }

private:
    const E& self() const noexcept { return static_cast<const E&>(*this); }

    static void applyOne(const E& engine, const std::int8_t* in, std::int8_t* out) noexcept {
        engine.template processLanes<1>(&in, &out);
    }

    // The counter as one unsigned big-endian integer, wrapping from all 0xFF to zero.
    static void increment(std::int8_t* counter) noexcept {
        for (int i = B - 1; i >= 0; --i) {
            const auto next = static_cast<std::uint8_t>(static_cast<std::uint8_t>(counter[i]) + 1);
            counter[i] = static_cast<std::int8_t>(next);
            if (next != 0) break;
        }
    }

    // out = in XOR stream, reading the whole input block first (out may overlap in).
    static void xorOut(const std::int8_t* in, const std::int8_t* stream,
                       std::int8_t* out) noexcept {
        std::int8_t data[B];
        std::memcpy(data, in, B);
        for (int i = 0; i < B; ++i)
            data[i] ^= stream[i];
        std::memcpy(out, data, B);
    }
};

}  // namespace encengine
