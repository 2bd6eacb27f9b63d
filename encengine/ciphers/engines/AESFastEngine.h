// FIPS 197 AES with a 128-bit block and 128-, 192- or 256-bit keys, computed with four rotated
// round tables per direction. Where the processor has AES instructions (detected at run time) the
// same round keys run through them instead; the results are identical, and the table path can be
// forced for every engine keyed afterwards (setHardwareEnabled), which the tests do.
#pragma once

#include <cstdint>

#include "encengine/ciphers/engines/MultiBlockCipher.h"
#include "encengine/foundation/BlockCipher.h"

namespace encengine {

class AESFastEngine final : public BlockCipher, public MultiBlockCipher {
public:
    AESFastEngine() = default;
    AESFastEngine(const AESFastEngine&) = delete;
    AESFastEngine& operator=(const AESFastEngine&) = delete;
    ~AESFastEngine() override;

    void init(bool forEncryption, const CipherParametersPtr& params) override;
    std::string getAlgorithmName() const override { return "AES"; }
    int getBlockSize() const override { return BLOCK_SIZE; }
    int processBlock(const ByteArray& in, int inOff, ByteArray& out, int outOff) override;
    // Nothing to do: a block cipher engine keeps no state between blocks.
    void reset() override {}

    void ctrBlocks(std::int8_t* counter, const std::int8_t* in, std::int8_t* out,
                   std::size_t blocks) override;
    void cbcMacBlocks(std::int8_t* chain, const std::int8_t* in, std::size_t blocks) override;
    void ctrCbcMacBlocks(std::int8_t* counter, std::int8_t* chain, std::int8_t* pending,
                         const std::int8_t* in, std::int8_t* out, std::size_t blocks,
                         bool macOutput) override;

    // Whether this processor has the AES instructions.
    static bool hardwareAvailable() noexcept;
    // Allows (the default) or forbids the AES instructions for engines keyed from now on.
    static void setHardwareEnabled(bool enabled) noexcept;
    // Whether this engine's current key runs on the AES instructions.
    bool usesHardware() const noexcept { return hardware; }

private:
    static constexpr int BLOCK_SIZE = 16;
    static constexpr int MAX_ROUNDS = 14;

    using RoundKeys = std::uint32_t[MAX_ROUNDS + 1][4];

    int ROUNDS = 0;
    // Row r holds round key r as four little-endian column words; on a little-endian machine its
    // sixteen bytes are the round key in FIPS 197 byte order, which the AES instructions take.
    alignas(16) RoundKeys WorkingKey = {};
    bool keyed = false;  // WorkingKey is absent until the first successful init
    bool forEncryption = false;
    bool hardware = false;
    // The AES-instruction block function for this key and direction, when hardware is set.
    void (*hardwareBlock)(const void*, const std::int8_t*, std::int8_t*) noexcept = nullptr;

    static int generateWorkingKey(const ByteArray& key, bool forEncryption, bool hardware,
                                  RoundKeys& KW);
    void checkKeyed() const;
    void encryptBlock(const std::int8_t* in, std::int8_t* out) const noexcept;
    void decryptBlock(const std::int8_t* in, std::int8_t* out) const noexcept;
    void applyBlock(const std::int8_t* in, std::int8_t* out) const noexcept;
};

}  // namespace encengine
