/*
 * Serpent on 16-byte blocks. Every S-box is written as a bitsliced sequence of word operations,
 * templated on the word type, so one set of formulas runs on a plain 32-bit word for a single
 * block and on GCC vector words for several blocks at once. init turns the key into 132 round-key
 * words through makeWorkingKey and only then sets the direction and keyed flag. processLanes sends
 * the encryption of two or eight blocks to vector code, picked by a process-wide unit that is
 * detected once and can be lowered by limitVectorWidth. Decryption always runs block by block on
 * scalar words.
 */
#include "encengine/ciphers/engines/SerpentEngine.h"

#include <algorithm>
#include <atomic>

#include "encengine/ciphers/engines/BlockCipherChecks.h"
#include "encengine/foundation/CpuFeatures.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Pack.h"

// The formulas below are also instantiated on 256-bit vectors for functions compiled for AVX2.
// Every one of them, down to the rotations, is always inlined, also without optimisation: a
// vector handed to an out-of-line copy compiled for the baseline would cross the call under a
// different calling convention than the AVX2 caller uses, and arrive as garbage. Because no such
// call exists, GCC's note that the two conventions differ is beside the point here.
#pragma GCC diagnostic ignored "-Wpsabi"
#define ENCENGINE_FORMULA [[gnu::always_inline]] inline

namespace encengine {

namespace {

// Bitslice S-boxes: bit p of a, b, c, d is bit 0, 1, 2, 3 of the input nibble of position p,
// and bit p of y0 .. y3 bits 0 .. 3 of its output nibble. Each formula was found by a computer
// search for a short sequence of word operations that reproduces the S-box table above it; the
// published test vectors check them all. Templates, so that the same formulas can run on
// vectors of words.
// S-box 0: 3 8 15 1 10 6 5 11 14 13 4 2 7 0 9 12 (18 operations)
template <typename Word>
ENCENGINE_FORMULA void sb0(Word a, Word b, Word c, Word d, Word& y0, Word& y1, Word& y2, Word& y3) {
    const Word t4 = c ^ b;
    // ~ and the other bitwise operators act on each lane of a vector word, so the same sequence
    // serves one block or several.
    const Word t5 = ~c;
    const Word t6 = d ^ b;
    const Word t7 = b ^ a;
    const Word t8 = t7 | t6;
    const Word t9 = d | a;
    const Word t11 = t9 ^ t4;
    const Word t12 = t7 & t6;
    const Word t13 = t11 & a;
    const Word t14 = t13 ^ d;
    const Word t15 = t12 | t5;
    const Word t16 = t11 ^ t8;
    const Word t17 = t16 ^ t13;
    const Word t18 = t17 ^ t15;
    const Word t19 = t15 & t6;
    const Word t20 = t15 ^ t14;
    const Word t21 = t16 & t9;
    const Word t22 = t21 ^ t19;
    // The inputs arrive by value, so writing the outputs cannot disturb them, even though the
    // rounds and keySBox pass the same four variables as both inputs and outputs.
    y0 = t20;
    y1 = t18;
    y2 = t22;
    y3 = t11;
}

// S-box 1: 15 12 2 7 9 0 5 10 1 11 14 8 6 13 3 4 (17 operations)
template <typename Word>
ENCENGINE_FORMULA void sb1(Word a, Word b, Word c, Word d, Word& y0, Word& y1, Word& y2, Word& y3) {
    const Word t4 = b ^ a;
    const Word t5 = t4 & d;
    const Word t6 = c ^ b;
    const Word t7 = t6 ^ d;
    const Word t8 = b & a;
    const Word t9 = t5 ^ a;
    const Word t10 = ~t8;
    const Word t11 = t10 ^ t7;
    const Word t12 = t9 | t6;
    const Word t14 = t11 ^ t4;
    const Word t15 = t14 ^ t12;
    const Word t16 = t15 ^ t8;
    const Word t17 = t16 ^ t6;
    const Word t18 = t17 ^ t9;
    const Word t19 = ~t17;
    const Word t21 = t18 & t15;
    const Word t22 = t21 ^ t19;
    y0 = t22;
    y1 = t18;
    y2 = t11;
    y3 = t15;
}

// S-box 2: 8 6 7 9 3 12 10 15 13 1 14 4 0 11 5 2 (16 operations)
template <typename Word>
ENCENGINE_FORMULA void sb2(Word a, Word b, Word c, Word d, Word& y0, Word& y1, Word& y2, Word& y3) {
    const Word t4 = c ^ b;
    const Word t5 = c & a;
    const Word t6 = t5 ^ d;
    const Word t7 = t6 ^ t4;
    const Word t8 = d | a;
    const Word t9 = t8 & t7;
    const Word t10 = ~b;
    const Word t11 = t10 | t6;
    const Word t12 = c ^ a;
    const Word t13 = t9 ^ t4;
    const Word t15 = t12 ^ t11;
    const Word t16 = t12 & t10;
    const Word t17 = t13 ^ t8;
    const Word t18 = t16 ^ t13;
    const Word t19 = t15 & b;
    const Word t20 = t19 ^ t17;
    y0 = t7;
    y1 = t20;
    y2 = t18;
    y3 = t15;
}

// S-box 3: 0 15 11 8 12 9 6 3 13 1 2 4 10 7 5 14 (18 operations)
template <typename Word>
ENCENGINE_FORMULA void sb3(Word a, Word b, Word c, Word d, Word& y0, Word& y1, Word& y2, Word& y3) {
    const Word t4 = d | a;
    const Word t5 = d | b;
    const Word t6 = t5 & a;
    const Word t7 = t6 ^ c;
    const Word t8 = b | a;
    const Word t9 = t7 & t4;
    const Word t10 = t9 ^ t8;
    const Word t11 = c & b;
    const Word t13 = t10 ^ d;
    const Word t14 = t11 | t7;
    const Word t15 = t8 & t7;
    const Word t16 = d & b;
    const Word t17 = t14 ^ t13;
    const Word t18 = t16 ^ t14;
    const Word t19 = t17 ^ c;
    const Word t20 = t18 ^ t4;
    const Word t21 = t18 & t15;
    const Word t22 = t21 ^ t19;
    y0 = t22;
    y1 = t10;
    y2 = t20;
    y3 = t17;
}

// S-box 4: 1 15 8 3 12 0 11 6 2 5 4 10 9 14 7 13 (17 operations)
template <typename Word>
ENCENGINE_FORMULA void sb4(Word a, Word b, Word c, Word d, Word& y0, Word& y1, Word& y2, Word& y3) {
    const Word t4 = c | b;
    const Word t5 = d ^ b;
    const Word t6 = b ^ a;
    const Word t8 = ~d;
    const Word t9 = t6 & t5;
    const Word t10 = t9 ^ c;
    const Word t11 = t10 ^ t8;
    const Word t12 = t10 ^ a;
    const Word t13 = t11 & b;
    const Word t14 = t13 ^ t12;
    const Word t15 = t13 | t6;
    const Word t16 = t8 & t4;
    const Word t17 = t16 ^ t15;
    const Word t18 = t6 | d;
    const Word t19 = t5 | a;
    const Word t20 = t18 & t10;
    const Word t21 = t20 ^ t19;
    y0 = t11;
    y1 = t21;
    y2 = t17;
    y3 = t14;
}

// S-box 5: 15 5 2 11 4 10 9 12 0 3 14 8 13 6 7 1 (15 operations)
template <typename Word>
ENCENGINE_FORMULA void sb5(Word a, Word b, Word c, Word d, Word& y0, Word& y1, Word& y2, Word& y3) {
    const Word t5 = b ^ a;
    const Word t7 = t5 | a;
    const Word t8 = ~d;
    const Word t9 = t7 ^ c;
    const Word t10 = t8 | t5;
    const Word t11 = t10 ^ a;
    const Word t12 = t11 ^ t9;
    const Word t13 = t12 & t8;
    const Word t14 = t12 & t9;
    const Word t15 = t8 ^ t5;
    const Word t16 = t15 & t14;
    const Word t17 = t15 ^ t14;
    const Word t18 = t16 ^ t9;
    const Word t19 = t18 ^ t8;
    const Word t20 = t13 ^ t5;
    y0 = t12;
    y1 = t20;
    y2 = t17;
    y3 = t19;
}

// S-box 6: 7 2 12 5 8 4 6 11 14 9 1 15 13 3 10 0 (16 operations)
template <typename Word>
ENCENGINE_FORMULA void sb6(Word a, Word b, Word c, Word d, Word& y0, Word& y1, Word& y2, Word& y3) {
    const Word t4 = d & a;
    const Word t5 = t4 ^ c;
    const Word t6 = d ^ a;
    const Word t7 = ~t5;
    const Word t8 = t7 & a;
    const Word t9 = t7 | t6;
    const Word t11 = t7 ^ b;
    const Word t12 = t8 ^ d;
    const Word t13 = t11 & t9;
    const Word t14 = t13 ^ t12;
    const Word t15 = t13 | t6;
    const Word t16 = t8 ^ b;
    const Word t17 = t16 ^ t15;
    const Word t18 = t17 & t14;
    const Word t21 = t17 ^ t5;
    const Word t22 = t21 ^ t18;
    y0 = t14;
    y1 = t11;
    y2 = t17;
    y3 = t22;
}

// S-box 7: 1 13 15 0 14 8 2 11 7 4 12 10 9 3 5 6 (21 operations)
template <typename Word>
ENCENGINE_FORMULA void sb7(Word a, Word b, Word c, Word d, Word& y0, Word& y1, Word& y2, Word& y3) {
    const Word t4 = c ^ b;
    const Word t5 = b ^ a;
    const Word t6 = d & a;
    const Word t7 = ~t4;
    const Word t8 = t7 ^ t6;
    const Word t9 = d & c;
    const Word t10 = t4 ^ a;
    const Word t12 = t5 ^ d;
    const Word t13 = t9 | t8;
    const Word t14 = t5 & t4;
    const Word t15 = t12 & b;
    const Word t16 = t14 | t10;
    const Word t17 = t16 ^ t6;
    const Word t18 = t14 ^ t12;
    const Word t19 = t15 ^ t13;
    const Word t21 = t17 & t10;
    const Word t22 = t10 ^ t9;
    const Word t23 = t21 ^ t18;
    const Word t24 = t22 | t15;
    const Word t25 = t23 & t8;
    const Word t26 = t25 ^ t24;
    y0 = t19;
    y1 = t23;
    y2 = t26;
    y3 = t17;
}

// inverse S-box 0: 13 3 11 0 10 6 5 12 1 14 4 7 15 9 8 2 (15 operations)
template <typename Word>
ENCENGINE_FORMULA void ib0(Word a, Word b, Word c, Word d, Word& y0, Word& y1, Word& y2, Word& y3) {
    // ibK reverses sbK; decryptWords applies them from ib7 down to ib0, each after the inverse
    // linear transformation, in the opposite order to encryption.
    const Word t4 = b ^ a;
    const Word t5 = t4 | b;
    const Word t6 = t5 ^ c;
    const Word t8 = ~t6;
    const Word t9 = t8 ^ d;
    const Word t10 = t4 | d;
    const Word t11 = t8 | a;
    const Word t12 = t11 ^ b;
    const Word t14 = t10 & t9;
    const Word t15 = t14 ^ t12;
    const Word t16 = t6 ^ a;
    const Word t17 = t15 ^ t10;
    const Word t18 = t17 ^ t16;
    const Word t19 = t18 | t15;
    const Word t20 = t19 ^ t8;
    y0 = t15;
    y1 = t20;
    y2 = t9;
    y3 = t18;
}

// inverse S-box 1: 5 8 2 14 15 6 12 3 11 4 7 9 1 13 10 0 (17 operations)
template <typename Word>
ENCENGINE_FORMULA void ib1(Word a, Word b, Word c, Word d, Word& y0, Word& y1, Word& y2, Word& y3) {
    const Word t4 = d ^ c;
    const Word t5 = d & b;
    const Word t6 = t4 ^ a;
    const Word t7 = t5 ^ a;
    const Word t8 = t7 ^ t4;
    const Word t10 = d ^ b;
    const Word t11 = t8 & t6;
    const Word t12 = t10 & t7;
    const Word t13 = b ^ a;
    const Word t14 = t12 | t11;
    const Word t15 = t14 ^ t13;
    const Word t16 = t12 ^ t6;
    const Word t18 = t16 ^ t15;
    const Word t19 = ~t18;
    const Word t20 = t7 ^ d;
    const Word t21 = t19 | t16;
    const Word t22 = t21 ^ t20;
    y0 = t19;
    y1 = t15;
    y2 = t22;
    y3 = t8;
}

// inverse S-box 2: 12 9 15 4 11 14 1 2 0 3 6 13 5 8 10 7 (16 operations)
template <typename Word>
ENCENGINE_FORMULA void ib2(Word a, Word b, Word c, Word d, Word& y0, Word& y1, Word& y2, Word& y3) {
    const Word t4 = d | b;
    const Word t6 = d & c;
    const Word t7 = t6 ^ b;
    const Word t8 = t6 ^ t4;
    const Word t9 = t7 ^ c;
    const Word t10 = t8 | a;
    const Word t11 = t9 | t8;
    const Word t12 = d ^ a;
    const Word t13 = t12 ^ t11;
    const Word t14 = ~t9;
    const Word t16 = t8 & a;
    const Word t17 = t16 ^ t9;
    const Word t18 = t14 ^ t10;
    const Word t19 = ~t8;
    const Word t20 = t18 & t13;
    const Word t21 = t20 ^ t19;
    y0 = t13;
    y1 = t17;
    y2 = t18;
    y3 = t21;
}

// inverse S-box 3: 0 9 10 7 11 14 6 13 3 5 12 2 4 8 15 1 (17 operations)
template <typename Word>
ENCENGINE_FORMULA void ib3(Word a, Word b, Word c, Word d, Word& y0, Word& y1, Word& y2, Word& y3) {
    const Word t4 = ~c;
    const Word t6 = t4 & b;
    const Word t7 = t6 ^ a;
    const Word t8 = t7 | d;
    const Word t9 = t8 ^ c;
    const Word t10 = t9 ^ b;
    const Word t11 = t9 ^ d;
    const Word t12 = t10 | t8;
    const Word t13 = t12 ^ t11;
    const Word t14 = t13 ^ t7;
    const Word t15 = t14 ^ t8;
    const Word t16 = t14 | t10;
    const Word t18 = t7 & a;
    const Word t20 = t18 & b;
    const Word t21 = t16 ^ t13;
    const Word t22 = t21 ^ t20;
    const Word t23 = t18 ^ t16;
    y0 = t10;
    y1 = t23;
    y2 = t15;
    y3 = t22;
}

// inverse S-box 4: 5 0 8 3 10 9 7 14 2 12 11 6 4 15 13 1 (17 operations)
template <typename Word>
ENCENGINE_FORMULA void ib4(Word a, Word b, Word c, Word d, Word& y0, Word& y1, Word& y2, Word& y3) {
    const Word t4 = ~a;
    const Word t5 = b | a;
    const Word t6 = c ^ a;
    const Word t7 = d | c;
    const Word t8 = t7 ^ b;
    const Word t9 = t8 & a;
    const Word t10 = t9 ^ c;
    const Word t11 = t6 ^ t5;
    const Word t12 = t10 & d;
    const Word t13 = t10 ^ d;
    const Word t14 = t12 ^ t11;
    const Word t15 = t12 | t4;
    const Word t16 = t15 ^ t8;
    const Word t17 = t16 & t6;
    const Word t18 = t13 | b;
    const Word t20 = t18 ^ t15;
    const Word t22 = t20 ^ t17;
    y0 = t16;
    y1 = t13;
    y2 = t22;
    y3 = t14;
}

// inverse S-box 5: 8 15 2 9 4 1 13 14 11 6 5 3 7 12 10 0 (18 operations)
template <typename Word>
ENCENGINE_FORMULA void ib5(Word a, Word b, Word c, Word d, Word& y0, Word& y1, Word& y2, Word& y3) {
    const Word t4 = ~b;
    const Word t5 = b ^ a;
    const Word t6 = d & a;
    const Word t7 = t6 ^ c;
    const Word t8 = t7 & b;
    const Word t9 = t8 ^ a;
    const Word t10 = t9 ^ d;
    const Word t11 = t8 ^ c;
    const Word t12 = t7 ^ d;
    const Word t13 = t11 | t5;
    const Word t14 = t4 | c;
    const Word t15 = t13 ^ t12;
    const Word t16 = t12 ^ b;
    const Word t17 = t15 | t10;
    const Word t18 = t14 | t5;
    const Word t19 = t18 ^ d;
    const Word t20 = t19 ^ t16;
    const Word t21 = t17 ^ t16;
    y0 = t10;
    y1 = t15;
    y2 = t21;
    y3 = t20;
}

// inverse S-box 6: 15 10 1 13 5 3 6 0 4 9 14 7 2 12 8 11 (17 operations)
template <typename Word>
ENCENGINE_FORMULA void ib6(Word a, Word b, Word c, Word d, Word& y0, Word& y1, Word& y2, Word& y3) {
    const Word t4 = c ^ a;
    const Word t5 = ~d;
    const Word t6 = t5 & t4;
    const Word t7 = t4 & c;
    const Word t8 = t5 ^ b;
    const Word t9 = t8 ^ t7;
    const Word t10 = t6 ^ c;
    const Word t11 = t10 ^ t9;
    const Word t12 = t11 ^ t4;
    const Word t13 = t10 | b;
    const Word t14 = t12 | t7;
    const Word t15 = t14 ^ t13;
    const Word t16 = t15 ^ t5;
    const Word t17 = t16 ^ t11;
    const Word t18 = t17 & t15;
    const Word t19 = t18 ^ t7;
    const Word t20 = t19 ^ d;
    y0 = t15;
    y1 = t9;
    y2 = t20;
    y3 = t17;
}

// inverse S-box 7: 3 0 6 13 9 14 15 8 5 12 11 7 10 1 4 2 (18 operations)
template <typename Word>
ENCENGINE_FORMULA void ib7(Word a, Word b, Word c, Word d, Word& y0, Word& y1, Word& y2, Word& y3) {
    const Word t4 = b & a;
    const Word t5 = d | a;
    const Word t6 = ~d;
    const Word t7 = b | a;
    const Word t8 = t7 & d;
    const Word t9 = t4 | c;
    const Word t10 = t9 ^ t8;
    const Word t11 = t8 ^ b;
    const Word t12 = t7 ^ t4;
    const Word t13 = t11 | t9;
    const Word t14 = t12 ^ t6;
    const Word t15 = t14 ^ t13;
    const Word t16 = t11 ^ c;
    const Word t18 = t15 | d;
    const Word t19 = t18 ^ t16;
    const Word t20 = t18 & t12;
    const Word t21 = t19 & t5;
    const Word t22 = t21 ^ t20;
    y0 = t19;
    y1 = t15;
    y2 = t22;
    y3 = t10;
}
// Built from shifts and or rather than std::rotl, which accepts only scalar unsigned types; on a
// vector word each lane rotates alone. n must lie in 1..31, since a shift by 32 would be
// undefined, and every caller passes a constant in that range.
template <int n, typename Word>
ENCENGINE_FORMULA Word rotl(Word x) noexcept {
    return (x << n) | (x >> (32 - n));
}
// The mirror of rotl, with the same 1..31 range for n.
template <int n, typename Word>
ENCENGINE_FORMULA Word rotr(Word x) noexcept {
    return (x >> n) | (x << (32 - n));
}

// The linear transformation and its inverse.
template <typename Word>
ENCENGINE_FORMULA void LT(Word& x0, Word& x1, Word& x2, Word& x3) noexcept {
    x0 = rotl<13>(x0);
    x2 = rotl<3>(x2);
    x1 = x1 ^ x0 ^ x2;
    // x0 << 3 is a shift, not a rotation: its top three bits are dropped, so this step is undone
    // by repeating the same XOR rather than by rotating back.
    x3 = x3 ^ x2 ^ (x0 << 3);
    x1 = rotl<1>(x1);
    x3 = rotl<7>(x3);
    x0 = x0 ^ x1 ^ x3;
    x2 = x2 ^ x3 ^ (x1 << 7);
    x0 = rotl<5>(x0);
    x2 = rotl<22>(x2);
}

template <typename Word>
ENCENGINE_FORMULA void inverseLT(Word& x0, Word& x1, Word& x2, Word& x3) noexcept {
    // Each XOR step undoes itself only if the words it reads hold the values they had going
    // forwards. That is why x2 and x0 are rotated back first, and x3 and x1 only after the XORs
    // that read them.
    x2 = rotr<22>(x2);
    x0 = rotr<5>(x0);
    x2 = x2 ^ x3 ^ (x1 << 7);
    x0 = x0 ^ x1 ^ x3;
    x3 = rotr<7>(x3);
    x1 = rotr<1>(x1);
    x3 = x3 ^ x2 ^ (x0 << 3);
    x1 = x1 ^ x0 ^ x2;
    x2 = rotr<3>(x2);
    x0 = rotr<13>(x0);
}

template <typename Word>
ENCENGINE_FORMULA void addKey(const std::uint32_t* k, Word& x0, Word& x1, Word& x2,
                              Word& x3) noexcept {
    // Each key word is a scalar; applied to a vector word it reaches every lane, so all blocks
    // share the round key.
    x0 ^= k[0];
    x1 ^= k[1];
    x2 ^= k[2];
    x3 ^= k[3];
}

// The 32 rounds: key mixing, S-box r mod 8 and, except after the last S-box, the linear
// transformation; then the last round key.
template <typename Word>
ENCENGINE_FORMULA void encryptWords(const std::uint32_t* wk, Word& y0, Word& y1, Word& y2,
                                    Word& y3) noexcept {
    // Local copies: the caller's words could alias one another, which would keep them in memory.
    Word x0 = y0, x1 = y1, x2 = y2, x3 = y3;
    // Each pass runs eight rounds, S-boxes 0 to 7, and moves wk on by 32 words; round 9, for
    // example, mixes in words 36..39 before sb1.
    for (int i = 0; i < 4; ++i, wk += 32) {
        addKey(wk, x0, x1, x2, x3);
        sb0(x0, x1, x2, x3, x0, x1, x2, x3);
        LT(x0, x1, x2, x3);
        addKey(wk + 4, x0, x1, x2, x3);
        sb1(x0, x1, x2, x3, x0, x1, x2, x3);
        LT(x0, x1, x2, x3);
        addKey(wk + 8, x0, x1, x2, x3);
        sb2(x0, x1, x2, x3, x0, x1, x2, x3);
        LT(x0, x1, x2, x3);
        addKey(wk + 12, x0, x1, x2, x3);
        sb3(x0, x1, x2, x3, x0, x1, x2, x3);
        LT(x0, x1, x2, x3);
        addKey(wk + 16, x0, x1, x2, x3);
        sb4(x0, x1, x2, x3, x0, x1, x2, x3);
        LT(x0, x1, x2, x3);
        addKey(wk + 20, x0, x1, x2, x3);
        sb5(x0, x1, x2, x3, x0, x1, x2, x3);
        LT(x0, x1, x2, x3);
        addKey(wk + 24, x0, x1, x2, x3);
        sb6(x0, x1, x2, x3, x0, x1, x2, x3);
        LT(x0, x1, x2, x3);
        addKey(wk + 28, x0, x1, x2, x3);
        sb7(x0, x1, x2, x3, x0, x1, x2, x3);
        // The last round has no linear transformation; the final key addition below takes its
        // place.
        if (i < 3) LT(x0, x1, x2, x3);
    }
    // After four passes wk points at word 128, the 33rd round key, so the schedule must hold 132
    // words.
    addKey(wk, x0, x1, x2, x3);
    y0 = x0;
    y1 = x1;
    y2 = x2;
    y3 = x3;
}

template <typename Word>
ENCENGINE_FORMULA void decryptWords(const std::uint32_t* wk, Word& y0, Word& y1, Word& y2,
                                    Word& y3) noexcept {
    // Local copies: the caller's words could alias one another, which would keep them in memory.
    Word x0 = y0, x1 = y1, x2 = y2, x3 = y3;
    // Decryption first removes that final key, at word 128, and then walks the rounds from 31 down
    // to 0.
    addKey(wk + 128, x0, x1, x2, x3);
    for (int i = 3; i >= 0; --i) {
        const std::uint32_t* k = wk + 32 * i;
        // Skipped on the first pass, because round 31 had no linear transformation.
        if (i < 3) inverseLT(x0, x1, x2, x3);
        ib7(x0, x1, x2, x3, x0, x1, x2, x3);
        addKey(k + 28, x0, x1, x2, x3);
        inverseLT(x0, x1, x2, x3);
        ib6(x0, x1, x2, x3, x0, x1, x2, x3);
        addKey(k + 24, x0, x1, x2, x3);
        inverseLT(x0, x1, x2, x3);
        ib5(x0, x1, x2, x3, x0, x1, x2, x3);
        addKey(k + 20, x0, x1, x2, x3);
        inverseLT(x0, x1, x2, x3);
        ib4(x0, x1, x2, x3, x0, x1, x2, x3);
        addKey(k + 16, x0, x1, x2, x3);
        inverseLT(x0, x1, x2, x3);
        ib3(x0, x1, x2, x3, x0, x1, x2, x3);
        addKey(k + 12, x0, x1, x2, x3);
        inverseLT(x0, x1, x2, x3);
        ib2(x0, x1, x2, x3, x0, x1, x2, x3);
        addKey(k + 8, x0, x1, x2, x3);
        inverseLT(x0, x1, x2, x3);
        ib1(x0, x1, x2, x3, x0, x1, x2, x3);
        addKey(k + 4, x0, x1, x2, x3);
        inverseLT(x0, x1, x2, x3);
        ib0(x0, x1, x2, x3, x0, x1, x2, x3);
        addKey(k, x0, x1, x2, x3);
    }
    y0 = x0;
    y1 = x1;
    y2 = x2;
    y3 = x3;
}

// S-box `box` on four words of the key schedule, in place.
void keySBox(int box, std::uint32_t* w) noexcept {
    std::uint32_t& a = w[0];
    std::uint32_t& b = w[1];
    std::uint32_t& c = w[2];
    std::uint32_t& d = w[3];
    // The formulas are templates picked at compile time, so a runtime box number needs this
    // dispatch; 7 and any value outside 0..6 take the default.
    switch (box) {
        case 0:
            sb0(a, b, c, d, a, b, c, d);
            break;
        case 1:
            sb1(a, b, c, d, a, b, c, d);
            break;
        case 2:
            sb2(a, b, c, d, a, b, c, d);
            break;
        case 3:
            sb3(a, b, c, d, a, b, c, d);
            break;
        case 4:
            sb4(a, b, c, d, a, b, c, d);
            break;
        case 5:
            sb5(a, b, c, d, a, b, c, d);
            break;
        case 6:
            sb6(a, b, c, d, a, b, c, d);
            break;
        default:
            sb7(a, b, c, d, a, b, c, d);
            break;
    }
}

// Block words: the 16 bytes are one big-endian integer, so x3 comes from bytes 0-3.
inline void loadBlock(const std::int8_t* in, std::uint32_t& x0, std::uint32_t& x1,
                      std::uint32_t& x2, std::uint32_t& x3) noexcept {
    x3 = Pack::loadBE32(in);
    x2 = Pack::loadBE32(in + 4);
    x1 = Pack::loadBE32(in + 8);
    x0 = Pack::loadBE32(in + 12);
}

// Writes the words in the same order loadBlock reads them, so x3 goes to bytes 0-3 and x0 to bytes
// 12-15.
inline void storeBlock(std::uint32_t x0, std::uint32_t x1, std::uint32_t x2, std::uint32_t x3,
                       std::int8_t* out) noexcept {
    Pack::storeBE32(x3, out);
    Pack::storeBE32(x2, out + 4);
    Pack::storeBE32(x1, out + 8);
    Pack::storeBE32(x0, out + 12);
}

// Several blocks at once: lane n of each vector word holds block n's word.
using Lanes4 = std::uint32_t __attribute__((vector_size(16)));
using Lanes8 = std::uint32_t __attribute__((vector_size(32)));

// N blocks in vectors of type Lanes. When N is below the lane count, the remaining lanes stay zero
// and are encrypted but never stored; encrypt2, for example, fills two of Lanes4's four lanes.
template <typename Lanes, int N>
ENCENGINE_FORMULA void encryptLanes(const std::uint32_t* wk, const std::int8_t* const* in,
                                    std::int8_t* const* out) noexcept {
    Lanes x0{}, x1{}, x2{}, x3{};
    for (int n = 0; n < N; ++n) {
        std::uint32_t w0, w1, w2, w3;
        // Lane n of each vector word receives block n's word, so one vector operation works on the
        // same word of every block.
        loadBlock(in[n], w0, w1, w2, w3);
        x0[n] = w0;
        x1[n] = w1;
        x2[n] = w2;
        x3[n] = w3;
    }
    // One inlined pass of encryptWords on vector words encrypts every lane together.
    encryptWords(wk, x0, x1, x2, x3);
    for (int n = 0; n < N; ++n)
        storeBlock(x0[n], x1[n], x2[n], x3[n], out[n]);
}

#if defined(__x86_64__)
// Processors with 512-bit vector extensions rotate a vector in one instruction.
[[gnu::target("avx2,avx512f,avx512vl")]] void encrypt8Avx512(const std::uint32_t* wk,
                                                             const std::int8_t* const* in,
                                                             std::int8_t* const* out) noexcept {
    // The target attribute allows AVX-512 instructions in this function alone; encrypt8 calls it
    // only when vectorUnit() reports avx512.
    encryptLanes<Lanes8, 8>(wk, in, out);
}
// Eight blocks in one 256-bit vector, using AVX2 instructions only.
[[gnu::target("avx2")]] void encrypt8Avx2(const std::uint32_t* wk, const std::int8_t* const* in,
                                          std::int8_t* const* out) noexcept {
    encryptLanes<Lanes8, 8>(wk, in, out);
}
// Two blocks in the 128-bit type, with AVX-512 instructions allowed; only encrypt2 calls it, and
// only on an avx512 unit.
[[gnu::target("avx2,avx512f,avx512vl")]] void encrypt2Avx512(const std::uint32_t* wk,
                                                             const std::int8_t* const* in,
                                                             std::int8_t* const* out) noexcept {
    encryptLanes<Lanes4, 2>(wk, in, out);
}

// Declared from narrowest to widest: limitVectorWidth compares units with std::min, so this order
// is the ranking.
enum class VectorUnit { baseline, avx2, avx512 };

// The widest unit the processor has and ENCENGINE_CPU_FEATURES allows (CpuFeatures).
VectorUnit detectVectorUnit() {
    const CpuFeatures& cpu = CpuFeatures::get();
    // avx512 needs both the avx2 and avx512vl flags reported by CpuFeatures; with avx2 alone the
    // result is avx2.
    return cpu.avx2 && cpu.avx512vl ? VectorUnit::avx512
           : cpu.avx2               ? VectorUnit::avx2
                                    : VectorUnit::baseline;
}

std::atomic<VectorUnit>& selectedVectorUnit() {
    // A function-local static, so detection runs once, on first use, and its initialisation is
    // thread-safe; it is atomic so that limitVectorWidth can change it while other threads
    // encrypt.
    static std::atomic<VectorUnit> unit{detectVectorUnit()};
    return unit;
}

VectorUnit vectorUnit() {
    // A relaxed load, since only the unit's own value is read and no other data is published with
    // it.
    return selectedVectorUnit().load(std::memory_order_relaxed);
}
#endif

void encrypt8(const std::uint32_t* wk, const std::int8_t* const* in,
              std::int8_t* const* out) noexcept {
#if defined(__x86_64__)
    // The unit is read on every call, so a limit set through limitVectorWidth applies from the
    // next batch on.
    switch (vectorUnit()) {
        case VectorUnit::avx512:
            encrypt8Avx512(wk, in, out);
            return;
        case VectorUnit::avx2:
            encrypt8Avx2(wk, in, out);
            return;
        case VectorUnit::baseline:
            break;
    }
#endif
    // Baseline and non-x86 builds run two four-lane passes, blocks 0-3 and then 4-7.
    encryptLanes<Lanes4, 4>(wk, in, out);
    // in + 4 and out + 4 step through the arrays of block pointers, not through the data, to reach
    // the second four blocks.
    encryptLanes<Lanes4, 4>(wk, in + 4, out + 4);
}

void encrypt2(const std::uint32_t* wk, const std::int8_t* const* in,
              std::int8_t* const* out) noexcept {
#if defined(__x86_64__)
    // Only the avx512 unit has a two-block variant; avx2 and baseline use the generic four-lane
    // type below.
    if (vectorUnit() == VectorUnit::avx512) {
        encrypt2Avx512(wk, in, out);
        return;
    }
#endif
    encryptLanes<Lanes4, 2>(wk, in, out);
}

}  // namespace

void SerpentEngine::limitVectorWidth(int bits) {
#if defined(__x86_64__)
    // Example: bits = 300 asks for avx2, and bits = 100 for baseline.
    const VectorUnit wanted = bits >= 512   ? VectorUnit::avx512
                              : bits >= 256 ? VectorUnit::avx2
                                            : VectorUnit::baseline;
    // The request is capped by what the processor offers, so bits = 512 on an AVX2-only machine
    // gives avx2. A later, larger value lifts an earlier lower limit again.
    selectedVectorUnit().store(std::min(wanted, detectVectorUnit()));
#else
    (void)bits;
#endif
}

// Wipes the round keys before the engine's memory is released.
SerpentEngine::~SerpentEngine() {
    secureWipe(wKey.data(), sizeof wKey);
}

void SerpentEngine::init(bool forEncryption, const CipherParametersPtr& params) {
    const ByteArray& key = requireKeyParameter(params, "Serpent").getKey();
    // The new schedule is built aside, so a refused key changes neither key nor direction.
    std::array<std::uint32_t, KEY_WORDS> w;
    makeWorkingKey(key, w);
    wKey = w;
    // The local schedule is wiped once copied, so the round keys stay only in wKey.
    secureWipe(w.data(), sizeof w);
    // The direction and the keyed flag change only after the new schedule is in place.
    encrypting = forEncryption;
    keyed = true;
}

void SerpentEngine::makeWorkingKey(const ByteArray& key, std::array<std::uint32_t, KEY_WORDS>& w) {
    const std::size_t length = key.size();
    // Accepted lengths are 4, 8, ..., 32 bytes; a 20-byte key, for example, gives n = 5 key words.
    if (length == 0 || length % 4 != 0)
        throw InvalidArgumentError("key must be a multiple of 4 bytes");
    if (length > MAX_KEY_LENGTH) throw InvalidArgumentError("key must be at most 32 bytes");

    // Prekey words w(-8) .. w(131) in p[0 .. 139]. The key is one big-endian integer: its last
    // four bytes are w(-8); a short key is followed by a single 1 bit and zeros.
    std::uint32_t p[8 + KEY_WORDS] = {};
    const std::size_t n = length / 4;
    // p[i] takes key bytes counted from the end: for a 16-byte key, p[0] is bytes 12-15 and p[3]
    // is bytes 0-3.
    for (std::size_t i = 0; i < n; ++i)
        p[i] = Pack::loadBE32(key.data() + length - 4 * (i + 1));
    // For a 16-byte key p[4] = 1, the padding bit just above the key; a 32-byte key fills p[0..7]
    // and gets no padding bit.
    if (n < 8) p[n] = 1;
    for (int i = 8; i < 8 + KEY_WORDS; ++i) {
        // i - 8 is the index j of w(j): i = 8 computes w(0) from w(-8), w(-5), w(-3), w(-1), PHI
        // and 0.
        const auto x =
            p[i - 8] ^ p[i - 5] ^ p[i - 3] ^ p[i - 1] ^ PHI ^ static_cast<std::uint32_t>(i - 8);
        p[i] = rotl<11>(x);
    }
    // Round key r through S-box (3 - r) mod 8.
    for (int r = 0; r <= ROUNDS; ++r) {
        // k holds w(4r) .. w(4r+3), the four words of round key r, which keySBox substitutes in
        // place before they are copied out.
        std::uint32_t* k = p + 8 + 4 * r;
        // (35 - r) % 8 equals (3 - r) mod 8 without a negative operand: r = 0 uses box 3, r = 3
        // box 0, r = 4 box 7 and r = 32 box 3.
        keySBox((35 - r) % 8, k);
        for (int j = 0; j < 4; ++j)
            w[4 * r + j] = k[j];
    }
    // The prekey words are wiped; only w carries the schedule out of this function.
    secureWipe(p, sizeof p);
}

void SerpentEngine::requireKeyed() const {
    if (!keyed) throw InvalidStateError("Serpent not initialised");
}

int SerpentEngine::processBlock(const ByteArray& in, int inOff, ByteArray& out, int outOff) {
    return processChecked(in, inOff, out, outOff);
}

// One block runs the scalar formulas; two or eight go through the vector paths.
template <int N>
void SerpentEngine::processLanes(const std::int8_t* const* in,
                                 std::int8_t* const* out) const noexcept {
    // Only the widths instantiated at the end of the file compile here.
    static_assert(N == 1 || N == 2 || N == 8);
    if (!encrypting) {
        // Decryption has no vector path, so every width decrypts block by block.
        for (int n = 0; n < N; ++n)
            decryptBlock(in[n], out[n]);
    } else if constexpr (N == 1) {
        encryptBlock(in[0], out[0]);
    } else if constexpr (N == 2) {
        // The vector code reads the same 132 round-key words as the scalar rounds, through the raw
        // pointer.
        encrypt2(wKey.data(), in, out);
    } else {
        encrypt8(wKey.data(), in, out);
    }
}

// The single-block path runs the same formulas on plain 32-bit words.
void SerpentEngine::encryptBlock(const std::int8_t* in, std::int8_t* out) const noexcept {
    std::uint32_t x0, x1, x2, x3;
    loadBlock(in, x0, x1, x2, x3);
    encryptWords(wKey.data(), x0, x1, x2, x3);
    storeBlock(x0, x1, x2, x3, out);
}

void SerpentEngine::decryptBlock(const std::int8_t* in, std::int8_t* out) const noexcept {
    // Loads and stores in the same word order as encryptBlock; only the rounds differ.
    std::uint32_t x0, x1, x2, x3;
    loadBlock(in, x0, x1, x2, x3);
    decryptWords(wKey.data(), x0, x1, x2, x3);
    storeBlock(x0, x1, x2, x3, out);
}

// The widths the whole-block paths use, instantiated here where the rounds are defined.
template void SerpentEngine::processLanes<1>(const std::int8_t* const*,
                                             std::int8_t* const*) const noexcept;
// Widths 2 and 8 match the vector paths; any other width would fail the static_assert above.
template void SerpentEngine::processLanes<2>(const std::int8_t* const*,
                                             std::int8_t* const*) const noexcept;
template void SerpentEngine::processLanes<8>(const std::int8_t* const*,
                                             std::int8_t* const*) const noexcept;

}  // namespace encengine

#undef ENCENGINE_FORMULA
