/*
 * Implements AES in software with lookup tables and, when AES-NI is present and allowed, hands the
 * work to the aeshw routines. The S-boxes, round constants and combined round tables are derived
 * once from GF(2^8) arithmetic in a function-local static. init validates the key, builds
 * WorkingKey with generateWorkingKey, and records the round count, the direction, whether hardware
 * is used and the hardware block function. processBlock and the three multi-block methods each
 * call checkKeyed first. They then send blocks through applyBlock, or directly to the aeshw bulk
 * routines when hardware is on and the engine is keyed for encryption. The process-wide hardware
 * switch is read only in init, so changing it affects engines initialised afterwards.
 */
#include "encengine/ciphers/engines/AESFastEngine.h"

#include <atomic>
#include <bit>
#include <cstring>

#include "encengine/ciphers/engines/AESHardware.h"
#include "encengine/ciphers/engines/BlockCipherChecks.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/Pack.h"

namespace encengine {

namespace {

// GF(2^8) arithmetic modulo the FIPS 197 polynomial x^8 + x^4 + x^3 + x + 1.
constexpr std::uint8_t xtime(std::uint8_t a) noexcept {
    // This multiplies by x. The shift is done in int, and reducing by 0x1b when the top bit was
    // set makes 0x80 give 0x1b.
    return static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1b : 0));
}

constexpr std::uint8_t gmul(std::uint8_t a, std::uint8_t b) noexcept {
    // Shift-and-add multiplication: for example, gmul(3, 3) adds 3 for bit 0 and 6 for bit 1,
    // giving 3 ^ 6 = 5.
    std::uint8_t p = 0;
    for (; b != 0; b >>= 1, a = xtime(a)) {
        if (b & 1) p ^= a;
    }
    return p;
}

// Class-wide tables, derived once from the field arithmetic (FIPS 197, 5.1.1 and 5.1.3).
struct Tables {
    std::uint8_t S[256];
    std::uint8_t Si[256];
    // Key expansion uses only the first ten entries: i / KC - 1 peaks at 9 for 128-bit keys.
    std::uint32_t rcon[30];
    std::uint32_t T[1024];     // MixColumns of S[x]: bytes 2s, s, s, 3s from the low end; then
    std::uint32_t Tinv[1024];  // rotated by 8, 16, 24. Tinv: Si[x] with 0e, 09, 0d, 0b.

    Tables() {
        // Inverses by exponentiation: 3 generates the multiplicative group.
        std::uint8_t power[255], logOf[256] = {};
        std::uint8_t g = 1;
        // After the loop, power[i] = 3^i for the 255 non-zero elements; logOf[0] is never set and
        // is only consulted for x != 0.
        for (int i = 0; i < 255; ++i) {
            power[i] = g;
            logOf[g] = static_cast<std::uint8_t>(i);
            g = gmul(g, 3);
        }
        for (int x = 0; x < 256; ++x) {
            // The inverse is 3^(255 - log x). For example, x = 1 has log 0, and (255 - 0) % 255 =
            // 0 gives power[0] = 1; zero maps to zero.
            const std::uint8_t inv = x == 0 ? 0 : power[(255 - logOf[x]) % 255];
            const std::uint8_t s =
                static_cast<std::uint8_t>(inv ^ std::rotl(inv, 1) ^ std::rotl(inv, 2) ^
                                          std::rotl(inv, 3) ^ std::rotl(inv, 4) ^ 0x63);
            S[x] = s;
            // S is a permutation, so every Si entry gets exactly one value.
            Si[s] = static_cast<std::uint8_t>(x);
        }
        std::uint8_t r = 1;
        for (auto& c : rcon) {
            // The constants are successive doublings (1, 2, 4, ..., 0x80, 0x1b, 0x36) placed in
            // the low byte, which is the word's first key byte in little-endian order.
            c = r;
            r = xtime(r);
        }
        for (int x = 0; x < 256; ++x) {
            const std::uint8_t s = S[x], si = Si[x];
            const std::uint32_t t =
                static_cast<std::uint32_t>(gmul(s, 2)) | static_cast<std::uint32_t>(s) << 8 |
                static_cast<std::uint32_t>(s) << 16 | static_cast<std::uint32_t>(gmul(s, 3)) << 24;
            const std::uint32_t ti = static_cast<std::uint32_t>(gmul(si, 0x0e)) |
                                     static_cast<std::uint32_t>(gmul(si, 0x09)) << 8 |
                                     static_cast<std::uint32_t>(gmul(si, 0x0d)) << 16 |
                                     static_cast<std::uint32_t>(gmul(si, 0x0b)) << 24;
            for (int q = 0; q < 4; ++q) {
                // Quarter q is the base word rotated left by 8q, so a lookup for the byte in row q
                // already puts each product in its output row.
                T[256 * q + x] = std::rotl(t, 8 * q);
                Tinv[256 * q + x] = std::rotl(ti, 8 * q);
            }
        }
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

// This switch is shared by all engines and is consulted only in init.
std::atomic<bool> hardwareEnabled{true};

// 32-bit rotate right.
constexpr std::uint32_t shift(std::uint32_t r, int n) noexcept {
    return std::rotr(r, n);
}

// Each byte of the word times 2 in GF(2^8).
constexpr std::uint32_t FFmulX(std::uint32_t x) noexcept {
    // Masking to 0x7f before shifting stops carries between bytes, and each byte whose top bit was
    // set gets 0x1b. For example, byte 0x80 becomes 0x1b and byte 0x01 becomes 0x02.
    return ((x & 0x7f7f7f7fU) << 1) ^ (((x & 0x80808080U) >> 7) * 0x1b);
}

// InvMixColumns of one column word (FIPS 197, 5.3.3), from the doublings 2x, 4x and 8x.
constexpr std::uint32_t inv_mcol(std::uint32_t x) noexcept {
    const std::uint32_t f2 = FFmulX(x);
    const std::uint32_t f4 = FFmulX(f2);
    const std::uint32_t f8 = FFmulX(f4);
    const std::uint32_t f9 = x ^ f8;
    // The coefficients are built from doublings: 0e = 2 + 4 + 8, 0b = 2 + 9, 0d = 4 + 9 and 09 = 1
    // + 8. The rotations then place each product in its row of the column.
    return f2 ^ f4 ^ f8 ^ shift(f2 ^ f9, 8) ^ shift(f4 ^ f9, 16) ^ shift(f9, 24);
}

// The last round's column: byte r from the r-th word given, through S (or Si), no MixColumns.
inline std::uint32_t lastRound(const std::uint8_t* S, std::uint32_t a, std::uint32_t b,
                               std::uint32_t c, std::uint32_t d) noexcept {
    return static_cast<std::uint32_t>(S[a & 255]) |
           static_cast<std::uint32_t>(S[(b >> 8) & 255]) << 8 |
           static_cast<std::uint32_t>(S[(c >> 16) & 255]) << 16 |
           static_cast<std::uint32_t>(S[d >> 24]) << 24;
}

// S on each byte of a word.
inline std::uint32_t subWord(std::uint32_t x, const std::uint8_t* S) noexcept {
    // Passing the same word four times takes byte r from row r of x itself.
    return lastRound(S, x, x, x, x);
}

// The last byte is incremented first, and the carry continues only when a byte wraps to zero; for
// example, ...00 FF becomes ...01 00.
void incrementBigEndian(std::int8_t* block, int size) noexcept {
    for (int i = size - 1; i >= 0; --i) {
        if (++block[i] != 0) break;
    }
}

void xorBlock(std::int8_t* a, const std::int8_t* b) noexcept {
    // Both operands are read and written in the same byte order, so the XOR is byte-wise whatever
    // that order is.
    const std::uint64_t lo = Pack::loadLE64(a) ^ Pack::loadLE64(b);
    const std::uint64_t hi = Pack::loadLE64(a + 8) ^ Pack::loadLE64(b + 8);
    Pack::storeLE64(lo, a);
    Pack::storeLE64(hi, a + 8);
}

}  // namespace

AESFastEngine::~AESFastEngine() {
    // The key rows are cleared before the memory is released.
    secureWipe(WorkingKey, sizeof WorkingKey);
}

bool AESFastEngine::hardwareAvailable() noexcept {
    return aeshw::available();
}

void AESFastEngine::setHardwareEnabled(bool enabled) noexcept {
    // This does not change the path of an engine that is already keyed.
    hardwareEnabled = enabled;
}

// FIPS 197, 5.2, in little-endian words: RotWord is a rotation right by 8. For decryption the
// middle rows go through InvMixColumns (5.3.5, the equivalent inverse cipher), so no block ever
// needs it. With hardware, the key-generation instruction computes the same rows. Returns
// ROUNDS; validates before it writes anything.
int AESFastEngine::generateWorkingKey(const ByteArray& key, bool forEncryption, bool hardware,
                                      RoundKeys& KW) {
    const int keyLen = static_cast<int>(key.size());
    const int KC = keyLen / 4;
    // Only 16, 24 or 32 bytes pass. For example, 17 bytes gives KC = 4, but 16 != 17 fails the
    // second test.
    if ((KC != 4 && KC != 6 && KC != 8) || KC * 4 != keyLen) {
        throw InvalidArgumentError("Key length not 128/192/256 bits.");
    }
    // The round count is 10, 12 or 14.
    const int rounds = KC + 6;
    if (hardware) {
        // In hardware mode the software expansion below is skipped entirely.
        aeshw::expandKey(key.data(), keyLen, forEncryption, KW);
        return rounds;
    }
    const Tables& t = tables();
    std::uint32_t W[4 * (MAX_ROUNDS + 1)];
    for (int i = 0; i < KC; ++i)
        W[i] = Pack::loadLE32(key.data() + 4 * i);
    // For example, KC = 4 with 10 rounds fills 44 words, of which the first 4 come straight from
    // the key.
    for (int i = KC; i < 4 * (rounds + 1); ++i) {
        std::uint32_t temp = W[i - 1];
        if (i % KC == 0) {
            // Every KC-th word gets RotWord, SubWord and the round constant for its group, i / KC
            // - 1.
            temp = subWord(shift(temp, 8), t.S) ^ t.rcon[i / KC - 1];
        } else if (KC > 6 && i % KC == 4) {
            // Only 256-bit keys apply an extra SubWord in the middle of each eight-word group.
            temp = subWord(temp, t.S);
        }
        W[i] = W[i - KC] ^ temp;
    }
    for (int r = 0; r <= rounds; ++r) {
        for (int c = 0; c < 4; ++c) {
            const std::uint32_t w = W[4 * r + c];
            // The first and last rows stay raw because decryptBlock adds them outside the table
            // rounds.
            KW[r][c] = (!forEncryption && r > 0 && r < rounds) ? inv_mcol(w) : w;
        }
    }
    // The expanded words are cleared from the stack before returning.
    secureWipe(W, sizeof W);
    return rounds;
}

void AESFastEngine::init(bool forEncryption, const CipherParametersPtr& params) {
    const KeyParameter& key = requireKeyParameter(params, "AES");
    // The hardware choice is fixed here for the life of this key.
    const bool useHardware = hardwareEnabled && aeshw::available();
    // Only a key of a valid length gets this far, and then nothing can fail: the rows go
    // straight into place.
    const int rounds = generateWorkingKey(key.getKey(), forEncryption, useHardware, WorkingKey);
    ROUNDS = rounds;
    this->forEncryption = forEncryption;
    keyed = true;
    hardware = useHardware;
    // hardwareBlock is null in software mode; applyBlock calls it only when hardware is set.
    hardwareBlock = hardware ? aeshw::blockFunction(rounds, forEncryption) : nullptr;
}

void AESFastEngine::checkKeyed() const {
    if (!keyed) throw InvalidStateError("AES engine not initialised");
}

int AESFastEngine::processBlock(const ByteArray& in, int inOff, ByteArray& out, int outOff) {
    checkKeyed();
    // After both checks pass, the block is processed through raw pointers with no further bounds
    // checks.
    checkBlockBuffers(in, inOff, out, outOff, BLOCK_SIZE);
    applyBlock(in.data() + inOff, out.data() + outOff);
    return BLOCK_SIZE;
}

void AESFastEngine::applyBlock(const std::int8_t* in, std::int8_t* out) const noexcept {
    if (hardware) {
        // The function was chosen for this direction and round count in init.
        hardwareBlock(WorkingKey, in, out);
    } else if (forEncryption) {
        encryptBlock(in, out);
    } else {
        decryptBlock(in, out);
    }
}

// Full rounds: each output column is four T lookups, taking row r of column c + r (ShiftRows)
// from the quarter rotated by 8r, plus the round key; the last round is SubBytes and ShiftRows.
void AESFastEngine::encryptBlock(const std::int8_t* in, std::int8_t* out) const noexcept {
    const Tables& tb = tables();
    const std::uint32_t* T = tb.T;
    const std::uint8_t* S = tb.S;
    const auto& KW = WorkingKey;
    // The first step is the initial AddRoundKey with row 0.
    std::uint32_t C0 = Pack::loadLE32(in) ^ KW[0][0];
    std::uint32_t C1 = Pack::loadLE32(in + 4) ^ KW[0][1];
    std::uint32_t C2 = Pack::loadLE32(in + 8) ^ KW[0][2];
    std::uint32_t C3 = Pack::loadLE32(in + 12) ^ KW[0][3];
    for (int r = 1; r < ROUNDS; ++r) {
        // Column 0 takes row 0 from C0, row 1 from C1, row 2 from C2 and row 3 from C3; each later
        // column shifts the source words by one, which is ShiftRows.
        const std::uint32_t r0 = T[C0 & 255] ^ T[256 + ((C1 >> 8) & 255)] ^
                                 T[512 + ((C2 >> 16) & 255)] ^ T[768 + (C3 >> 24)] ^ KW[r][0];
        const std::uint32_t r1 = T[C1 & 255] ^ T[256 + ((C2 >> 8) & 255)] ^
                                 T[512 + ((C3 >> 16) & 255)] ^ T[768 + (C0 >> 24)] ^ KW[r][1];
        const std::uint32_t r2 = T[C2 & 255] ^ T[256 + ((C3 >> 8) & 255)] ^
                                 T[512 + ((C0 >> 16) & 255)] ^ T[768 + (C1 >> 24)] ^ KW[r][2];
        const std::uint32_t r3 = T[C3 & 255] ^ T[256 + ((C0 >> 8) & 255)] ^
                                 T[512 + ((C1 >> 16) & 255)] ^ T[768 + (C2 >> 24)] ^ KW[r][3];
        C0 = r0;
        C1 = r1;
        C2 = r2;
        C3 = r3;
    }
    // The last round has no MixColumns, so it uses byte lookups with the same column rotation.
    Pack::storeLE32(lastRound(S, C0, C1, C2, C3) ^ KW[ROUNDS][0], out);
    Pack::storeLE32(lastRound(S, C1, C2, C3, C0) ^ KW[ROUNDS][1], out + 4);
    Pack::storeLE32(lastRound(S, C2, C3, C0, C1) ^ KW[ROUNDS][2], out + 8);
    Pack::storeLE32(lastRound(S, C3, C0, C1, C2) ^ KW[ROUNDS][3], out + 12);
}

// The equivalent inverse cipher: InvShiftRows takes row r of column c - r.
void AESFastEngine::decryptBlock(const std::int8_t* in, std::int8_t* out) const noexcept {
    const Tables& tb = tables();
    const std::uint32_t* T = tb.Tinv;
    const std::uint8_t* S = tb.Si;
    const auto& KW = WorkingKey;
    // The inverse cipher starts from the last key row and walks down to row 0.
    std::uint32_t C0 = Pack::loadLE32(in) ^ KW[ROUNDS][0];
    std::uint32_t C1 = Pack::loadLE32(in + 4) ^ KW[ROUNDS][1];
    std::uint32_t C2 = Pack::loadLE32(in + 8) ^ KW[ROUNDS][2];
    std::uint32_t C3 = Pack::loadLE32(in + 12) ^ KW[ROUNDS][3];
    for (int r = ROUNDS - 1; r > 0; --r) {
        // InvShiftRows takes row 1 from the column to the left: C3 for column 0, C0 for column 1,
        // and so on.
        const std::uint32_t r0 = T[C0 & 255] ^ T[256 + ((C3 >> 8) & 255)] ^
                                 T[512 + ((C2 >> 16) & 255)] ^ T[768 + (C1 >> 24)] ^ KW[r][0];
        const std::uint32_t r1 = T[C1 & 255] ^ T[256 + ((C0 >> 8) & 255)] ^
                                 T[512 + ((C3 >> 16) & 255)] ^ T[768 + (C2 >> 24)] ^ KW[r][1];
        const std::uint32_t r2 = T[C2 & 255] ^ T[256 + ((C1 >> 8) & 255)] ^
                                 T[512 + ((C0 >> 16) & 255)] ^ T[768 + (C3 >> 24)] ^ KW[r][2];
        const std::uint32_t r3 = T[C3 & 255] ^ T[256 + ((C2 >> 8) & 255)] ^
                                 T[512 + ((C1 >> 16) & 255)] ^ T[768 + (C0 >> 24)] ^ KW[r][3];
        C0 = r0;
        C1 = r1;
        C2 = r2;
        C3 = r3;
    }
    Pack::storeLE32(lastRound(S, C0, C3, C2, C1) ^ KW[0][0], out);
    Pack::storeLE32(lastRound(S, C1, C0, C3, C2) ^ KW[0][1], out + 4);
    Pack::storeLE32(lastRound(S, C2, C1, C0, C3) ^ KW[0][2], out + 8);
    Pack::storeLE32(lastRound(S, C3, C2, C1, C0) ^ KW[0][3], out + 12);
}

void AESFastEngine::ctrBlocks(std::int8_t* counter, const std::int8_t* in, std::int8_t* out,
                              std::size_t blocks) {
    checkKeyed();
    // The hardware counter mode is used only for an encryption key; otherwise each counter block
    // goes through applyBlock in the keyed direction.
    if (hardware && forEncryption) {
        aeshw::ctr(WorkingKey, ROUNDS, counter, in, out, blocks);
        return;
    }
    std::int8_t ks[BLOCK_SIZE];
    for (std::size_t b = 0; b < blocks; ++b, in += BLOCK_SIZE, out += BLOCK_SIZE) {
        applyBlock(counter, ks);
        incrementBigEndian(counter, BLOCK_SIZE);
        std::int8_t data[BLOCK_SIZE];
        // The input is copied before the output is written, so out may be the same buffer as in.
        std::memcpy(data, in, BLOCK_SIZE);
        xorBlock(data, ks);
        std::memcpy(out, data, BLOCK_SIZE);
    }
    // The last keystream block is cleared from the stack.
    secureWipe(ks, sizeof ks);
}

void AESFastEngine::cbcMacBlocks(std::int8_t* chain, const std::int8_t* in, std::size_t blocks) {
    checkKeyed();
    // A single block is encrypted straight from the key rows, which avoids the register copy that
    // aeshw::cbcMac makes.
    if (hardware && forEncryption && blocks == 1) {
        // The CMAC's single blocks (subkey, prefixes, last block): straight from the key rows.
        xorBlock(chain, in);
        hardwareBlock(WorkingKey, chain, chain);
        return;
    }
    if (hardware && forEncryption) {
        aeshw::cbcMac(WorkingKey, ROUNDS, chain, in, blocks);
        return;
    }
    // In software, each block depends on the chain left by the one before it.
    for (std::size_t b = 0; b < blocks; ++b, in += BLOCK_SIZE) {
        xorBlock(chain, in);
        applyBlock(chain, chain);
    }
}

void AESFastEngine::ctrCbcMacBlocks(std::int8_t* counter, std::int8_t* chain, std::int8_t* pending,
                                    const std::int8_t* in, std::int8_t* out, std::size_t blocks,
                                    bool macOutput) {
    checkKeyed();
    if (hardware && forEncryption) {
        aeshw::ctrCbcMac(WorkingKey, ROUNDS, counter, chain, pending, in, out, blocks, macOutput);
        return;
    }
    std::int8_t ks[BLOCK_SIZE];
    for (std::size_t b = 0; b < blocks; ++b, in += BLOCK_SIZE, out += BLOCK_SIZE) {
        // The block from the previous step or call is absorbed first, as in the hardware routine.
        xorBlock(chain, pending);
        applyBlock(chain, chain);
        applyBlock(counter, ks);
        incrementBigEndian(counter, BLOCK_SIZE);
        std::int8_t data[BLOCK_SIZE];
        std::memcpy(data, in, BLOCK_SIZE);
        // pending receives the plaintext before the XOR, or the ciphertext after it, depending on
        // macOutput.
        if (!macOutput) std::memcpy(pending, data, BLOCK_SIZE);
        xorBlock(data, ks);
        if (macOutput) std::memcpy(pending, data, BLOCK_SIZE);
        std::memcpy(out, data, BLOCK_SIZE);
    }
    // The keystream buffer is cleared before returning.
    secureWipe(ks, sizeof ks);
}

}  // namespace encengine
