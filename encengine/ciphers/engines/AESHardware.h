// AES rounds on the x86 AES instructions, for AESFastEngine. The round keys are the engine's own
// schedule (rows of sixteen bytes in FIPS 197 order; for decryption the equivalent inverse
// cipher's keys), so both paths give the same results. Call nothing here unless available().
#pragma once

#include <cstddef>
#include <cstdint>

namespace encengine::aeshw {

bool available() noexcept;

// The FIPS 197 key expansion (5.2) on the key-generation instruction, for a key of 16, 24 or 32
// bytes: the engine's own round keys, rounds + 1 rows of sixteen bytes, written to roundKeys
// (16-byte aligned). For decryption rows 1 to rounds - 1 go through InvMixColumns, as the
// equivalent inverse cipher takes them (5.3.5).
void expandKey(const std::int8_t* key, int keyLength, bool forEncryption, void* roundKeys) noexcept;

// One block in the given direction, for a schedule of `rounds` rounds.
using BlockFunction = void (*)(const void* roundKeys, const std::int8_t* in,
                               std::int8_t* out) noexcept;
BlockFunction blockFunction(int rounds, bool forEncryption) noexcept;
// The encrypting forms of the MultiBlockCipher operations.
void ctr(const void* roundKeys, int rounds, std::int8_t* counter, const std::int8_t* in,
         std::int8_t* out, std::size_t blocks) noexcept;
void cbcMac(const void* roundKeys, int rounds, std::int8_t* chain, const std::int8_t* in,
            std::size_t blocks) noexcept;
void ctrCbcMac(const void* roundKeys, int rounds, std::int8_t* counter, std::int8_t* chain,
               std::int8_t* pending, const std::int8_t* in, std::int8_t* out, std::size_t blocks,
               bool macOutput) noexcept;

}  // namespace encengine::aeshw
