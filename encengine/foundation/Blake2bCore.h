// BLAKE2b (RFC 7693): the compression function F, the byte counter and flags, the parameter
// block and the output encoding, shared by every BLAKE2b front end of the engine.
//
// A front end owns one Blake2bCore and its own message buffering. A typical run:
//
//     Blake2bCore core;
//     core.initialize(Blake2bCore::parameterBlock(64, 0, nullptr, nullptr).data());
//     core.compressBlocks(in, n);          // whole blocks that are known not to be the last
//     core.addToCounter(lastLength);       // 0..128 bytes in the zero-padded final block
//     core.f[0] = Blake2bCore::FLAG_SET;   // last block
//     core.compress(finalBlock);
//     core.writeOutput(out, digestLength);
//
// Keyed hashing (RFC 7693, 2.5) puts the key length into the parameter block and hashes the
// key, zero-padded to 128 bytes, as the first block; a front end does that itself.
// Tree hashing sets the other parameter-block fields and f[1] (last node); the core takes any
// 64-byte parameter block. A front end that keeps its own chain value (IV XOR its parameter
// block) may set h, t and f directly instead of calling initialize.
//
// Nothing is allocated and nothing is checked here: the front end checks its arguments and
// ranges once and hands over raw pointers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace encengine {

class Blake2bCore {
public:
    static constexpr int BLOCK_BYTES = 128;
    static constexpr int PARAMETER_BLOCK_BYTES = 64;
    static constexpr int MAX_DIGEST_BYTES = 64;
    static constexpr int MAX_KEY_BYTES = 64;
    static constexpr int SALT_BYTES = 16;
    static constexpr int PERSONALIZATION_BYTES = 16;
    static constexpr int ROUNDS = 12;
    // The value of a flag word that is set.
    static constexpr std::uint64_t FLAG_SET = ~std::uint64_t{0};

    // RFC 7693, 2.6.
    static constexpr std::array<std::uint64_t, 8> IV = {
        0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b, 0xa54ff53a5f1d36f1,
        0x510e527fade682d1, 0x9b05688c2b3e6c1f, 0x1f83d9abfb41bd6b, 0x5be0cd19137e2179};

    // RFC 7693, 2.7: the message schedule; round r uses row r mod 10 (rows 10 and 11 repeat
    // rows 0 and 1).
    static constexpr std::array<std::array<std::uint8_t, 16>, 12> SIGMA = {{
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
        {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
        {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4},
        {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
        {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13},
        {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
        {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11},
        {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
        {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5},
        {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0},
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
        {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    }};

    // The chain value.
    std::array<std::uint64_t, 8> h{};
    // The 128-bit count of message bytes compressed so far, low word first.
    std::array<std::uint64_t, 2> t{};
    // f[0]: last block, f[1]: last node (tree hashing only); 0 or FLAG_SET.
    std::array<std::uint64_t, 2> f{};

    // The parameter block of sequential hashing: digest length in byte 0, key length in byte 1,
    // fanout 1 and depth 1 in bytes 2 and 3, the salt at 32 and the personalisation at 48
    // (each 16 bytes, zero when null); every other field zero. The lengths are not checked.
    static std::array<std::uint8_t, PARAMETER_BLOCK_BYTES> parameterBlock(
        int digestLength, int keyLength, const std::uint8_t* salt,
        const std::uint8_t* personalization);

    // h = IV XOR the 64-byte parameter block read as eight little-endian words; t = f = 0.
    void initialize(const std::uint8_t* parameterBlock);

    // t += n with the carry into the high word.
    void addToCounter(std::uint64_t n) {
        t[0] += n;
        if (t[0] < n) ++t[1];
    }

    // F over one 128-byte block with t and f as they stand.
    void compress(const std::uint8_t* block);

    // For each of `blocks` consecutive 128-byte blocks: t += 128, then F. For blocks that are
    // not the last of the message.
    void compressBlocks(const std::uint8_t* in, std::size_t blocks);

    // The first length (0..64) bytes of h written little-endian at out.
    void writeOutput(std::uint8_t* out, int length) const;

    // Zero-fills h, t and f.
    void wipe() noexcept;
};

}  // namespace encengine
