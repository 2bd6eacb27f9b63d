#pragma once

#include <array>
#include <cstdint>

#include "encengine/ciphers/engines/BlockKernels.h"
#include "encengine/foundation/BlockCipher.h"

namespace encengine {

// SHACAL-2 (Handschuh, Naccache, 2000): the 64 rounds of the SHA-256 compression function
// (FIPS 180-4) used as a 256-bit block cipher, with the message schedule as the key schedule.
// Block and key are big-endian words; keys of 16 to 64 bytes in steps of 8, a shorter key acting
// as the 64-byte key padded with zero bytes. The modes' whole-block paths run several independent
// blocks through the rounds together.
class Shacal2Engine final : public BlockCipher, public BlockKernels<Shacal2Engine, 32, 4> {
public:
    Shacal2Engine() = default;
    ~Shacal2Engine() override;

    void reset() override {}
    std::string getAlgorithmName() const override { return "Shacal2"; }
    int getBlockSize() const override { return BLOCK_SIZE; }
    // A KeyParameter of a valid length; a rejected key leaves the engine as it was.
    void init(bool forEncryption, const CipherParametersPtr& params) override;
    int processBlock(const ByteArray& in, int inOff, ByteArray& out, int outOff) override;

    // The key expansion that init runs, into this engine's schedule.
    void setKey(const ByteArray& key);

    // Encryption uses the processor's SHA-256 round instructions where it has them. Both paths
    // give the same results; tests switch the instructions off to check the portable one.
    static bool hardwareRoundsAvailable();
    static void setHardwareRoundsEnabled(bool enabled);

    static constexpr int BLOCK_SIZE = 32;
    static constexpr int ROUNDS = 64;

private:
    friend class BlockKernels<Shacal2Engine, 32, 4>;

    // N independent blocks through the rounds at once.
    template <int N>
    void encryptBlocks(const std::int8_t* const* in, std::int8_t* const* out) const noexcept;
    void decryptBlock(const std::int8_t* in, std::int8_t* out) const noexcept;

    void requireKeyed() const;
    template <int N>
    void processLanes(const std::int8_t* const* in, std::int8_t* const* out) const noexcept;

    bool forEncryption = false;
    bool keyed = false;
    // The expanded key W[0..63] plus the round constants: W[i] + K[i], which is all a round uses.
    std::array<std::uint32_t, ROUNDS> workingKey{};
};

}  // namespace encengine
