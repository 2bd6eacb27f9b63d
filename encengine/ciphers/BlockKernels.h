// The MultiBlockCipher operations for an engine that can encrypt one block, two independent
// blocks, and `Wide` independent blocks at a time.
//
// The counter mode runs Wide counters per call; the CBC-MAC is a chain, one block per call; the
// counter mode beside the CBC-MAC runs the MAC block and the counter block of each step together
// (they do not depend on each other), so an engine whose rounds leave the processor idle between
// dependent steps gets the second block almost for free.
//
// The engine `E` provides, for the direction of its last init and with unchecked pointers:
//   void requireKeyed() const;                                   what processBlock raises unkeyed
//   void applyOne(const int8_t* in, int8_t* out) const;          one block
//   void applyTwo(const int8_t* inA, int8_t* outA,
//                 const int8_t* inB, int8_t* outB) const;        two independent blocks
//   void applyWide(const int8_t* in, int8_t* out) const;         Wide consecutive blocks
// Each reads its input blocks whole before writing any output. The engine derives from
// BlockKernels<E, blockSize, Wide> and makes it a friend.
#pragma once

#include <cstring>

#include "encengine/ciphers/MultiBlockCipher.h"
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
            engine.applyWide(counters, stream);
            for (int w = 0; w < Wide; ++w) xorOut(in + w * B, stream + w * B, out + w * B);
        }
        for (; blocks > 0; --blocks, in += B, out += B) {
            engine.applyOne(counter, stream);
            increment(counter);
            xorOut(in, stream, out);
        }
        secureWipe(stream, sizeof stream);
    }

    void cbcMacBlocks(std::int8_t* chain, const std::int8_t* in, std::size_t blocks) override {
        const E& engine = self();
        engine.requireKeyed();
        for (; blocks > 0; --blocks, in += B) {
            for (int i = 0; i < B; ++i) chain[i] ^= in[i];
            engine.applyOne(chain, chain);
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
            for (int i = 0; i < B; ++i) chain[i] ^= pending[i];
            engine.applyTwo(chain, chain, counter, stream);
            increment(counter);
            std::memcpy(data, in, B);
            if (!macOutput) std::memcpy(pending, data, B);
            for (int i = 0; i < B; ++i) data[i] ^= stream[i];
            if (macOutput) std::memcpy(pending, data, B);
            std::memcpy(out, data, B);
        }
        secureWipe(stream, sizeof stream);
    }

private:
    const E& self() const noexcept { return static_cast<const E&>(*this); }

    // The counter as one unsigned big-endian integer, wrapping from all 0xFF to zero.
    static void increment(std::int8_t* counter) noexcept {
        for (int i = B - 1; i >= 0; --i) {
            const auto next = static_cast<std::uint8_t>(static_cast<std::uint8_t>(counter[i]) + 1);
            counter[i] = static_cast<std::int8_t>(next);
            if (next != 0) break;
        }
    }

    // out = in XOR stream, reading the whole input block first (out may overlap in).
    static void xorOut(const std::int8_t* in, const std::int8_t* stream, std::int8_t* out) noexcept {
        std::int8_t data[B];
        std::memcpy(data, in, B);
        for (int i = 0; i < B; ++i) data[i] ^= stream[i];
        std::memcpy(out, data, B);
    }
};

}  // namespace encengine
