/*
 * Encrypts and decrypts 16-byte RC6 blocks with a 44-word round-key table built from the caller's
 * key. init checks the KeyParameter, and setKey builds the whole schedule in locals before it
 * replaces _S; only then are the direction and the keyed flag set, so a successful init must come
 * before any block. BlockKernels, a friend, can reach requireKeyed and processLanes. processLanes
 * encrypts N blocks interleaved round by round, or decrypts them one at a time with the same
 * table.
 */
#include "encengine/ciphers/engines/RC6Engine.h"

#include <algorithm>
#include <bit>

#include "encengine/ciphers/engines/BlockCipherChecks.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Pack.h"

namespace encengine {

RC6Engine::~RC6Engine() {
    secureWipe(_S.data(), sizeof _S);
}

void RC6Engine::init(bool forEncryption, const CipherParametersPtr& params) {
    const ByteArray& key = requireKeyParameter(params, "RC6").getKey();
    // The schedule reads key word 0; an empty key has none. Refused before anything changes.
    if (key.empty()) throw IndexError("RC6 key must not be empty");
    setKey(key);
    this->forEncryption = forEncryption;
    keyed = true;
}

void RC6Engine::setKey(const ByteArray& key) {
    // RC6 key expansion: the key as c little-endian words L (the last one zero-filled at the top),
    // the table S from the magic constants, then 3 * max(c, 44) mixing steps over both.
    const std::size_t c = (key.size() + bytesPerWord - 1) / bytesPerWord;
    std::vector<std::uint32_t> L(c, 0);
    // Walking the bytes backwards and shifting the earlier sum up places byte i at bits 8*(i % 4)
    // of its word: key bytes 01 02 03 04 give L[0] = 0x04030201.
    for (std::size_t i = key.size(); i-- > 0;) {
        L[i / bytesPerWord] = (L[i / bytesPerWord] << 8) + static_cast<std::uint32_t>(u8(key[i]));
    }

    std::array<std::uint32_t, TABLE_WORDS> S;
    S[0] = P32;
    for (int i = 1; i < TABLE_WORDS; ++i)
        S[i] = S[i - 1] + Q32;

    std::uint32_t A = 0, B = 0;
    std::size_t i = 0, j = 0;
    // For a 16-byte key, c = 4 and steps = 132; for a 200-byte key, c = 50 and steps = 150.
    const std::size_t steps = 3 * std::max<std::size_t>(c, TABLE_WORDS);
    for (std::size_t s = 0; s < steps; ++s) {
        A = S[i] = std::rotl(S[i] + A + B, 3);
        // A and B carry each step's results into the next step, and the rotation amount is the low
        // five bits of A + B.
        B = L[j] = std::rotl(L[j] + A + B, static_cast<int>((A + B) & (wordSize - 1)));
        i = (i + 1) % TABLE_WORDS;
        // c is at least 1 because init refuses an empty key, so the modulo always has a non-zero
        // divisor.
        j = (j + 1) % c;
    }
    _S = S;
    secureWipe(S.data(), sizeof S);
    secureWipe(L);
}

void RC6Engine::requireKeyed() const {
    if (!keyed) throw InvalidStateError("RC6 engine not initialised");
}

int RC6Engine::processBlock(const ByteArray& in, int inOff, ByteArray& out, int outOff) {
    return processChecked(in, inOff, out, outOff);
}

template <int N>
void RC6Engine::processLanes(const std::int8_t* const* in, std::int8_t* const* out) const noexcept {
    // Encryption interleaves the N blocks; decryption has no batched form here, so each block runs
    // alone.
    if (forEncryption) {
        encryptBlocks<N>(in, out);
    } else {
        for (int n = 0; n < N; ++n)
            decryptBlock(in[n], out[n]);
    }
}

template <int N>
void RC6Engine::encryptBlocks(const std::int8_t* const* in,
                              std::int8_t* const* out) const noexcept {
    const std::uint32_t* S = _S.data();
    std::uint32_t A[N], B[N], C[N], D[N];
    for (int n = 0; n < N; ++n) {
        A[n] = Pack::loadLE32(in[n]);
        B[n] = Pack::loadLE32(in[n] + 4) + S[0];
        C[n] = Pack::loadLE32(in[n] + 8);
        D[n] = Pack::loadLE32(in[n] + 12) + S[1];
    }
    for (int r = 1; r <= _noRounds; ++r) {
        for (int n = 0; n < N; ++n) {
            // t and u are B(2B+1) and D(2D+1) mod 2^32, rotated left by LGW = 5; t is XORed into A
            // and sets C's rotation, and u does the reverse.
            const std::uint32_t t = std::rotl(B[n] * (2 * B[n] + 1), LGW);
            const std::uint32_t u = std::rotl(D[n] * (2 * D[n] + 1), LGW);
            const std::uint32_t a = std::rotl(A[n] ^ t, static_cast<int>(u & 31)) + S[2 * r];
            const std::uint32_t c = std::rotl(C[n] ^ u, static_cast<int>(t & 31)) + S[2 * r + 1];
            // The four words then move one place: the new A is the old B, and the results a and c
            // go to D and B.
            A[n] = B[n];
            B[n] = c;
            C[n] = D[n];
            D[n] = a;
        }
    }
    for (int n = 0; n < N; ++n) {
        // Post-whitening uses the last two keys, which are S[42] and S[43] for 20 rounds.
        Pack::storeLE32(A[n] + S[2 * _noRounds + 2], out[n]);
        Pack::storeLE32(B[n], out[n] + 4);
        Pack::storeLE32(C[n] + S[2 * _noRounds + 3], out[n] + 8);
        Pack::storeLE32(D[n], out[n] + 12);
    }
}

void RC6Engine::decryptBlock(const std::int8_t* in, std::int8_t* out) const noexcept {
    const std::uint32_t* S = _S.data();
    std::uint32_t A = Pack::loadLE32(in) - S[2 * _noRounds + 2];
    std::uint32_t B = Pack::loadLE32(in + 4);
    std::uint32_t C = Pack::loadLE32(in + 8) - S[2 * _noRounds + 3];
    std::uint32_t D = Pack::loadLE32(in + 12);
    for (int r = _noRounds; r >= 1; --r) {
        // The word rotation is undone first, because t and u must be recomputed from B and D as
        // encryption saw them in round r.
        const std::uint32_t d = D;
        D = C;
        C = B;
        B = A;
        A = d;
        const std::uint32_t t = std::rotl(B * (2 * B + 1), LGW);
        const std::uint32_t u = std::rotl(D * (2 * D + 1), LGW);
        // Subtracting the round key and then rotating right reverses encryption's rotate-then-add,
        // and the XOR with u restores the old C.
        C = std::rotr(C - S[2 * r + 1], static_cast<int>(t & 31)) ^ u;
        A = std::rotr(A - S[2 * r], static_cast<int>(u & 31)) ^ t;
    }
    Pack::storeLE32(A, out);
    Pack::storeLE32(B - S[0], out + 4);
    Pack::storeLE32(C, out + 8);
    Pack::storeLE32(D - S[1], out + 12);
}

// The widths the whole-block paths use, instantiated here where the rounds are defined.
template void RC6Engine::processLanes<1>(const std::int8_t* const*,
                                         std::int8_t* const*) const noexcept;
template void RC6Engine::processLanes<2>(const std::int8_t* const*,
                                         std::int8_t* const*) const noexcept;
template void RC6Engine::processLanes<4>(const std::int8_t* const*,
                                         std::int8_t* const*) const noexcept;

}  // namespace encengine
