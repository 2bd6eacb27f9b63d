#pragma once

#include <array>
#include <cstdint>

#include "encengine/ciphers/engines/BlockKernels.h"
#include "encengine/foundation/BlockCipher.h"

namespace encengine {

// RC6-32/20/b (Rivest, Robshaw, Sidney, Yin, 1998): 32-bit words, 20 rounds, a key of b >= 1
// bytes; the block and the key are little-endian words, as in the published test vectors.
// The modes' whole-block paths run several independent blocks through the rounds together.
class RC6Engine final : public BlockCipher, public BlockKernels<RC6Engine, 16, 4> {
public:
    RC6Engine() = default;
    ~RC6Engine() override;

    std::string getAlgorithmName() const override { return "RC6"; }
    int getBlockSize() const override { return BLOCK_SIZE; }
    // A KeyParameter with at least one key byte; a rejected key leaves the engine as it was.
    void init(bool forEncryption, const CipherParametersPtr& params) override;
    int processBlock(const ByteArray& in, int inOff, ByteArray& out, int outOff) override;
    void reset() override {}

    static constexpr int BLOCK_SIZE = 16;

private:
    friend class BlockKernels<RC6Engine, 16, 4>;

    static constexpr int wordSize = 32;
    static constexpr int bytesPerWord = 4;
    static constexpr int _noRounds = 20;
    static constexpr std::uint32_t P32 = 0xB7E15163;  // Pw and Qw for w = 32
    static constexpr std::uint32_t Q32 = 0x9E3779B9;
    static constexpr int LGW = 5;  // log2(wordSize)
    static constexpr int TABLE_WORDS = 2 * _noRounds + 4;

    void setKey(const ByteArray& key);
    // N independent blocks through the rounds at once.
    template <int N>
    void encryptBlocks(const std::int8_t* const* in, std::int8_t* const* out) const noexcept;
    void decryptBlock(const std::int8_t* in, std::int8_t* out) const noexcept;

    void requireKeyed() const;
    template <int N>
    void processLanes(const std::int8_t* const* in, std::int8_t* const* out) const noexcept;

    std::array<std::uint32_t, TABLE_WORDS> _S{};
    bool keyed = false;
    bool forEncryption = false;
};

}  // namespace encengine
