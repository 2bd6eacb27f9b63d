/*
 * Runs AES on the x86 AES instructions over a round-key schedule laid out as rows of sixteen
 * bytes, and reduces to empty stubs on other processors. expandKey writes that schedule, either
 * for encryption or for the equivalent inverse cipher, with rows 1 to rounds - 1 passed through
 * InvMixColumns. blockFunction then picks a one-block function unrolled for 10, 12 or 14 rounds.
 * The bulk operations ctr, cbcMac and ctrCbcMac load the rows into a Keys value once and dispatch
 * on the round count to templates. When they finish, they write the advanced counter, chain and
 * pending block back to the caller's buffers.
 */
#include "encengine/ciphers/engines/AESHardware.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include "encengine/foundation/Pack.h"

// Enables the AES and SSE4.1 instructions only for the functions marked with it, so these
// intrinsics compile without enabling the instructions for the whole build.
#define ENCENGINE_AESNI __attribute__((target("aes,sse4.1")))

namespace encengine::aeshw {

namespace {

// The schedule copied once per bulk call: fifteen rows, enough for 14 rounds, of which only rows 0
// to rounds are filled.
struct Keys {
    __m128i k[15];
};

// Copies rows 0 to rounds (eleven rows for 10 rounds) with aligned loads, so roundKeys must be
// 16-byte aligned.
ENCENGINE_AESNI inline Keys loadKeys(const void* roundKeys, int rounds) noexcept {
    Keys keys;
    const auto* p = static_cast<const __m128i*>(roundKeys);
    for (int i = 0; i <= rounds; ++i)
        keys.k[i] = _mm_load_si128(p + i);
    return keys;
}

// An initial AddRoundKey with row 0, then R - 1 full rounds, then the last round, without
// MixColumns, with row R.
template <int R>
ENCENGINE_AESNI inline __m128i encrypt(const Keys& keys, __m128i b) noexcept {
    b = _mm_xor_si128(b, keys.k[0]);
    for (int r = 1; r < R; ++r)
        b = _mm_aesenc_si128(b, keys.k[r]);
    return _mm_aesenclast_si128(b, keys.k[R]);
}

// The counter as two big-endian halves; block() gives its sixteen bytes in memory order.
struct Counter {
    std::uint64_t hi, lo;

    explicit Counter(const std::int8_t* c) noexcept
        : hi(Pack::loadBE64(c)), lo(Pack::loadBE64(c + 8)) {}
    // Returns the current value, then adds one to the 128-bit counter. When lo wraps to zero it
    // carries into hi, so hi 0 with lo all 0xFF becomes hi 1 with lo 0. Each half is byte-swapped,
    // so the low lane, which is stored first, holds hi's bytes most significant first.
    ENCENGINE_AESNI __m128i next() noexcept {
        const __m128i b = _mm_set_epi64x(static_cast<long long>(__builtin_bswap64(lo)),
                                         static_cast<long long>(__builtin_bswap64(hi)));
        if (++lo == 0) ++hi;
        return b;
    }
    // Writes the counter back in the caller's big-endian layout, already advanced past every block
    // used.
    void store(std::int8_t* c) const noexcept {
        Pack::storeBE64(hi, c);
        Pack::storeBE64(lo, c + 8);
    }
};

ENCENGINE_AESNI inline __m128i load(const std::int8_t* p) noexcept {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
ENCENGINE_AESNI inline void store(std::int8_t* p, __m128i v) noexcept {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Eight independent blocks keep the AES unit's pipeline full.
template <int R>
ENCENGINE_AESNI void ctrRounds(const Keys& keys, std::int8_t* counter, const std::int8_t* in,
                               std::int8_t* out, std::size_t blocks) noexcept {
    Counter c(counter);
    // Blocks run in groups of eight, then singly: 20 blocks run as two groups and four singles.
    // Every input block of a group is loaded before any output of that group is stored, so out may
    // be the same buffer as in.
    for (; blocks >= 8; blocks -= 8, in += 128, out += 128) {
        __m128i b[8];
        for (auto& x : b)
            x = _mm_xor_si128(c.next(), keys.k[0]);
        for (int r = 1; r < R; ++r) {
            for (auto& x : b)
                x = _mm_aesenc_si128(x, keys.k[r]);
        }
        for (auto& x : b)
            x = _mm_aesenclast_si128(x, keys.k[R]);
        __m128i d[8];
        for (int i = 0; i < 8; ++i)
            d[i] = load(in + 16 * i);
        for (int i = 0; i < 8; ++i)
            store(out + 16 * i, _mm_xor_si128(b[i], d[i]));
    }
    for (; blocks > 0; --blocks, in += 16, out += 16) {
        store(out, _mm_xor_si128(encrypt<R>(keys, c.next()), load(in)));
    }
    c.store(counter);
}

template <int R>
ENCENGINE_AESNI void cbcMacRounds(const Keys& keys, std::int8_t* chain, const std::int8_t* in,
                                  std::size_t blocks) noexcept {
    // Each block is XORed into the chain and encrypted, so every step waits for the one before it.
    // The chain buffer holds the last result when the call returns.
    __m128i y = load(chain);
    for (; blocks > 0; --blocks, in += 16)
        y = encrypt<R>(keys, _mm_xor_si128(y, load(in)));
    store(chain, y);
}

// The MAC chain is serial; the counter block of the same step is independent of it, so the two
// run interleaved round by round and the counter mode costs little beyond the MAC's latency.
template <int R, bool macOutput>
ENCENGINE_AESNI void ctrCbcMacRounds(const Keys& keys, std::int8_t* counter, std::int8_t* chain,
                                     std::int8_t* pending, const std::int8_t* in, std::int8_t* out,
                                     std::size_t blocks) noexcept {
    // Step i feeds the MAC with the pending block p left by step i - 1 (the caller's pending block
    // for the first step). The MAC therefore trails the data by one block, and each step leaves
    // its own block as the next pending.
    Counter c(counter);
    __m128i y = load(chain);
    __m128i p = load(pending);
    for (; blocks > 0; --blocks, in += 16, out += 16) {
        __m128i x = _mm_xor_si128(c.next(), keys.k[0]);
        y = _mm_xor_si128(_mm_xor_si128(y, p), keys.k[0]);
        for (int r = 1; r < R; ++r) {
            x = _mm_aesenc_si128(x, keys.k[r]);
            y = _mm_aesenc_si128(y, keys.k[r]);
        }
        x = _mm_aesenclast_si128(x, keys.k[R]);
        y = _mm_aesenclast_si128(y, keys.k[R]);
        const __m128i d = load(in);
        const __m128i e = _mm_xor_si128(d, x);
        store(out, e);
        // The MAC takes the output block e when macOutput is set and the input block d otherwise.
        // macOutput is a template argument, so this choice is fixed at compile time.
        p = macOutput ? e : d;
    }
    // With zero blocks, the chain, the pending block and the counter are written back unchanged.
    store(chain, y);
    store(pending, p);
    c.store(counter);
}

// Any round count other than 10 or 12 takes the 14-round form. Op is a class template because a
// function template cannot be passed as a template argument.
template <template <int> class Op, typename... Args>
void dispatch(int rounds, Args&&... args) noexcept {
    switch (rounds) {
        case 10:
            Op<10>::run(args...);
            break;
        case 12:
            Op<12>::run(args...);
            break;
        default:
            Op<14>::run(args...);
            break;
    }
}

}  // namespace

bool available() noexcept {
    // Checked on the first call and cached in a function-local static. __builtin_cpu_init sets up
    // the feature data that __builtin_cpu_supports reads.
    static const bool present = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse4.1");
    }();
    return present;
}

namespace {
template <int R>
struct Ctr {
    ENCENGINE_AESNI static void run(const Keys& k, std::int8_t* c, const std::int8_t* in,
                                    std::int8_t* out, std::size_t n) {
        ctrRounds<R>(k, c, in, out, n);
    }
};
template <int R>
struct CbcMac {
    ENCENGINE_AESNI static void run(const Keys& k, std::int8_t* chain, const std::int8_t* in,
                                    std::size_t n) {
        cbcMacRounds<R>(k, chain, in, n);
    }
};
template <int R>
struct CtrCbcMac {
    ENCENGINE_AESNI static void run(const Keys& k, std::int8_t* c, std::int8_t* chain,
                                    std::int8_t* pending, const std::int8_t* in, std::int8_t* out,
                                    std::size_t n, bool macOutput) {
        // Turns the run-time flag into a template argument, so the per-block loop has no branch on
        // it.
        if (macOutput) {
            ctrCbcMacRounds<R, true>(k, c, chain, pending, in, out, n);
        } else {
            ctrCbcMacRounds<R, false>(k, c, chain, pending, in, out, n);
        }
    }
};
}  // namespace

namespace {

// One block straight from the key rows, unrolled for each round count: copying the schedule
// first would cost more than the rounds themselves.
template <int R>
ENCENGINE_AESNI void encryptOne(const void* roundKeys, const std::int8_t* in,
                                std::int8_t* out) noexcept {
    const auto* k = static_cast<const __m128i*>(roundKeys);
    __m128i b = _mm_xor_si128(load(in), _mm_load_si128(k));
#pragma GCC unroll 14
    for (int r = 1; r < R; ++r)
        b = _mm_aesenc_si128(b, _mm_load_si128(k + r));
    store(out, _mm_aesenclast_si128(b, _mm_load_si128(k + R)));
}

template <int R>
ENCENGINE_AESNI void decryptOne(const void* roundKeys, const std::int8_t* in,
                                std::int8_t* out) noexcept {
    // The equivalent inverse cipher starts with row R, applies aesdec with rows R - 1 down to 1
    // (already through InvMixColumns), and ends with aesdeclast and row 0.
    const auto* k = static_cast<const __m128i*>(roundKeys);
    __m128i b = _mm_xor_si128(load(in), _mm_load_si128(k + R));
#pragma GCC unroll 14
    for (int r = R - 1; r > 0; --r)
        b = _mm_aesdec_si128(b, _mm_load_si128(k + r));
    store(out, _mm_aesdeclast_si128(b, _mm_load_si128(k)));
}

}  // namespace

namespace {

// Words w0, w0 ^ w1, w0 ^ w1 ^ w2, w0 ^ w1 ^ w2 ^ w3 of a row: each word of the next row is the
// word before it XOR the word a row back, so a whole row follows from this and one word.
ENCENGINE_AESNI inline __m128i prefixXor(__m128i a) noexcept {
    a = _mm_xor_si128(a, _mm_slli_si128(a, 4));
    return _mm_xor_si128(a, _mm_slli_si128(a, 8));
}

// aeskeygenassist (x, rcon) gives SubWord(x1), RotWord(SubWord(x1)) ^ rcon, SubWord(x3) and
// RotWord(SubWord(x3)) ^ rcon; RotWord(SubWord(w)) equals FIPS 197's SubWord(RotWord(w)).
template <int rcon>
ENCENGINE_AESNI inline __m128i next128(__m128i k) noexcept {
    // Shuffle 0xFF broadcasts the assist's top word: RotWord(SubWord) of the previous row's last
    // word, XOR rcon. Each new word is then the old row's prefix XOR plus that word.
    const __m128i t = _mm_shuffle_epi32(_mm_aeskeygenassist_si128(k, rcon), 0xFF);
    return _mm_xor_si128(prefixXor(k), t);
}

// Six words a step: a holds words 6j .. 6j + 3, the low half of b words 6j + 4 and 6j + 5.
template <int rcon>
ENCENGINE_AESNI inline void next192(__m128i& a, __m128i& b) noexcept {
    // Shuffle 0x55 broadcasts word 1 of the assist on b, which comes from word 6j + 5, the step's
    // last word. The new words 6j + 10 and 6j + 11 follow from b's prefix XOR and the new word 6j
    // + 9. The high half of b gets values that put192 never stores.
    const __m128i t = _mm_shuffle_epi32(_mm_aeskeygenassist_si128(b, rcon), 0x55);
    a = _mm_xor_si128(prefixXor(a), t);
    b = _mm_xor_si128(prefixXor(b), _mm_shuffle_epi32(a, 0xFF));
}

// Eight words a step: the first row from RotWord and rcon, the second from SubWord alone.
template <int rcon>
ENCENGINE_AESNI inline __m128i next256a(__m128i a, __m128i b) noexcept {
    const __m128i t = _mm_shuffle_epi32(_mm_aeskeygenassist_si128(b, rcon), 0xFF);
    return _mm_xor_si128(prefixXor(a), t);
}
ENCENGINE_AESNI inline __m128i next256b(__m128i a, __m128i b) noexcept {
    // rcon 0 with shuffle 0xAA takes SubWord of the new row's last word without RotWord, as FIPS
    // 197 does for the middle word of each eight-word step.
    const __m128i t = _mm_shuffle_epi32(_mm_aeskeygenassist_si128(a, 0), 0xAA);
    return _mm_xor_si128(prefixXor(b), t);
}

// Ten steps of four words give the eleven rows of a 10-round schedule, each step with its FIPS 197
// round constant.
ENCENGINE_AESNI void expand128(const std::int8_t* key, __m128i* k) noexcept {
    k[0] = load(key);
    k[1] = next128<0x01>(k[0]);
    k[2] = next128<0x02>(k[1]);
    k[3] = next128<0x04>(k[2]);
    k[4] = next128<0x08>(k[3]);
    k[5] = next128<0x10>(k[4]);
    k[6] = next128<0x20>(k[5]);
    k[7] = next128<0x40>(k[6]);
    k[8] = next128<0x80>(k[7]);
    k[9] = next128<0x1B>(k[8]);
    k[10] = next128<0x36>(k[9]);
}

// Step j's six words where they fall in the rows: from byte 24j of the schedule.
ENCENGINE_AESNI inline void put192(std::int8_t* w, int j, __m128i a, __m128i b) noexcept {
    store(w + 24 * j, a);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(w + 24 * j + 16), b);
}

// The 52 words in six-word steps.
ENCENGINE_AESNI void expand192(const std::int8_t* key, __m128i* k) noexcept {
    // Rows of sixteen bytes and steps of 24 bytes do not line up, so the schedule is written
    // byte-wise. Step j starts at byte 24j.
    auto* w = reinterpret_cast<std::int8_t*>(k);
    __m128i a = load(key);
    __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(key + 16));
    put192(w, 0, a, b);
    next192<0x01>(a, b);
    put192(w, 1, a, b);
    next192<0x02>(a, b);
    put192(w, 2, a, b);
    next192<0x04>(a, b);
    put192(w, 3, a, b);
    next192<0x08>(a, b);
    put192(w, 4, a, b);
    next192<0x10>(a, b);
    put192(w, 5, a, b);
    next192<0x20>(a, b);
    put192(w, 6, a, b);
    next192<0x40>(a, b);
    put192(w, 7, a, b);
    next192<0x80>(a, b);
    store(w + 24 * 8, a);  // words 48 to 51 end row 12
}

// Fifteen rows for 14 rounds: the key itself gives rows 0 and 1, and each next256a/next256b pair
// adds two more. The last step needs only its first row.
ENCENGINE_AESNI void expand256(const std::int8_t* key, __m128i* k) noexcept {
    k[0] = load(key);
    k[1] = load(key + 16);
    k[2] = next256a<0x01>(k[0], k[1]);
    k[3] = next256b(k[2], k[1]);
    k[4] = next256a<0x02>(k[2], k[3]);
    k[5] = next256b(k[4], k[3]);
    k[6] = next256a<0x04>(k[4], k[5]);
    k[7] = next256b(k[6], k[5]);
    k[8] = next256a<0x08>(k[6], k[7]);
    k[9] = next256b(k[8], k[7]);
    k[10] = next256a<0x10>(k[8], k[9]);
    k[11] = next256b(k[10], k[9]);
    k[12] = next256a<0x20>(k[10], k[11]);
    k[13] = next256b(k[12], k[11]);
    k[14] = next256a<0x40>(k[12], k[13]);
}

}  // namespace

ENCENGINE_AESNI void expandKey(const std::int8_t* key, int keyLength, bool forEncryption,
                               void* roundKeys) noexcept {
    auto* k = static_cast<__m128i*>(roundKeys);
    // 16, 24 and 32 bytes give 10, 12 and 14 rounds; the default case expands a 32-byte key.
    const int rounds = keyLength / 4 + 6;
    switch (keyLength) {
        case 16:
            expand128(key, k);
            break;
        case 24:
            expand192(key, k);
            break;
        default:
            expand256(key, k);
            break;
    }
    // Rows 0 and rounds stay as they are, because the first and last decryption steps only XOR
    // them. The inner rows go through InvMixColumns, the form aesdec expects.
    if (!forEncryption) {
        for (int r = 1; r < rounds; ++r)
            k[r] = _mm_aesimc_si128(k[r]);
    }
}

// Returns a plain pointer to the unrolled instantiation, so a single block costs one indirect call
// and no switch on the round count.
BlockFunction blockFunction(int rounds, bool forEncryption) noexcept {
    switch (rounds) {
        case 10:
            return forEncryption ? encryptOne<10> : decryptOne<10>;
        case 12:
            return forEncryption ? encryptOne<12> : decryptOne<12>;
        default:
            return forEncryption ? encryptOne<14> : decryptOne<14>;
    }
}

ENCENGINE_AESNI void ctr(const void* roundKeys, int rounds, std::int8_t* counter,
                         const std::int8_t* in, std::int8_t* out, std::size_t blocks) noexcept {
    // The rows are loaded once here rather than per block; dispatch then runs the template for
    // this round count.
    dispatch<Ctr>(rounds, loadKeys(roundKeys, rounds), counter, in, out, blocks);
}

ENCENGINE_AESNI void cbcMac(const void* roundKeys, int rounds, std::int8_t* chain,
                            const std::int8_t* in, std::size_t blocks) noexcept {
    dispatch<CbcMac>(rounds, loadKeys(roundKeys, rounds), chain, in, blocks);
}

ENCENGINE_AESNI void ctrCbcMac(const void* roundKeys, int rounds, std::int8_t* counter,
                               std::int8_t* chain, std::int8_t* pending, const std::int8_t* in,
                               std::int8_t* out, std::size_t blocks, bool macOutput) noexcept {
    dispatch<CtrCbcMac>(rounds, loadKeys(roundKeys, rounds), counter, chain, pending, in, out,
                        blocks, macOutput);
}

}  // namespace encengine::aeshw

#else

namespace encengine::aeshw {

// Off x86, available() answers false, and the other functions do nothing or return null.
bool available() noexcept {
    return false;
}
void expandKey(const std::int8_t*, int, bool, void*) noexcept {}
BlockFunction blockFunction(int, bool) noexcept {
    return nullptr;
}
void ctr(const void*, int, std::int8_t*, const std::int8_t*, std::int8_t*, std::size_t) noexcept {}
void cbcMac(const void*, int, std::int8_t*, const std::int8_t*, std::size_t) noexcept {}
void ctrCbcMac(const void*, int, std::int8_t*, std::int8_t*, std::int8_t*, const std::int8_t*,
               std::int8_t*, std::size_t, bool) noexcept {}

}  // namespace encengine::aeshw

#endif
