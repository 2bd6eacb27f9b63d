#pragma once

#include <array>
#include <cstdint>

#include "encengine/ciphers/engines/BlockKernels.h"
#include "encengine/foundation/BlockCipher.h"

namespace encengine {

// Blowfish (Schneier, 1993): 16 rounds, a 64-bit block of two big-endian words, keys of any
// non-empty length (bytes after the 72nd take no part in the schedule). The modes' whole-block
// paths run four counter blocks, or the MAC block and the counter block, through the rounds
// together.
class BlowfishEngine final : public BlockCipher, public BlockKernels<BlowfishEngine, 8, 4> {
public:
    BlowfishEngine() = default;
    ~BlowfishEngine() override;

    // A KeyParameter with at least one key byte; a rejected key leaves the engine as it was.
    void init(bool forEncryption, const CipherParametersPtr& params) override;
    std::string getAlgorithmName() const override { return "Blowfish"; }
    int getBlockSize() const override { return BLOCK_SIZE; }
    int processBlock(const ByteArray& in, int inOff, ByteArray& out, int outOff) override;
    void reset() override {}

    static constexpr int ROUNDS = 16;
    static constexpr int BLOCK_SIZE = 8;
    static constexpr int SBOX_SK = 256;
    static constexpr int P_SZ = ROUNDS + 2;

private:
    friend class BlockKernels<BlowfishEngine, 8, 4>;

    std::uint32_t F(std::uint32_t x) const noexcept {
        return ((S0[x >> 24] + S1[(x >> 16) & 0xFF]) ^ S2[(x >> 8) & 0xFF]) + S3[x & 0xFF];
    }
    void setKey(const ByteArray& key);
    // The 16 rounds on N independent blocks at once, each given as its two words; on return
    // left[n] holds the word written to bytes 0-3.
    template <int N>
    void encryptWords(std::uint32_t* left, std::uint32_t* right) const noexcept;
    template <int N>
    void encryptBlocks(const std::int8_t* const* in, std::int8_t* const* out) const noexcept;
    void decryptBlock(const std::int8_t* in, std::int8_t* out) const noexcept;

    void requireKeyed() const;
    template <int N>
    void processLanes(const std::int8_t* const* in, std::int8_t* const* out) const noexcept;

    std::array<std::uint32_t, SBOX_SK> S0{}, S1{}, S2{}, S3{};
    std::array<std::uint32_t, P_SZ> P{};
    bool encrypting = false;
    bool keyed = false;  // set by the first successful init
};

}  // namespace encengine
