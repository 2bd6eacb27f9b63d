// Threefish, the tweakable block cipher of the Skein hash family (The Skein Hash Function Family,
// version 1.3), with 256-, 512- and 1024-bit blocks.
//
// Two ways in: the byte interface of BlockCipher (key from a KeyParameter or a
// TweakableBlockCipherParameters), and a word interface for Skein, which re-keys the engine with
// its chaining value and a fresh tweak for every block. Words are little-endian throughout.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "encengine/ciphers/engines/MultiBlockCipher.h"
#include "encengine/foundation/BlockCipher.h"
#include "encengine/foundation/Types.h"

namespace encengine {

class ThreefishEngine final : public BlockCipher, public MultiBlockCipher {
public:
    static constexpr int BLOCKSIZE_256 = 256;
    static constexpr int BLOCKSIZE_512 = 512;
    static constexpr int BLOCKSIZE_1024 = 1024;
    static constexpr int TWEAK_SIZE_BYTES = 16;
    static constexpr int TWEAK_SIZE_WORDS = 2;
    static constexpr int ROUNDS_256 = 72;
    static constexpr int ROUNDS_512 = 72;
    static constexpr int ROUNDS_1024 = 80;
    static constexpr int MAX_ROUNDS = 80;
    // The key-schedule parity constant.
    static constexpr std::int64_t C_240 = 0x1BD11BDAA9FC1A22LL;

    // The round functions of one block size. They read the key schedule and the tweak schedule
    // of the engine that owns them, so every re-key is seen without rebuilding the object.
    class ThreefishCipher {
    public:
        ThreefishCipher(const LongArray& kw, const LongArray& t) : t(t), kw(kw) {}
        virtual ~ThreefishCipher() = default;
        ThreefishCipher(const ThreefishCipher&) = delete;
        ThreefishCipher& operator=(const ThreefishCipher&) = delete;

        // `in` and `out` may be the same array: every input word is read before any is written.
        virtual void encryptBlock(const LongArray& in, LongArray& out) = 0;
        virtual void decryptBlock(const LongArray& in, LongArray& out) = 0;

    protected:
        // Raises unless the schedules have the lengths of the size and the blocks hold Nw words.
        void checkArrays(int words, const LongArray& in, const LongArray& out) const;

        const LongArray& t;
        const LongArray& kw;
    };

    class Threefish256Cipher;
    class Threefish512Cipher;
    class Threefish1024Cipher;

    // blocksizeBits: 256, 512 or 1024.
    explicit ThreefishEngine(int blocksizeBits);
    ~ThreefishEngine() override;
    // The round-function object refers to this engine's own arrays.
    ThreefishEngine(const ThreefishEngine&) = delete;
    ThreefishEngine& operator=(const ThreefishEngine&) = delete;

    void init(bool forEncryption, const CipherParametersPtr& params) override;
    // Word-level init: a null key keeps the key already set, a null tweak the tweak already set.
    void init(bool forEncryption, const LongArray* key, const LongArray* tweak);

    std::string getAlgorithmName() const override;
    int getBlockSize() const override { return blocksizeBytes; }
    // Nothing to do: key, tweak and direction stay.
    void reset() override {}

    int processBlock(const ByteArray& in, int inOff, ByteArray& out, int outOff) override;
    // One block of exactly Nw words; `in` and `out` may be the same array. Returns Nw.
    int processBlock(const LongArray& in, LongArray& out);

    // Whole-block paths for the counter mode, CMAC and EAX (see MultiBlockCipher).
    void ctrBlocks(std::int8_t* counter, const std::int8_t* in, std::int8_t* out,
                   std::size_t blocks) override;
    void cbcMacBlocks(std::int8_t* chain, const std::int8_t* in, std::size_t blocks) override;
    void ctrCbcMacBlocks(std::int8_t* counter, std::int8_t* chain, std::int8_t* pending,
                         const std::int8_t* in, std::int8_t* out, std::size_t blocks,
                         bool macOutput) override;

    // Skein's UBI compression step: keys the engine for encryption with `key` and `tweak`, as the
    // word-level init does, then writes E(m) XOR m to out, m being the Nw little-endian words at
    // block[off]. `out` may be `key`.
    void encryptFeedForward(const LongArray& key, const LongArray& tweak, const ByteArray& block,
                            int off, LongArray& out);

    static std::int64_t bytesToWord(const ByteArray& bytes, int off);
    static void wordToBytes(std::int64_t word, ByteArray& bytes, int off);
    // Rotation counts are taken modulo 64.
    static std::int64_t rotlXor(std::int64_t x, int n, std::int64_t xorWith) noexcept;
    static std::int64_t xorRotr(std::int64_t x, int n, std::int64_t xorWith) noexcept;

private:
    template <class Run>
    void withSize(Run run);
    void setKey(const LongArray& key);
    void setTweak(const LongArray& tweak);

    const int blocksizeBytes;
    const int blocksizeWords;
    LongArray currentBlock;
    // t0, t1, t0 ^ t1, t0, t1: tweak word pairs are fetched without wrapping.
    LongArray t;
    // k0..k(Nw-1), the parity word, k0..k(Nw-1) again: subkey words are fetched without wrapping.
    LongArray kw;
    std::unique_ptr<ThreefishCipher> cipher;
    bool forEncryption = false;
    // Whether a key was set. Kept apart from the parity word, which is zero for valid keys whose
    // words happen to XOR to the parity constant.
    bool keySet = false;
};

}  // namespace encengine
