/*
 * Runs AES block encryption and decryption, counter mode, CBC-MAC, and counter mode alongside
 * CBC-MAC with AES-NI intrinsics on x86, and supplies do-nothing stubs on other targets. Each bulk
 * entry point first copies the round-key rows into registers with loadKeys. It then uses dispatch
 * to pick a template instance for 10, 12 or 14 rounds, so the round loops have fixed counts.
 * Counter state is held as two 64-bit halves while working and is written back to the caller's 16
 * bytes at the end, so consecutive calls continue one stream. The routines may only be called
 * after available() returns true, and the round-key rows must be 16-byte aligned because they are
 * read with aligned loads.
 */
#include "encengine/ciphers/AESHardware.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include "encengine/foundation/Pack.h"

// The target attribute allows AES and SSE4.1 instructions in functions of a build that is not
// compiled for them; such functions must run only on a CPU that available() accepted.
#define ENCENGINE_AESNI __attribute__((target("aes,sse4.1")))

namespace encengine::aeshw {

namespace {

struct Keys {
    // Fifteen rows hold the initial key plus up to 14 rounds; loadKeys fills only rounds + 1 of
    // them, and no instance reads beyond row R.
    __m128i k[15];
};

ENCENGINE_AESNI inline Keys loadKeys(const void* roundKeys, int rounds) noexcept {
    Keys keys;
    const auto* p = static_cast<const __m128i*>(roundKeys);
    // These are aligned loads, so roundKeys must be 16-byte aligned.
    for (int i = 0; i <= rounds; ++i)
        keys.k[i] = _mm_load_si128(p + i);
    return keys;
}

template <int R>
ENCENGINE_AESNI inline __m128i encrypt(const Keys& keys, __m128i b) noexcept {
    // The schedule is an initial AddRoundKey, then R - 1 full rounds, then a last round without
    // MixColumns.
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
    ENCENGINE_AESNI __m128i next() noexcept {
        // The first argument becomes the high lane, so memory bytes 0 to 7 receive hi in
        // big-endian order, followed by lo.
        const __m128i b = _mm_set_epi64x(static_cast<long long>(__builtin_bswap64(lo)),
                                         static_cast<long long>(__builtin_bswap64(hi)));
        // The carry moves into hi when lo wraps; for example, lo = 0xFFFFFFFFFFFFFFFF becomes 0
        // and hi increases by one, and all ones wraps to zero.
        if (++lo == 0) ++hi;
        return b;
    }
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
    // Each pass consumes 8 blocks (128 bytes). Every round is applied to all 8 blocks before the
    // next round begins, so the independent aesenc instructions can overlap.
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
        // All eight input blocks are loaded before any store, so out may be the same buffer as in.
        __m128i d[8];
        for (int i = 0; i < 8; ++i)
            d[i] = load(in + 16 * i);
        for (int i = 0; i < 8; ++i)
            store(out + 16 * i, _mm_xor_si128(b[i], d[i]));
    }
    // The remaining blocks run one at a time. For example, 19 blocks run as two passes of 8
    // followed by 3 single blocks, and the counter advances by 19.
    for (; blocks > 0; --blocks, in += 16, out += 16) {
        store(out, _mm_xor_si128(encrypt<R>(keys, c.next()), load(in)));
    }
    c.store(counter);
}

template <int R>
ENCENGINE_AESNI void cbcMacRounds(const Keys& keys, std::int8_t* chain, const std::int8_t* in,
                                  std::size_t blocks) noexcept {
    // Each step computes y = E(y xor block), so each block depends on the previous one; the final
    // y goes back into chain.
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
    Counter c(counter);
    __m128i y = load(chain);
    // The pending block is absorbed at the start of the next step, so the block from the last step
    // stays in pending after the call returns and is carried into the next call.
    __m128i p = load(pending);
    for (; blocks > 0; --blocks, in += 16, out += 16) {
        __m128i x = _mm_xor_si128(c.next(), keys.k[0]);
        // The MAC absorbs the block from the previous step, not the block being processed now.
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
        // macOutput chooses whether the MAC covers the output e or the input d.
        p = macOutput ? e : d;
    }
    store(chain, y);
    store(pending, p);
    c.store(counter);
}

// Any round count other than 10 or 12 runs the 14-round instance.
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
    // The CPU check runs once, during initialisation of the static.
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
        // The runtime flag becomes a template argument, so the choice is not made per block.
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
    // The rows are loaded directly on each round instead of copied with loadKeys.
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
    const auto* k = static_cast<const __m128i*>(roundKeys);
    // Decryption starts from row R and walks down to row 0. aesdec applies InvMixColumns, so the
    // middle rows must be in the equivalent-inverse-cipher form.
    __m128i b = _mm_xor_si128(load(in), _mm_load_si128(k + R));
#pragma GCC unroll 14
    for (int r = R - 1; r > 0; --r)
        b = _mm_aesdec_si128(b, _mm_load_si128(k + r));
    store(out, _mm_aesdeclast_si128(b, _mm_load_si128(k)));
}

}  // namespace

// Any round count other than 10 or 12 selects the 14-round function.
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

// On non-x86 targets the stubs report no hardware, so callers that check available() never reach
// the no-op functions; blockFunction returns null.
bool available() noexcept {
    return false;
}
BlockFunction blockFunction(int, bool) noexcept {
    return nullptr;
}
void ctr(const void*, int, std::int8_t*, const std::int8_t*, std::int8_t*, std::size_t) noexcept {}
void cbcMac(const void*, int, std::int8_t*, const std::int8_t*, std::size_t) noexcept {}
void ctrCbcMac(const void*, int, std::int8_t*, std::int8_t*, std::int8_t*, const std::int8_t*,
               std::int8_t*, std::size_t, bool) noexcept {}

}  // namespace encengine::aeshw

#endif
