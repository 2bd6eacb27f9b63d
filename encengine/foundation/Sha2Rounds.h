// The round and the message schedule shared by the SHA-224/256 and SHA-384/512 compression
// functions (FIPS 180-4, 6.2.2 and 6.4.2), for 32- and 64-bit words alike.
//
// The eight working variables a..h live in a ring S: in round t, a is S[(0 - t) & 7], b is
// S[(1 - t) & 7], ..., h is S[(7 - t) & 7], so no variable is ever moved. The callers unroll their
// round loops completely; every index is then a constant and the ring lives in registers.
#pragma once

namespace encengine::sha2 {

template <typename Word>
inline Word Ch(Word x, Word y, Word z) {
    return (x & y) ^ (~x & z);
}

// The functions of one word size: Sum0 and Sum1 (the upper-case sigmas of FIPS 180-4) and
// Sigma0 and Sigma1 of the schedule (its lower-case sigmas).
template <typename Word, Word (*Sum0)(Word), Word (*Sum1)(Word), Word (*Sigma0)(Word),
          Word (*Sigma1)(Word)>
struct Rounds {
    // Round t with kw = K[t] + W[t]. bc holds b ^ c on entry and a ^ b on return, which is the
    // next round's b ^ c: Maj(a, b, c) is then b ^ ((a ^ b) & (b ^ c)) at two operations.
    [[gnu::always_inline]] static void round(Word* S, int t, Word kw, Word& bc) {
        const Word a = S[(0 - t) & 7], b = S[(1 - t) & 7];
        Word& d = S[(3 - t) & 7];
        const Word e = S[(4 - t) & 7], f = S[(5 - t) & 7], g = S[(6 - t) & 7];
        Word& h = S[(7 - t) & 7];
        h += Sum1(e) + Ch(e, f, g) + kw;
        d += h;
        const Word ab = a ^ b;
        h += Sum0(a) + (b ^ (ab & bc));
        bc = ab;
    }

    // Word t of the message schedule, kept in a 16-word ring W.
    [[gnu::always_inline]] static Word word(Word* W, int t) {
        if (t >= 16)
            W[t & 15] += Sigma1(W[(t - 2) & 15]) + W[(t - 7) & 15] + Sigma0(W[(t - 15) & 15]);
        return W[t & 15];
    }
};

}  // namespace encengine::sha2
