#pragma once

#include <array>
#include <cstdint>

#include "encengine/ciphers/engines/BlockKernels.h"
#include "encengine/foundation/BlockCipher.h"

namespace encengine {

// Serpent (Anderson, Biham, Knudsen, 1998), 32 rounds in bitslice form over a 128-bit block.
// Block and key are read as big-endian integers (byte 0 most significant), which is the reverse
// of the byte order of the published test vectors; stored texts depend on this order.
// Keys of 4 to 32 bytes in steps of 4; a key shorter than 32 bytes gets the published padding.
// The modes' whole-block paths run the same bitslice formulas on vectors of words, one block per
// lane.
class SerpentEngine final : public BlockCipher, public BlockKernels<SerpentEngine, 16, 8> {
public:
    SerpentEngine() = default;
    ~SerpentEngine() override;

    // A KeyParameter of a valid length; a rejected key leaves the engine as it was.
    void init(bool forEncryption, const CipherParametersPtr& params) override;
    std::string getAlgorithmName() const override { return "Serpent"; }
    int getBlockSize() const override { return BLOCK_SIZE; }
    int processBlock(const ByteArray& in, int inOff, ByteArray& out, int outOff) override;
    void reset() override {}

    // The whole-block paths use the widest vector instructions the processor has: 512-bit
    // extensions for their one-instruction rotations, else AVX2, else the baseline 128-bit ones.
    // Tests cap the width (512, 256 or 128) to check every path; results never depend on it.
    static void limitVectorWidth(int bits);

    static constexpr int BLOCK_SIZE = 16;
    static constexpr int ROUNDS = 32;
    static constexpr std::uint32_t PHI = 0x9E3779B9;  // the key schedule's golden-ratio constant
    static constexpr int MAX_KEY_LENGTH = 32;

private:
    friend class BlockKernels<SerpentEngine, 16, 8>;

    static constexpr int KEY_WORDS = 4 * (ROUNDS + 1);

    static void makeWorkingKey(const ByteArray& key, std::array<std::uint32_t, KEY_WORDS>& w);
    void encryptBlock(const std::int8_t* in, std::int8_t* out) const noexcept;
    void decryptBlock(const std::int8_t* in, std::int8_t* out) const noexcept;

    void requireKeyed() const;
    template <int N>
    void processLanes(const std::int8_t* const* in, std::int8_t* const* out) const noexcept;

    bool encrypting = false;
    bool keyed = false;
    // Round key r in wKey[4r .. 4r+3], the word for the block's least significant 32 bits first.
    std::array<std::uint32_t, KEY_WORDS> wKey{};
};

}  // namespace encengine
