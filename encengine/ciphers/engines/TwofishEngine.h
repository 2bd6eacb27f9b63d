#pragma once

#include <array>
#include <cstdint>

#include "encengine/ciphers/engines/BlockKernels.h"
#include "encengine/foundation/BlockCipher.h"

namespace encengine {

// Twofish (Schneier et al., 1998), 16 rounds over four little-endian words, with full keying:
// the key-dependent S-boxes are merged with the MDS matrix into four 256-word tables when the
// key is set. Keys of 8 to 39 bytes are used in whole 64-bit units; for keys of 16, 24 and 32
// bytes the results are the published cipher's. An 8- to 15-byte key runs the h function with
// its one key word directly (two q stages), not as the published cipher's zero-padded 16 bytes.
// The modes' whole-block paths run several independent blocks through the rounds together.
class TwofishEngine final : public BlockCipher, public BlockKernels<TwofishEngine, 16, 4> {
public:
    TwofishEngine() = default;
    ~TwofishEngine() override;

    // A KeyParameter of 8 to 39 bytes. The engine keeps the parameter's own key array (shared,
    // not copied), which reset reads again. A rejected key leaves the engine as it was.
    void init(bool forEncryption, const CipherParametersPtr& params) override;
    std::string getAlgorithmName() const override { return "Twofish"; }
    int processBlock(const ByteArray& in, int inOff, ByteArray& out, int outOff) override;
    // Runs the key schedule again from the kept key array.
    void reset() override;
    int getBlockSize() const override { return BLOCK_SIZE; }

    static constexpr int ROUNDS = 16;
    static constexpr int MAX_ROUNDS = 16;
    static constexpr int BLOCK_SIZE = 16;
    static constexpr int MAX_KEY_BITS = 256;

private:
    friend class BlockKernels<TwofishEngine, 16, 4>;

    static constexpr int INPUT_WHITEN = 0;
    static constexpr int OUTPUT_WHITEN = INPUT_WHITEN + BLOCK_SIZE / 4;
    static constexpr int ROUND_SUBKEYS = OUTPUT_WHITEN + BLOCK_SIZE / 4;
    static constexpr int TOTAL_SUBKEYS = ROUND_SUBKEYS + 2 * ROUNDS;
    static constexpr std::uint32_t SK_STEP = 0x02020202;
    static constexpr std::uint32_t SK_BUMP = 0x01010101;
    static constexpr int SK_ROTL = 9;

    void setKey(const ByteArray& key);
    // N independent blocks through the rounds at once.
    template <int N>
    void encryptBlocks(const std::int8_t* const* in, std::int8_t* const* out) const noexcept;
    void decryptBlock(const std::int8_t* in, std::int8_t* out) const noexcept;

    void requireKeyed() const;
    template <int N>
    void processLanes(const std::int8_t* const* in, std::int8_t* const* out) const noexcept;

    std::uint32_t Fe32_0(std::uint32_t x) const noexcept {
        return gSBox[0][x & 0xFF] ^ gSBox[1][(x >> 8) & 0xFF] ^ gSBox[2][(x >> 16) & 0xFF] ^
               gSBox[3][x >> 24];
    }
    // The g function of x rotated left by 8.
    std::uint32_t Fe32_3(std::uint32_t x) const noexcept {
        return gSBox[0][x >> 24] ^ gSBox[1][x & 0xFF] ^ gSBox[2][(x >> 8) & 0xFF] ^
               gSBox[3][(x >> 16) & 0xFF];
    }

    bool encrypting = false;
    std::array<std::uint32_t, TOTAL_SUBKEYS> gSubKeys{};
    // Table j maps byte j of the g function's input to its MDS column contribution.
    std::array<std::array<std::uint32_t, 256>, 4> gSBox{};
    int k64Cnt = 0;
    ByteArrayPtr workingKey;  // the parameter object's own key array; null until the first init
};

}  // namespace encengine
