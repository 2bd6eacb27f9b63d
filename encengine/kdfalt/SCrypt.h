// scrypt (RFC 7914) on 32-bit words, with the Salsa20/8 core of Salsa20Engine. The working
// memory is zero-filled before every return.
#pragma once

#include <vector>

#include "encengine/foundation/Types.h"

namespace encengine {

class SCrypt final {
public:
    SCrypt() = delete;

    // Checks the parameters, then MFcrypt. P and S may not be null. N need not be a power of
    // two: the table index is the mixing word AND (N - 1), whatever N is.
    static ByteArray generate(const ByteArray* P, const ByteArray* S, int N, int r, int p,
                              int dkLen);
    static ByteArray generate(const ByteArray& P, const ByteArray& S, int N, int r, int p,
                              int dkLen) {
        return generate(&P, &S, N, r, p, dkLen);
    }

    // scrypt without generate's checks. Values that cannot be computed at all still fail
    // cleanly: r < 1 or p < 1 (InvalidArgumentError), N or dkLen below 0
    // (NegativeArraySizeError), working memory beyond the machine (InvalidArgumentError).
    static ByteArray MFcrypt(const ByteArray& P, const ByteArray& S, int N, int r, int p,
                             int dkLen);

    // PBKDF2-HMAC-SHA256 with one iteration, up to MAX_PBKDF2_LENGTH bytes.
    static ByteArray SingleIterationPBKDF2(const ByteArray& P, const ByteArray& S, int dkLen);
    // The PBKDF2 generator counts its output in bits as a 32-bit int: longer outputs raise
    // InvalidArgumentError (before any work, where the length is known in advance).
    static constexpr int MAX_PBKDF2_LENGTH = 2147483647 / 8;
    static void checkPbkdf2Length(std::int64_t length);

    // scryptROMix (RFC 7914, 5) on the 32 * r words of B from BOff, in place.
    static void SMix(IntArray& B, int BOff, int N, int r);
    // scryptBlockMix (RFC 7914, 4) of B (32 * r words) in place; X1 and X2 hold 16 words and Y
    // as many as B, all scratch.
    static void BlockMix(IntArray& B, IntArray& X1, IntArray& X2, IntArray& Y, int r);
    // output[i] = a[i] ^ b[bOff + i] for every index of output; output may be a.
    static void Xor(const IntArray& a, const IntArray& b, int bOff, IntArray& output);

    // Zero-fill when present.
    static void Clear(ByteArray* array) noexcept;
    static void Clear(IntArray* array) noexcept;
    static void ClearAll(std::vector<IntArray>* arrays) noexcept;
};

}  // namespace encengine
