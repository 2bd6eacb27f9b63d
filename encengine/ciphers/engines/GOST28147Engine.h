#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "encengine/ciphers/engines/BlockKernels.h"
#include "encengine/foundation/BlockCipher.h"

namespace encengine {

// GOST 28147-89 in its simple-substitution (electronic code book) form: 32 rounds over a 64-bit
// block of two little-endian words, a 256-bit key of eight little-endian words, and an S-box of
// eight 16-entry rows (row k substitutes bits 4k..4k+3). A fresh engine uses the "Default" table.
// The modes' whole-block paths run several independent blocks through the rounds together.
class GOST28147Engine final : public BlockCipher, public BlockKernels<GOST28147Engine, 8, 4> {
public:
    GOST28147Engine();
    ~GOST28147Engine() override;

    // A KeyParameter sets the key; a ParametersWithSBox sets the S-box and, when it wraps a
    // KeyParameter, the key; null changes nothing. A rejected call leaves the engine as it was.
    void init(bool forEncryption, const CipherParametersPtr& params) override;
    std::string getAlgorithmName() const override { return "GOST28147"; }
    int getBlockSize() const override { return BLOCK_SIZE; }
    int processBlock(const ByteArray& in, int inOff, ByteArray& out, int outOff) override;
    void reset() override {}

    // A copy of the registered table for `name` (ASCII case ignored): "Default", "E-TEST",
    // "E-A" .. "E-D", "D-TEST", "D-A".
    static ByteArray getSBox(const std::u16string& name);

    static constexpr int BLOCK_SIZE = 8;
    static constexpr int SBOX_SIZE = 128;

private:
    friend class BlockKernels<GOST28147Engine, 8, 4>;

    using Registry = std::map<std::u16string, ByteArray>;
    static const Registry& sBoxes();
    static void addSBox(Registry& registry, const std::u16string& name, const ByteArray& sBox);

    // Installs an S-box of SBOX_SIZE entries and the round tables made from it.
    void setSBox(const std::int8_t* sBox);
    static std::array<std::uint32_t, 8> generateWorkingKey(const ByteArray& userKey);
    std::uint32_t GOST28147_mainStep(std::uint32_t n1, std::uint32_t key) const noexcept;
    // N independent blocks through the 32 rounds at once, in the engine's direction.
    template <int N>
    void GOST28147Func(const std::int8_t* const* in, std::int8_t* const* out) const noexcept;

    void requireKeyed() const;
    template <int N>
    void processLanes(const std::int8_t* const* in, std::int8_t* const* out) const noexcept;

    std::array<std::uint32_t, 8> workingKey{};
    bool keyed = false;
    bool forEncryption = false;
    std::array<std::int8_t, SBOX_SIZE> S{};
    // The round's substitution, two S-box rows per input byte: byte j of the sum selects
    // rows 2j (low nibble) and 2j+1 (high nibble), already shifted into place.
    std::array<std::array<std::uint32_t, 256>, 4> T{};
};

}  // namespace encengine
