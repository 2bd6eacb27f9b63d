/*
 * Implements the Threefish tweakable block cipher at 256, 512 and 1024 bits, plus whole-block CTR,
 * CBC-MAC and combined CTR/CBC-MAC paths and a one-call Skein UBI step. init turns key and tweak
 * bytes into little-endian words and builds two schedules: the doubled key array kw (key, parity
 * word, key) and the five-word tweak array t. Every block path reads these schedules through the
 * Rounds template of the engine's size, picked at run time either by withSize or by the nested
 * cipher object made in the constructor. Rounds keeps a block's words in local variables and
 * renames them from round to round through compile-time layouts instead of permuting them.
 * processBlock and the bulk paths need keySet, which setKey and encryptFeedForward set;
 * encryptFeedForward also rewrites kw and t.
 */
#include "encengine/ciphers/threefish/ThreefishEngine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/Pack.h"
#include "encengine/foundation/TweakableBlockCipherParameters.h"

// Block and key words move between memory and general registers one at a time. Vectorised
// copies of a few words, just written or soon read as single words, stall store forwarding and
// cost more than the copies themselves.
#if !defined(__clang__)
#pragma GCC optimize("no-tree-vectorize")
#endif

namespace encengine {

namespace {

using u64 = std::uint64_t;

// Index tables that turn a subkey number s into s mod (Nw + 1) and s mod 3, so the key schedule
// reads the doubled key array and the five-word tweak array without a division per subkey.
template <int M>
constexpr std::array<int, ThreefishEngine::MAX_ROUNDS> modTable() {
    // Entry i holds i % M, so for example MOD5[7] = 2; an index lookup replaces a division.
    std::array<int, ThreefishEngine::MAX_ROUNDS> table{};
    for (int i = 0; i < ThreefishEngine::MAX_ROUNDS; ++i)
        table[static_cast<std::size_t>(i)] = i % M;
    return table;
}
// M is Nw + 1 for the key tables (5, 9 and 17 for 4, 8 and 16 words) and 3 for the tweak table.
constexpr auto MOD9 = modTable<9>();
constexpr auto MOD17 = modTable<17>();
constexpr auto MOD5 = modTable<5>();
constexpr auto MOD3 = modTable<3>();

// Where logical word i of round d (d = 0..8 within an eight-round step) lives among the local
// variables. Skein 1.3 permutes the words after every round; renaming the variables instead of
// moving them turns the permutation into compile-time indices.
template <int Nw>
using Layout = std::array<std::array<int, Nw>, 9>;

template <int Nw>
constexpr Layout<Nw> makeLayout(const std::array<int, Nw>& permutation) {
    // at[d][i] is the variable holding logical word i before round d. Each round makes logical
    // word i the word that stood at permutation[i], hence at[d+1][i] = at[d][permutation[i]]. For
    // {0,3,2,1}, at[1] = {0,3,2,1} and at[2] is the identity again.
    Layout<Nw> at{};
    for (int i = 0; i < Nw; ++i)
        at[0][static_cast<std::size_t>(i)] = i;
    for (std::size_t d = 0; d < 8; ++d) {
        for (std::size_t i = 0; i < Nw; ++i)
            at[d + 1][i] = at[d][static_cast<std::size_t>(permutation[i])];
    }
    return at;
}

template <int Nw>
constexpr bool isIdentity(const std::array<int, Nw>& at) {
    // The loop body starts again from at[0], so at[8] must equal it, or the next eight-round step
    // would read the wrong variables.
    for (int i = 0; i < Nw; ++i) {
        if (at[static_cast<std::size_t>(i)] != i) return false;
    }
    return true;
}

// The round functions of one block size, straight-line: eight rounds and two subkey injections
// per loop step, words in local variables. C supplies words, rounds, rotation and permutation.
// Encryption, the direction Skein and the modes run, has its loop unrolled completely, so that
// the subkey indices become constants; decryption keeps the loop.
template <class C>
struct Rounds {
    static constexpr int Nw = C::words;
    static constexpr Layout<Nw> at = makeLayout<Nw>(C::permutation);
    static_assert(isIdentity<Nw>(at[8]), "eight rounds must bring every word back to its place");
    // One subkey is added before the first round and one after every fourth round; rounds = 72
    // gives 19 subkeys, numbered 0 to 18.
    static constexpr int subkeys = C::rounds / 4 + 1;
    // The key schedule repeats every Nw + 1 subkeys, so modKey is the table for that modulus.
    static constexpr const auto& modKey = Nw == 4 ? MOD5 : Nw == 8 ? MOD9 : MOD17;

    // One MIX per word pair J of round D, on the pair's current variables. The first word gains
    // the second, and the second becomes its own rotation by R(D,J) XOR the new first word.
    // Unsigned arithmetic wraps mod 2^64.
    template <int D, std::size_t... J>
    [[gnu::always_inline]] static inline void mix(u64* v, std::index_sequence<J...>) {
        ((v[at[D][2 * J]] += v[at[D][2 * J + 1]],
          v[at[D][2 * J + 1]] =
              std::rotl(v[at[D][2 * J + 1]], C::rotation[D][J]) ^ v[at[D][2 * J]]),
         ...);
    }
    // Inverts mix by undoing its steps in reverse order: XOR the first word out of the second and
    // rotate back, then subtract the recovered second word from the first.
    template <int D, std::size_t... J>
    [[gnu::always_inline]] static inline void unmix(u64* v, std::index_sequence<J...>) {
        ((v[at[D][2 * J + 1]] = std::rotr(v[at[D][2 * J + 1]] ^ v[at[D][2 * J]], C::rotation[D][J]),
          v[at[D][2 * J]] -= v[at[D][2 * J + 1]]),
         ...);
    }
    template <int D>
    [[gnu::always_inline]] static inline void round(u64* v) {
        mix<D>(v, std::make_index_sequence<Nw / 2>{});
    }
    template <int D>
    [[gnu::always_inline]] static inline void unround(u64* v) {
        unmix<D>(v, std::make_index_sequence<Nw / 2>{});
    }

    // Subkey s: key words k[(s + i) mod (Nw + 1)], tweak words t[s mod 3] and t[(s + 1) mod 3]
    // on words Nw-3 and Nw-2, and s itself on the last word.
    template <int P, std::size_t... I>
    [[gnu::always_inline]] static inline void inject(u64* v, const u64* kw, const u64* t, int s,
                                                     std::index_sequence<I...>) {
        // k points into the doubled key array at s mod (Nw + 1), so k[0..Nw-1] are the subkey's
        // key words with no wrapping. For example, Nw = 4 and s = 3 read kw[3], kw[4] (the parity
        // word), kw[5] = key[0] and kw[6] = key[1].
        const u64* k = kw + modKey[static_cast<std::size_t>(s)];
        // tw[0] and tw[1] are t[s mod 3] and t[(s + 1) mod 3]; for example, s = 2 reads t[2] = t0
        // XOR t1 and t[3] = t0.
        const u64* tw = t + MOD3[static_cast<std::size_t>(s)];
        ((v[at[P][I]] += k[I]), ...);
        v[at[P][Nw - 3]] += tw[0];
        v[at[P][Nw - 2]] += tw[1];
        v[at[P][Nw - 1]] += static_cast<u64>(s);
    }
    template <int P, std::size_t... I>
    [[gnu::always_inline]] static inline void eject(u64* v, const u64* kw, const u64* t, int s,
                                                    std::index_sequence<I...>) {
        // Same offsets as inject, so eject of subkey s exactly undoes inject of subkey s.
        const u64* k = kw + modKey[static_cast<std::size_t>(s)];
        const u64* tw = t + MOD3[static_cast<std::size_t>(s)];
        ((v[at[P][I]] -= k[I]), ...);
        v[at[P][Nw - 3]] -= tw[0];
        v[at[P][Nw - 2]] -= tw[1];
        v[at[P][Nw - 1]] -= static_cast<u64>(s);
    }

    template <std::size_t... I>
    [[gnu::always_inline]] static inline void load(u64* v, const std::int64_t* in,
                                                   std::index_sequence<I...>) {
        ((v[I] = static_cast<u64>(in[I])), ...);
    }
    template <std::size_t... I>
    [[gnu::always_inline]] static inline void copy(const u64* from, u64* to,
                                                   std::index_sequence<I...>) {
        ((to[I] = from[I]), ...);
    }
    template <std::size_t... I>
    [[gnu::always_inline]] static inline void store(const u64* v, std::int64_t* out,
                                                    std::index_sequence<I...>) {
        ((out[I] = static_cast<std::int64_t>(v[I])), ...);
    }

    [[gnu::always_inline]] static inline void encryptWords(const u64* kw, const u64* t, u64* v) {
        constexpr auto words = std::make_index_sequence<Nw>{};
        inject<0>(v, kw, t, 0, words);
#pragma GCC unroll 10
        // Each step runs eight rounds, injecting subkey s after the fourth round and s + 1 after
        // the eighth. rounds = 72 gives s = 1, 3, ..., 17: nine steps, ending with subkey 18. The
        // unroll count of 10 takes up to ten steps, that is, up to 80 rounds.
        for (int s = 1; s < subkeys; s += 2) {
            round<0>(v);
            round<1>(v);
            round<2>(v);
            round<3>(v);
            // After four rounds the variables are permuted, so the injection has to go through
            // at[4].
            inject<4>(v, kw, t, s, words);
            round<4>(v);
            round<5>(v);
            round<6>(v);
            round<7>(v);
            // at[8] is the identity, so the next step's round<0> finds each word where it expects
            // it.
            inject<8>(v, kw, t, s + 1, words);
        }
    }

    [[gnu::always_inline]] static inline void decryptWords(const u64* kw, const u64* t, u64* v) {
        constexpr auto words = std::make_index_sequence<Nw>{};
        // Walks the encryption steps backwards. With subkeys - 1 = 18, s runs 18, 16, ..., 2; each
        // step removes subkey s, undoes rounds 7..4, removes s - 1 and undoes rounds 3..0, and
        // subkey 0 is removed last.
        for (int s = subkeys - 1; s > 1; s -= 2) {
            eject<8>(v, kw, t, s, words);
            unround<7>(v);
            unround<6>(v);
            unround<5>(v);
            unround<4>(v);
            eject<4>(v, kw, t, s - 1, words);
            unround<3>(v);
            unround<2>(v);
            unround<1>(v);
            unround<0>(v);
        }
        eject<0>(v, kw, t, 0, words);
    }

    // Out of line, so that each size has one copy of its unrolled rounds per direction. The words
    // are worked on in a local array, which the compiler keeps in registers: `block` might alias
    // the schedules as far as it knows.
    [[gnu::noinline]] static void encryptInPlace(const u64* kw, const u64* t, u64* block) {
        u64 v[Nw];
        copy(block, v, std::make_index_sequence<Nw>{});
        encryptWords(kw, t, v);
        copy(v, block, std::make_index_sequence<Nw>{});
    }
    [[gnu::noinline]] static void decryptInPlace(const u64* kw, const u64* t, u64* block) {
        u64 v[Nw];
        copy(block, v, std::make_index_sequence<Nw>{});
        decryptWords(kw, t, v);
        copy(v, block, std::make_index_sequence<Nw>{});
    }

    // in and out may be the same array, because every word is loaded into v before any is stored.
    static void encrypt(const u64* kw, const u64* t, const std::int64_t* in, std::int64_t* out) {
        constexpr auto words = std::make_index_sequence<Nw>{};
        u64 v[Nw];
        load(v, in, words);
        encryptInPlace(kw, t, v);
        store(v, out, words);
    }

    static void decrypt(const u64* kw, const u64* t, const std::int64_t* in, std::int64_t* out) {
        constexpr auto words = std::make_index_sequence<Nw>{};
        u64 v[Nw];
        load(v, in, words);
        decryptInPlace(kw, t, v);
        store(v, out, words);
    }

    // Skein's UBI step in one piece: the key and tweak schedules as setKey and setTweak build
    // them, then out = E(block) XOR block, block being Nw little-endian words.
    template <std::size_t... I>
    static void feedForward(u64* kw, u64* t, const u64* key, const u64* tweak,
                            const std::int8_t* block, std::int64_t* out,
                            std::index_sequence<I...>) {
        // Key schedule as setKey builds it: kw = key, parity word, key again, where the parity
        // word is C_240 XOR all key words.
        u64 parity = static_cast<u64>(ThreefishEngine::C_240);
        ((kw[I] = key[I], kw[Nw + 1 + I] = key[I], parity ^= key[I]), ...);
        kw[Nw] = parity;
        // Tweak schedule as setTweak builds it: t0, t1, t0 XOR t1, t0, t1. Both schedules are
        // written into the engine's own arrays, not into temporaries.
        t[0] = t[3] = tweak[0];
        t[1] = t[4] = tweak[1];
        t[2] = tweak[0] ^ tweak[1];
        // m keeps the plaintext words for the final XOR, because the rounds overwrite v.
        const u64 m[Nw] = {Pack::loadLE64(block + 8 * I)...};
        u64 v[Nw] = {m[I]...};
        encryptWords(kw, t, v);  // inlined: Skein's chain stays in registers from block to result
        ((out[I] = static_cast<std::int64_t>(v[I] ^ m[I])), ...);
    }
};

// The whole-block paths over one block size; f is the block function of the engine's direction.
template <class C>
struct Kernels {
    static constexpr int Nw = C::words;
    // B is the block size in bytes: 32, 64 or 128.
    static constexpr int B = 8 * Nw;
    using F = void (*)(const u64*, const u64*, u64*);
    static constexpr auto words = std::make_index_sequence<Nw>{};

    // Little-endian, the same byte order as processBlock, so a counter or chain block means the
    // same value on both paths.
    template <std::size_t... I>
    static void loadBytes(u64* v, const std::int8_t* p, std::index_sequence<I...>) {
        ((v[I] = Pack::loadLE64(p + 8 * I)), ...);
    }
    template <std::size_t... I>
    static void storeBytes(const u64* v, std::int8_t* p, std::index_sequence<I...>) {
        (Pack::storeLE64(v[I], p + 8 * I), ...);
    }
    template <std::size_t... I>
    static void xorInto(u64* v, const u64* w, std::index_sequence<I...>) {
        ((v[I] ^= w[I]), ...);
    }
    // Big-endian increment over all B bytes: the last byte rises first, and a byte that wraps to 0
    // carries into the byte before it. For example, ... 00 FF becomes ... 01 00, and all FF wraps
    // to all zero.
    static void increment(std::int8_t* counter) {
        for (int i = B - 1; i >= 0; --i) {
            if (++counter[i] != 0) break;
        }
    }

    // The raw pointers carry no size: counter must hold B bytes, and in and out blocks * B bytes
    // each. The counter is updated in place, so the next call continues where this one stopped;
    // blocks = 0 writes nothing.
    static void ctr(F f, const u64* kw, const u64* t, std::int8_t* counter, const std::int8_t* in,
                    std::int8_t* out, std::size_t blocks) {
        u64 ks[Nw], data[Nw];
        for (std::size_t b = 0; b < blocks; ++b, in += B, out += B) {
            loadBytes(ks, counter, words);
            // The keystream is the counter enciphered by f, which follows the engine's direction.
            f(kw, t, ks);
            increment(counter);
            // in and out may be the same buffer, since each block is read whole before it is
            // written.
            loadBytes(data, in, words);
            xorInto(data, ks, words);
            storeBytes(data, out, words);
        }
        // Clears the last keystream block from the stack.
        secureWipe(ks, sizeof ks);
    }

    // chain holds the running B-byte MAC state. Each block is XORed into it and enciphered, and
    // the result is written back, so calls can be chained over a message split at block
    // boundaries; with blocks = 0, chain keeps its value.
    static void cbcMac(F f, const u64* kw, const u64* t, std::int8_t* chain, const std::int8_t* in,
                       std::size_t blocks) {
        u64 c[Nw], data[Nw];
        loadBytes(c, chain, words);
        for (std::size_t b = 0; b < blocks; ++b, in += B) {
            loadBytes(data, in, words);
            xorInto(c, data, words);
            f(kw, t, c);
        }
        storeBytes(c, chain, words);
    }

    // CTR encryption or decryption with a CBC-MAC running one block behind; pending holds the
    // block not yet absorbed into chain. macOutput chooses the side that is MACed: false keeps
    // each input block, true each output block. After the call the last block is still in pending,
    // not in chain.
    static void ctrCbcMac(F f, const u64* kw, const u64* t, std::int8_t* counter,
                          std::int8_t* chain, std::int8_t* pending, const std::int8_t* in,
                          std::int8_t* out, std::size_t blocks, bool macOutput) {
        u64 c[Nw], p[Nw], ks[Nw], data[Nw];
        loadBytes(c, chain, words);
        loadBytes(p, pending, words);
        for (std::size_t b = 0; b < blocks; ++b, in += B, out += B) {
            // Absorbs the previous block from pending before this block's keystream is made; on
            // the first call, pending holds whatever the caller put there.
            xorInto(c, p, words);
            f(kw, t, c);
            loadBytes(ks, counter, words);
            f(kw, t, ks);
            increment(counter);
            loadBytes(data, in, words);
            // Input words are taken before the XOR, so the input side is MACed.
            if (!macOutput) std::copy(data, data + Nw, p);
            xorInto(data, ks, words);
            // Output words are taken after the XOR, so the output side is MACed.
            if (macOutput) std::copy(data, data + Nw, p);
            storeBytes(data, out, words);
        }
        // Both states are written back, so the next call resumes the MAC and keeps the one-block
        // lag.
        storeBytes(c, chain, words);
        storeBytes(p, pending, words);
        secureWipe(ks, sizeof ks);
    }
};

// Views the stored signed words as unsigned, so the round arithmetic wraps mod 2^64 without signed
// overflow.
const u64* wordPtr(const LongArray& a) noexcept {
    return reinterpret_cast<const u64*>(a.data());
}

}  // namespace

// kw must have the 2 * words + 1 entries of the doubled key schedule and t its five tweak entries.
// in and out may be longer than a block, since only their first words entries are used.
void ThreefishEngine::ThreefishCipher::checkArrays(int words, const LongArray& in,
                                                   const LongArray& out) const {
    if (kw.size() != static_cast<std::size_t>(2 * words + 1) || t.size() != 5) {
        throw InvalidArgumentError();
    }
    if (in.size() < static_cast<std::size_t>(words))
        throw DataLengthException("Input buffer too short");
    if (out.size() < static_cast<std::size_t>(words))
        throw DataLengthException("Output buffer too short");
}

namespace {

// The round functions of a nested cipher class, from its words, rounds, rotations and
// permutation.
template <class Self>
class RoundFunctions : public ThreefishEngine::ThreefishCipher {
public:
    using ThreefishCipher::ThreefishCipher;

    // Self is the concrete cipher class; it supplies words, rounds, rotation and permutation at
    // compile time to one Rounds instantiation.
    void encryptBlock(const LongArray& in, LongArray& out) override {
        checkArrays(Self::words, in, out);
        Rounds<Self>::encrypt(wordPtr(kw), wordPtr(t), in.data(), out.data());
    }
    void decryptBlock(const LongArray& in, LongArray& out) override {
        checkArrays(Self::words, in, out);
        Rounds<Self>::decrypt(wordPtr(kw), wordPtr(t), in.data(), out.data());
    }
};

}  // namespace

// Skein 1.3, table 4 (rotation constants R(d,j)) and table 3 (word permutation).
class ThreefishEngine::Threefish256Cipher final
    : public RoundFunctions<ThreefishEngine::Threefish256Cipher> {
public:
    // R(d, j) is the rotation applied to pair j in round d of each eight-round step.
    static constexpr int ROTATION_0_0 = 14, ROTATION_0_1 = 16;
    static constexpr int ROTATION_1_0 = 52, ROTATION_1_1 = 57;
    static constexpr int ROTATION_2_0 = 23, ROTATION_2_1 = 40;
    static constexpr int ROTATION_3_0 = 5, ROTATION_3_1 = 37;
    static constexpr int ROTATION_4_0 = 25, ROTATION_4_1 = 33;
    static constexpr int ROTATION_5_0 = 46, ROTATION_5_1 = 12;
    static constexpr int ROTATION_6_0 = 58, ROTATION_6_1 = 22;
    static constexpr int ROTATION_7_0 = 32, ROTATION_7_1 = 32;

    static constexpr int words = 4;
    static constexpr int rounds = ROUNDS_256;
    static constexpr int rotation[8][2] = {
        {ROTATION_0_0, ROTATION_0_1}, {ROTATION_1_0, ROTATION_1_1}, {ROTATION_2_0, ROTATION_2_1},
        {ROTATION_3_0, ROTATION_3_1}, {ROTATION_4_0, ROTATION_4_1}, {ROTATION_5_0, ROTATION_5_1},
        {ROTATION_6_0, ROTATION_6_1}, {ROTATION_7_0, ROTATION_7_1}};
    // After each round, logical word i is the word that stood at position permutation[i]; this
    // permutation is its own inverse.
    static constexpr std::array<int, 4> permutation = {0, 3, 2, 1};

    using RoundFunctions::RoundFunctions;
};

class ThreefishEngine::Threefish512Cipher final
    : public RoundFunctions<ThreefishEngine::Threefish512Cipher> {
public:
    static constexpr int ROTATION_0_0 = 46, ROTATION_0_1 = 36, ROTATION_0_2 = 19, ROTATION_0_3 = 37;
    static constexpr int ROTATION_1_0 = 33, ROTATION_1_1 = 27, ROTATION_1_2 = 14, ROTATION_1_3 = 42;
    static constexpr int ROTATION_2_0 = 17, ROTATION_2_1 = 49, ROTATION_2_2 = 36, ROTATION_2_3 = 39;
    static constexpr int ROTATION_3_0 = 44, ROTATION_3_1 = 9, ROTATION_3_2 = 54, ROTATION_3_3 = 56;
    static constexpr int ROTATION_4_0 = 39, ROTATION_4_1 = 30, ROTATION_4_2 = 34, ROTATION_4_3 = 24;
    static constexpr int ROTATION_5_0 = 13, ROTATION_5_1 = 50, ROTATION_5_2 = 10, ROTATION_5_3 = 17;
    static constexpr int ROTATION_6_0 = 25, ROTATION_6_1 = 29, ROTATION_6_2 = 39, ROTATION_6_3 = 43;
    static constexpr int ROTATION_7_0 = 8, ROTATION_7_1 = 35, ROTATION_7_2 = 56, ROTATION_7_3 = 22;

    static constexpr int words = 8;
    static constexpr int rounds = ROUNDS_512;
    static constexpr int rotation[8][4] = {
        {ROTATION_0_0, ROTATION_0_1, ROTATION_0_2, ROTATION_0_3},
        {ROTATION_1_0, ROTATION_1_1, ROTATION_1_2, ROTATION_1_3},
        {ROTATION_2_0, ROTATION_2_1, ROTATION_2_2, ROTATION_2_3},
        {ROTATION_3_0, ROTATION_3_1, ROTATION_3_2, ROTATION_3_3},
        {ROTATION_4_0, ROTATION_4_1, ROTATION_4_2, ROTATION_4_3},
        {ROTATION_5_0, ROTATION_5_1, ROTATION_5_2, ROTATION_5_3},
        {ROTATION_6_0, ROTATION_6_1, ROTATION_6_2, ROTATION_6_3},
        {ROTATION_7_0, ROTATION_7_1, ROTATION_7_2, ROTATION_7_3}};
    // Eight applications of this permutation must give the identity, and the static_assert in
    // Rounds checks this.
    static constexpr std::array<int, 8> permutation = {2, 1, 4, 7, 6, 5, 0, 3};

    using RoundFunctions::RoundFunctions;
};

class ThreefishEngine::Threefish1024Cipher final
    : public RoundFunctions<ThreefishEngine::Threefish1024Cipher> {
public:
    static constexpr int ROTATION_0_0 = 24, ROTATION_0_1 = 13, ROTATION_0_2 = 8, ROTATION_0_3 = 47;
    static constexpr int ROTATION_0_4 = 8, ROTATION_0_5 = 17, ROTATION_0_6 = 22, ROTATION_0_7 = 37;
    static constexpr int ROTATION_1_0 = 38, ROTATION_1_1 = 19, ROTATION_1_2 = 10, ROTATION_1_3 = 55;
    static constexpr int ROTATION_1_4 = 49, ROTATION_1_5 = 18, ROTATION_1_6 = 23, ROTATION_1_7 = 52;
    static constexpr int ROTATION_2_0 = 33, ROTATION_2_1 = 4, ROTATION_2_2 = 51, ROTATION_2_3 = 13;
    static constexpr int ROTATION_2_4 = 34, ROTATION_2_5 = 41, ROTATION_2_6 = 59, ROTATION_2_7 = 17;
    static constexpr int ROTATION_3_0 = 5, ROTATION_3_1 = 20, ROTATION_3_2 = 48, ROTATION_3_3 = 41;
    static constexpr int ROTATION_3_4 = 47, ROTATION_3_5 = 28, ROTATION_3_6 = 16, ROTATION_3_7 = 25;
    static constexpr int ROTATION_4_0 = 41, ROTATION_4_1 = 9, ROTATION_4_2 = 37, ROTATION_4_3 = 31;
    static constexpr int ROTATION_4_4 = 12, ROTATION_4_5 = 47, ROTATION_4_6 = 44, ROTATION_4_7 = 30;
    static constexpr int ROTATION_5_0 = 16, ROTATION_5_1 = 34, ROTATION_5_2 = 56, ROTATION_5_3 = 51;
    static constexpr int ROTATION_5_4 = 4, ROTATION_5_5 = 53, ROTATION_5_6 = 42, ROTATION_5_7 = 41;
    static constexpr int ROTATION_6_0 = 31, ROTATION_6_1 = 44, ROTATION_6_2 = 47, ROTATION_6_3 = 46;
    static constexpr int ROTATION_6_4 = 19, ROTATION_6_5 = 42, ROTATION_6_6 = 44, ROTATION_6_7 = 25;
    static constexpr int ROTATION_7_0 = 9, ROTATION_7_1 = 48, ROTATION_7_2 = 35, ROTATION_7_3 = 52;
    static constexpr int ROTATION_7_4 = 23, ROTATION_7_5 = 31, ROTATION_7_6 = 37, ROTATION_7_7 = 20;

    static constexpr int words = 16;
    static constexpr int rounds = ROUNDS_1024;
    static constexpr int rotation[8][8] = {
        {ROTATION_0_0, ROTATION_0_1, ROTATION_0_2, ROTATION_0_3, ROTATION_0_4, ROTATION_0_5,
         ROTATION_0_6, ROTATION_0_7},
        {ROTATION_1_0, ROTATION_1_1, ROTATION_1_2, ROTATION_1_3, ROTATION_1_4, ROTATION_1_5,
         ROTATION_1_6, ROTATION_1_7},
        {ROTATION_2_0, ROTATION_2_1, ROTATION_2_2, ROTATION_2_3, ROTATION_2_4, ROTATION_2_5,
         ROTATION_2_6, ROTATION_2_7},
        {ROTATION_3_0, ROTATION_3_1, ROTATION_3_2, ROTATION_3_3, ROTATION_3_4, ROTATION_3_5,
         ROTATION_3_6, ROTATION_3_7},
        {ROTATION_4_0, ROTATION_4_1, ROTATION_4_2, ROTATION_4_3, ROTATION_4_4, ROTATION_4_5,
         ROTATION_4_6, ROTATION_4_7},
        {ROTATION_5_0, ROTATION_5_1, ROTATION_5_2, ROTATION_5_3, ROTATION_5_4, ROTATION_5_5,
         ROTATION_5_6, ROTATION_5_7},
        {ROTATION_6_0, ROTATION_6_1, ROTATION_6_2, ROTATION_6_3, ROTATION_6_4, ROTATION_6_5,
         ROTATION_6_6, ROTATION_6_7},
        {ROTATION_7_0, ROTATION_7_1, ROTATION_7_2, ROTATION_7_3, ROTATION_7_4, ROTATION_7_5,
         ROTATION_7_6, ROTATION_7_7}};
    static constexpr std::array<int, 16> permutation = {0,  9, 2,  13, 6,  11, 4, 15,
                                                        10, 7, 12, 3,  14, 5,  8, 1};

    using RoundFunctions::RoundFunctions;
};

namespace {

// Runs inside the member initialisers, so an invalid size throws before the engine exists.
int checkedBlocksize(int bits) {
    if (bits != ThreefishEngine::BLOCKSIZE_256 && bits != ThreefishEngine::BLOCKSIZE_512 &&
        bits != ThreefishEngine::BLOCKSIZE_1024) {
        throw InvalidArgumentError(
            "Invalid blocksize - Threefish is defined with block size of 256, 512, or 1024 bits");
    }
    return bits;
}

}  // namespace

// blocksizeWords is bits / 64. For example, 256 gives 4 words and a 9-entry kw, and 1024 gives 16
// words and 33 entries.
ThreefishEngine::ThreefishEngine(int blocksizeBits)
    : blocksizeBytes(checkedBlocksize(blocksizeBits) / 8),
      blocksizeWords(blocksizeBits / 64),
      currentBlock(static_cast<std::size_t>(blocksizeWords)),
      t(5),
      kw(static_cast<std::size_t>(2 * blocksizeWords + 1)) {
    switch (blocksizeBits) {
        case BLOCKSIZE_256:
            cipher = std::make_unique<Threefish256Cipher>(kw, t);
            break;
        case BLOCKSIZE_512:
            cipher = std::make_unique<Threefish512Cipher>(kw, t);
            break;
        // Only 1024 reaches this branch, because checkedBlocksize has refused every other value.
        default:
            cipher = std::make_unique<Threefish1024Cipher>(kw, t);
            break;
    }
}

// Wipes the key schedule and the last block worked on by processBlock.
ThreefishEngine::~ThreefishEngine() {
    secureWipe(kw);
    secureWipe(currentBlock);
}

// Accepts TweakableBlockCipherParameters (a key plus an optional tweak) or a bare KeyParameter;
// anything else throws.
void ThreefishEngine::init(bool forEncryption, const CipherParametersPtr& params) {
    if (!params) throw NullReferenceError("Threefish init: parameters are null");
    const ByteArray* keyBytes = nullptr;
    const ByteArray* tweakBytes = nullptr;
    if (auto tweakable = std::dynamic_pointer_cast<TweakableBlockCipherParameters>(params)) {
        if (!tweakable->getKey()) throw NullReferenceError("Threefish init: key parameter is null");
        keyBytes = &tweakable->getKey()->getKey();
        // Null when no tweak is given; t then keeps what an earlier init or encryptFeedForward
        // left in it.
        tweakBytes = tweakable->getTweak().get();
    } else if (auto key = std::dynamic_pointer_cast<KeyParameter>(params)) {
        keyBytes = &key->getKey();
    } else {
        throw InvalidArgumentError("Invalid parameter passed to Threefish init - " +
                                   params->getClassName());
    }

    // Every check before any change, so a failed init leaves the engine as it was.
    if (keyBytes->size() != static_cast<std::size_t>(blocksizeBytes)) {
        throw InvalidArgumentError("Threefish key must be same size as block (" +
                                   std::to_string(blocksizeBytes) + " bytes)");
    }
    if (tweakBytes && tweakBytes->size() != TWEAK_SIZE_BYTES) {
        throw InvalidArgumentError("Threefish tweak must be " + std::to_string(TWEAK_SIZE_BYTES) +
                                   " bytes");
    }

    // Key bytes become little-endian 64-bit words: bytes 8i..8i+7 form word i, with byte 8i as the
    // lowest.
    LongArray keyWords(static_cast<std::size_t>(blocksizeWords));
    for (int i = 0; i < blocksizeWords; ++i)
        keyWords[static_cast<std::size_t>(i)] = bytesToWord(*keyBytes, 8 * i);
    LongArray tweakWords;
    // The tweak becomes two words, from bytes 0..7 and 8..15.
    if (tweakBytes) tweakWords = {bytesToWord(*tweakBytes, 0), bytesToWord(*tweakBytes, 8)};
    init(forEncryption, &keyWords, tweakBytes ? &tweakWords : nullptr);
    // The temporary word copy of the key is wiped once the schedule holds it.
    secureWipe(keyWords);
}

// A null key or tweak leaves that schedule as it was; with a null key, only the direction changes
// and keySet keeps its earlier value.
void ThreefishEngine::init(bool forEncryption, const LongArray* key, const LongArray* tweak) {
    // Both lengths are checked before anything is stored, so a failed init changes nothing.
    if (key && key->size() != static_cast<std::size_t>(blocksizeWords)) {
        throw InvalidArgumentError("Threefish key must be same size as block (" +
                                   std::to_string(blocksizeWords) + " words)");
    }
    if (tweak && tweak->size() != TWEAK_SIZE_WORDS) {
        throw InvalidArgumentError("Tweak must be " + std::to_string(TWEAK_SIZE_WORDS) + " words.");
    }
    this->forEncryption = forEncryption;
    if (key) setKey(*key);
    if (tweak) setTweak(*tweak);
}

// kw for Nw words is key[0..Nw-1], then the parity word, then key[0..Nw-1] again: 2Nw + 1 entries.
// Any Nw consecutive entries from offset s mod (Nw + 1) are then the subkey's key words in order.
void ThreefishEngine::setKey(const LongArray& key) {
    const auto nw = static_cast<std::size_t>(blocksizeWords);
    // The parity word is C_240 XOR every key word, computed in unsigned arithmetic.
    u64 parity = static_cast<u64>(C_240);
    for (std::size_t i = 0; i < nw; ++i) {
        kw[i] = key[i];
        kw[nw + 1 + i] = key[i];
        parity ^= static_cast<u64>(key[i]);
    }
    kw[nw] = static_cast<std::int64_t>(parity);
    keySet = true;
}

// Five entries t0, t1, t0 XOR t1, t0, t1: the pair at offset s mod 3 is the two tweak words that
// subkey s needs, with no wrapping.
void ThreefishEngine::setTweak(const LongArray& tweak) {
    t[0] = tweak[0];
    t[1] = tweak[1];
    t[2] = tweak[0] ^ tweak[1];
    t[3] = tweak[0];
    t[4] = tweak[1];
}

// For example, a 64-byte block gives Threefish-512.
std::string ThreefishEngine::getAlgorithmName() const {
    return "Threefish-" + std::to_string(blocksizeBytes * 8);
}

int ThreefishEngine::processBlock(const ByteArray& in, int inOff, ByteArray& out, int outOff) {
    // Offsets and sizes are compared in 64 bits, so offset + block size cannot overflow int.
    if (static_cast<std::int64_t>(outOff) + blocksizeBytes >
        static_cast<std::int64_t>(out.size())) {
        throw DataLengthException("Output buffer too short");
    }
    if (static_cast<std::int64_t>(inOff) + blocksizeBytes > static_cast<std::int64_t>(in.size())) {
        throw DataLengthException("Input buffer too short");
    }
    checkRange(out, outOff, blocksizeBytes);
    checkRange(in, inOff, blocksizeBytes);

    // The block is read little-endian into currentBlock and worked in place, so in and out may be
    // the same array or overlap.
    const std::int8_t* src = in.data() + inOff;
    for (int i = 0; i < blocksizeWords; ++i) {
        currentBlock[static_cast<std::size_t>(i)] =
            static_cast<std::int64_t>(Pack::loadLE64(src + 8 * i));
    }
    // The same array serves as input and output, because the cipher paths load every word before
    // storing any.
    processBlock(currentBlock, currentBlock);
    std::int8_t* dst = out.data() + outOff;
    for (int i = 0; i < blocksizeWords; ++i) {
        Pack::storeLE64(static_cast<u64>(currentBlock[static_cast<std::size_t>(i)]), dst + 8 * i);
    }
    // Returns a count of bytes, whereas the word overload returns a count of words.
    return blocksizeBytes;
}

// Both arrays must be exactly one block of words. This overload throws until keySet has been set,
// by setKey or by encryptFeedForward.
int ThreefishEngine::processBlock(const LongArray& in, LongArray& out) {
    if (!keySet) throw InvalidStateError("Threefish engine not initialised");
    if (in.size() != static_cast<std::size_t>(blocksizeWords))
        throw DataLengthException("Input buffer too short");
    if (out.size() != static_cast<std::size_t>(blocksizeWords))
        throw DataLengthException("Output buffer too short");
    if (forEncryption) {
        cipher->encryptBlock(in, out);
    } else {
        cipher->decryptBlock(in, out);
    }
    return blocksizeWords;
}

// Calls run with the Rounds and Kernels of this engine's size.
template <class Run>
void ThreefishEngine::withSize(Run run) {
    // Maps the run-time size to compile-time instances; the default covers 16 words, the only
    // other size the constructor allows.
    switch (blocksizeWords) {
        case 4:
            run(Rounds<Threefish256Cipher>{}, Kernels<Threefish256Cipher>{});
            break;
        case 8:
            run(Rounds<Threefish512Cipher>{}, Kernels<Threefish512Cipher>{});
            break;
        default:
            run(Rounds<Threefish1024Cipher>{}, Kernels<Threefish1024Cipher>{});
            break;
    }
}

// One Skein UBI block: out = E(key, tweak, block) XOR block, with the block read little-endian
// from off. kw, t, forEncryption and keySet are replaced, so later calls on this engine encrypt
// with this key and tweak.
void ThreefishEngine::encryptFeedForward(const LongArray& key, const LongArray& tweak,
                                         const ByteArray& block, int off, LongArray& out) {
    if (key.size() != static_cast<std::size_t>(blocksizeWords)) {
        throw InvalidArgumentError("Threefish key must be same size as block (" +
                                   std::to_string(blocksizeWords) + " words)");
    }
    if (tweak.size() != TWEAK_SIZE_WORDS) {
        throw InvalidArgumentError("Tweak must be " + std::to_string(TWEAK_SIZE_WORDS) + " words.");
    }
    checkRange(block, off, blocksizeBytes);
    if (out.size() != static_cast<std::size_t>(blocksizeWords))
        throw DataLengthException("Output buffer too short");

    // Set only after every check has passed, so a throw above leaves the engine unchanged.
    forEncryption = true;
    keySet = true;
    auto* k = reinterpret_cast<u64*>(kw.data());
    auto* tw = reinterpret_cast<u64*>(t.data());
    const std::int8_t* m = block.data() + off;
    // decltype(rounds)::Nw gives the index sequence over which feedForward is unrolled.
    withSize([&](auto rounds, auto) {
        rounds.feedForward(k, tw, wordPtr(key), wordPtr(tweak), m, out.data(),
                           std::make_index_sequence<decltype(rounds)::Nw>{});
    });
}

// counter needs blocksizeBytes bytes, and in and out need blocks times that. The keystream comes
// from the block function of the current direction.
void ThreefishEngine::ctrBlocks(std::int8_t* counter, const std::int8_t* in, std::int8_t* out,
                                std::size_t blocks) {
    if (!keySet) throw InvalidStateError("Threefish engine not initialised");
    withSize([&](auto rounds, auto kernels) {
        using R = decltype(rounds);
        kernels.ctr(forEncryption ? &R::encryptInPlace : &R::decryptInPlace, wordPtr(kw),
                    wordPtr(t), counter, in, out, blocks);
    });
}

// chain is one block, read and updated in place; in holds blocks whole blocks.
void ThreefishEngine::cbcMacBlocks(std::int8_t* chain, const std::int8_t* in, std::size_t blocks) {
    if (!keySet) throw InvalidStateError("Threefish engine not initialised");
    withSize([&](auto rounds, auto kernels) {
        using R = decltype(rounds);
        kernels.cbcMac(forEncryption ? &R::encryptInPlace : &R::decryptInPlace, wordPtr(kw),
                       wordPtr(t), chain, in, blocks);
    });
}

// pending, like counter and chain, is one block updated in place; macOutput is passed through
// unchanged to choose the MACed side.
void ThreefishEngine::ctrCbcMacBlocks(std::int8_t* counter, std::int8_t* chain,
                                      std::int8_t* pending, const std::int8_t* in, std::int8_t* out,
                                      std::size_t blocks, bool macOutput) {
    if (!keySet) throw InvalidStateError("Threefish engine not initialised");
    withSize([&](auto rounds, auto kernels) {
        using R = decltype(rounds);
        kernels.ctrCbcMac(forEncryption ? &R::encryptInPlace : &R::decryptInPlace, wordPtr(kw),
                          wordPtr(t), counter, chain, pending, in, out, blocks, macOutput);
    });
}

// Reads the little-endian word at off; for example, bytes 01 00 00 00 00 00 00 00 give 1. The
// 64-bit sum keeps off + 8 from overflowing int.
std::int64_t ThreefishEngine::bytesToWord(const ByteArray& bytes, int off) {
    if (static_cast<std::int64_t>(off) + 8 > static_cast<std::int64_t>(bytes.size()))
        throw InvalidArgumentError();
    checkRange(bytes, off, 8);
    return static_cast<std::int64_t>(Pack::loadLE64(bytes.data() + off));
}

// Inverse of bytesToWord: the lowest byte of word lands at off.
void ThreefishEngine::wordToBytes(std::int64_t word, ByteArray& bytes, int off) {
    if (static_cast<std::int64_t>(off) + 8 > static_cast<std::int64_t>(bytes.size()))
        throw InvalidArgumentError();
    checkRange(bytes, off, 8);
    Pack::storeLE64(static_cast<u64>(word), bytes.data() + off);
}

// n & 63 keeps the count in 0..63, so n = 65 rotates by 1.
std::int64_t ThreefishEngine::rotlXor(std::int64_t x, int n, std::int64_t xorWith) noexcept {
    return static_cast<std::int64_t>(std::rotl(static_cast<u64>(x), n & 63) ^
                                     static_cast<u64>(xorWith));
}

// Inverse of rotlXor for the same n and xorWith: xorRotr(rotlXor(x, n, y), n, y) == x, because the
// XOR removes y and rotr undoes rotl.
std::int64_t ThreefishEngine::xorRotr(std::int64_t x, int n, std::int64_t xorWith) noexcept {
    return static_cast<std::int64_t>(std::rotr(static_cast<u64>(x ^ xorWith), n & 63));
}

}  // namespace encengine
