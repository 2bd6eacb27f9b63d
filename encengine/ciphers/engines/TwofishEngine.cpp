#include "encengine/ciphers/engines/TwofishEngine.h"

#include <bit>

#include "encengine/ciphers/engines/BlockCipherChecks.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Pack.h"

namespace encengine {

namespace {

constexpr std::uint32_t GF256_FDBK = 0x169;  // x^8 + x^6 + x^5 + x^3 + 1, the MDS field
constexpr std::uint32_t GF256_FDBK_2 = GF256_FDBK / 2;
constexpr std::uint32_t GF256_FDBK_4 = GF256_FDBK / 4;
constexpr std::uint32_t RS_GF_FDBK = 0x14D;  // x^8 + x^6 + x^3 + x^2 + 1, the Reed-Solomon field

// Which q permutation (0 = q0, 1 = q1) the h function applies to byte i at stage j: stage 0 is
// the last one, before the MDS matrix; stage j >= 1 comes before the XOR with key word j - 1.
constexpr int P_00 = 1, P_01 = 0, P_02 = 0, P_03 = 1, P_04 = 1;
constexpr int P_10 = 0, P_11 = 0, P_12 = 1, P_13 = 1, P_14 = 0;
constexpr int P_20 = 1, P_21 = 1, P_22 = 0, P_23 = 0, P_24 = 0;
constexpr int P_30 = 0, P_31 = 1, P_32 = 1, P_33 = 0, P_34 = 1;
constexpr int Q_INDEX[4][5] = {
    {P_00, P_01, P_02, P_03, P_04},
    {P_10, P_11, P_12, P_13, P_14},
    {P_20, P_21, P_22, P_23, P_24},
    {P_30, P_31, P_32, P_33, P_34},
};

using QTable = std::array<std::uint8_t, 256>;
using MdsTable = std::array<std::uint32_t, 256>;

// The permutations q0 and q1, each built from four 4-bit tables (Twofish paper, 4.3.5).
QTable makeQ(const std::uint8_t (&t)[4][16]) {
    auto ror4 = [](std::uint32_t x) { return ((x >> 1) | (x << 3)) & 0xF; };
    QTable q{};
    for (std::uint32_t x = 0; x < 256; ++x) {
        std::uint32_t a = x >> 4, b = x & 0xF;
        for (int step = 0; step < 2; ++step) {
            const std::uint32_t a1 = a ^ b;
            const std::uint32_t b1 = (a ^ ror4(b) ^ (8 * a)) & 0xF;
            a = t[2 * step][a1];
            b = t[2 * step + 1][b1];
        }
        q[x] = static_cast<std::uint8_t>((b << 4) | a);
    }
    return q;
}

const std::array<QTable, 2>& P() {
    static const std::array<QTable, 2> tables = [] {
        static constexpr std::uint8_t t0[4][16] = {
            {0x8, 0x1, 0x7, 0xD, 0x6, 0xF, 0x3, 0x2, 0x0, 0xB, 0x5, 0x9, 0xE, 0xC, 0xA, 0x4},
            {0xE, 0xC, 0xB, 0x8, 0x1, 0x2, 0x3, 0x5, 0xF, 0x4, 0xA, 0x6, 0x7, 0x0, 0x9, 0xD},
            {0xB, 0xA, 0x5, 0xE, 0x6, 0xD, 0x9, 0x0, 0xC, 0x8, 0xF, 0x3, 0x2, 0x4, 0x7, 0x1},
            {0xD, 0x7, 0xF, 0x4, 0x1, 0x2, 0x6, 0xE, 0x9, 0xB, 0x3, 0x0, 0x8, 0x5, 0xC, 0xA}};
        static constexpr std::uint8_t t1[4][16] = {
            {0x2, 0x8, 0xB, 0xD, 0xF, 0x7, 0x6, 0xE, 0x3, 0x1, 0x9, 0x4, 0x0, 0xA, 0xC, 0x5},
            {0x1, 0xE, 0x2, 0xB, 0x4, 0xC, 0x3, 0x7, 0x6, 0xD, 0xA, 0x5, 0xF, 0x9, 0x0, 0x8},
            {0x4, 0xC, 0x7, 0x5, 0x1, 0x6, 0x9, 0xA, 0x0, 0xE, 0xD, 0x8, 0x2, 0xB, 0x3, 0xF},
            {0xB, 0x9, 0x5, 0x1, 0xC, 0x3, 0xD, 0xE, 0x6, 0x4, 0x7, 0xF, 0x2, 0x0, 0x8, 0xA}};
        return std::array<QTable, 2>{makeQ(t0), makeQ(t1)};
    }();
    return tables;
}

// x / 2 and x / 4 in the MDS field, and the products by the matrix entries 0x5B and 0xEF.
constexpr std::uint32_t LFSR1(std::uint32_t x) {
    return (x >> 1) ^ ((x & 1) ? GF256_FDBK_2 : 0);
}
constexpr std::uint32_t LFSR2(std::uint32_t x) {
    return (x >> 2) ^ ((x & 2) ? GF256_FDBK_2 : 0) ^ ((x & 1) ? GF256_FDBK_4 : 0);
}
constexpr std::uint32_t Mx_X(std::uint32_t x) {
    return x ^ LFSR2(x);
}
constexpr std::uint32_t Mx_Y(std::uint32_t x) {
    return x ^ LFSR1(x) ^ LFSR2(x);
}

// Column j of the MDS matrix times q(x), q being the stage-0 permutation of byte j; the four
// products are the word's bytes, least significant first. Independent of the key, so one copy
// serves every engine.
const std::array<MdsTable, 4>& MDS() {
    static const std::array<MdsTable, 4> tables = [] {
        std::array<MdsTable, 4> m{};
        const auto& q = P();
        for (std::uint32_t x = 0; x < 256; ++x) {
            const std::uint32_t y0 = q[P_00][x], y1 = q[P_10][x], y2 = q[P_20][x], y3 = q[P_30][x];
            // Columns (01 5B EF EF), (EF EF 5B 01), (5B EF 01 EF), (5B 01 EF 5B).
            m[0][x] = y0 | Mx_X(y0) << 8 | Mx_Y(y0) << 16 | Mx_Y(y0) << 24;
            m[1][x] = Mx_Y(y1) | Mx_Y(y1) << 8 | Mx_X(y1) << 16 | y1 << 24;
            m[2][x] = Mx_X(y2) | Mx_Y(y2) << 8 | y2 << 16 | Mx_Y(y2) << 24;
            m[3][x] = Mx_X(y3) | y3 << 8 | Mx_Y(y3) << 16 | Mx_X(y3) << 24;
        }
        return m;
    }();
    return tables;
}

constexpr std::uint32_t b(std::uint32_t x, int n) {
    return (x >> (8 * n)) & 0xFF;
}

// Byte i of an h-function input through stages k..1, XORing byte i of key word j - 1 after
// stage j.
std::uint32_t hStages(std::uint32_t byte, int i, const std::uint32_t* keyWords, int k) {
    const auto& q = P();
    for (int j = k; j >= 1; --j)
        byte = q[Q_INDEX[i][j]][byte] ^ b(keyWords[j - 1], i);
    return byte;
}

// The h function of x with k key words (used for the round subkeys).
std::uint32_t F32(std::uint32_t x, const std::uint32_t* k32, int k) {
    const auto& m = MDS();
    return m[0][hStages(b(x, 0), 0, k32, k)] ^ m[1][hStages(b(x, 1), 1, k32, k)] ^
           m[2][hStages(b(x, 2), 2, k32, k)] ^ m[3][hStages(b(x, 3), 3, k32, k)];
}

// One step of the Reed-Solomon shift register: multiplies by x modulo the code's generator.
constexpr std::uint32_t RS_rem(std::uint32_t x) {
    const std::uint32_t top = x >> 24;
    const std::uint32_t g2 = ((top << 1) ^ ((top & 0x80) ? RS_GF_FDBK : 0)) & 0xFF;
    const std::uint32_t g3 = (top >> 1) ^ ((top & 1) ? (RS_GF_FDBK >> 1) : 0) ^ g2;
    return (x << 8) ^ (g3 << 24) ^ (g2 << 16) ^ (g3 << 8) ^ top;
}

// The Reed-Solomon product of 64 key bits (k0's bytes, then k1's, least significant first): one
// S-box key word.
constexpr std::uint32_t RS_MDS_Encode(std::uint32_t k0, std::uint32_t k1) {
    std::uint32_t r = k1;
    for (int i = 0; i < 4; ++i)
        r = RS_rem(r);
    r ^= k0;
    for (int i = 0; i < 4; ++i)
        r = RS_rem(r);
    return r;
}

}  // namespace

TwofishEngine::~TwofishEngine() {
    secureWipe(gSubKeys.data(), sizeof gSubKeys);
    secureWipe(gSBox.data(), sizeof gSBox);
}

void TwofishEngine::init(bool forEncryption, const CipherParametersPtr& params) {
    KeyParameterPtr key = requireKeyParameterPtr(params, "Twofish");
    setKey(key->getKey());
    encrypting = forEncryption;
    // Shares the parameter's array: reset works from its contents at that time.
    workingKey = ByteArrayPtr(key, &key->getKey());
}

void TwofishEngine::reset() {
    if (workingKey) setKey(*workingKey);
}

void TwofishEngine::setKey(const ByteArray& key) {
    const int k = static_cast<int>(key.size() / 8);
    if (k < 1) throw InvalidArgumentError("Key size less than 64 bits");
    if (k > MAX_KEY_BITS / 64) throw InvalidArgumentError("Key size larger than 256 bits");

    std::uint32_t k32e[4], k32o[4], sBoxKeys[4];
    for (int i = 0; i < k; ++i) {
        k32e[i] = Pack::loadLE32(key.data() + 8 * i);
        k32o[i] = Pack::loadLE32(key.data() + 8 * i + 4);
        sBoxKeys[k - 1 - i] = RS_MDS_Encode(k32e[i], k32o[i]);
    }

    for (int i = 0; i < TOTAL_SUBKEYS / 2; ++i) {
        const std::uint32_t q = static_cast<std::uint32_t>(i) * SK_STEP;
        std::uint32_t A = F32(q, k32e, k);
        const std::uint32_t B = std::rotl(F32(q + SK_BUMP, k32o, k), 8);
        A += B;
        gSubKeys[2 * i] = A;
        A += B;
        gSubKeys[2 * i + 1] = std::rotl(A, SK_ROTL);
    }

    const auto& m = MDS();
    for (std::uint32_t x = 0; x < 256; ++x) {
        for (int i = 0; i < 4; ++i)
            gSBox[i][x] = m[i][hStages(x, i, sBoxKeys, k)];
    }
    k64Cnt = k;
    secureWipe(k32e, sizeof k32e);
    secureWipe(k32o, sizeof k32o);
    secureWipe(sBoxKeys, sizeof sBoxKeys);
}

void TwofishEngine::requireKeyed() const {
    if (!workingKey) throw InvalidStateError("Twofish not initialised");
}

int TwofishEngine::processBlock(const ByteArray& in, int inOff, ByteArray& out, int outOff) {
    return processChecked(in, inOff, out, outOff);
}

template <int N>
void TwofishEngine::processLanes(const std::int8_t* const* in,
                                 std::int8_t* const* out) const noexcept {
    if (encrypting) {
        encryptBlocks<N>(in, out);
    } else {
        for (int n = 0; n < N; ++n)
            decryptBlock(in[n], out[n]);
    }
}

template <int N>
void TwofishEngine::encryptBlocks(const std::int8_t* const* in,
                                  std::int8_t* const* out) const noexcept {
    const std::uint32_t* K = gSubKeys.data();
    std::uint32_t x0[N], x1[N], x2[N], x3[N];
    for (int n = 0; n < N; ++n) {
        x0[n] = Pack::loadLE32(in[n]) ^ K[INPUT_WHITEN];
        x1[n] = Pack::loadLE32(in[n] + 4) ^ K[INPUT_WHITEN + 1];
        x2[n] = Pack::loadLE32(in[n] + 8) ^ K[INPUT_WHITEN + 2];
        x3[n] = Pack::loadLE32(in[n] + 12) ^ K[INPUT_WHITEN + 3];
    }
    for (int k = ROUND_SUBKEYS; k < TOTAL_SUBKEYS; k += 4) {
        for (int n = 0; n < N; ++n) {
            const std::uint32_t t0 = Fe32_0(x0[n]);
            const std::uint32_t t1 = Fe32_3(x1[n]);
            x2[n] = std::rotr(x2[n] ^ (t0 + t1 + K[k]), 1);
            x3[n] = std::rotl(x3[n], 1) ^ (t0 + 2 * t1 + K[k + 1]);
        }
        for (int n = 0; n < N; ++n) {
            const std::uint32_t t0 = Fe32_0(x2[n]);
            const std::uint32_t t1 = Fe32_3(x3[n]);
            x0[n] = std::rotr(x0[n] ^ (t0 + t1 + K[k + 2]), 1);
            x1[n] = std::rotl(x1[n], 1) ^ (t0 + 2 * t1 + K[k + 3]);
        }
    }
    for (int n = 0; n < N; ++n) {
        Pack::storeLE32(x2[n] ^ K[OUTPUT_WHITEN], out[n]);
        Pack::storeLE32(x3[n] ^ K[OUTPUT_WHITEN + 1], out[n] + 4);
        Pack::storeLE32(x0[n] ^ K[OUTPUT_WHITEN + 2], out[n] + 8);
        Pack::storeLE32(x1[n] ^ K[OUTPUT_WHITEN + 3], out[n] + 12);
    }
}

void TwofishEngine::decryptBlock(const std::int8_t* in, std::int8_t* out) const noexcept {
    const std::uint32_t* K = gSubKeys.data();
    std::uint32_t x2 = Pack::loadLE32(in) ^ K[OUTPUT_WHITEN];
    std::uint32_t x3 = Pack::loadLE32(in + 4) ^ K[OUTPUT_WHITEN + 1];
    std::uint32_t x0 = Pack::loadLE32(in + 8) ^ K[OUTPUT_WHITEN + 2];
    std::uint32_t x1 = Pack::loadLE32(in + 12) ^ K[OUTPUT_WHITEN + 3];
    for (int k = TOTAL_SUBKEYS - 1; k > ROUND_SUBKEYS; k -= 4) {
        std::uint32_t t0 = Fe32_0(x2);
        std::uint32_t t1 = Fe32_3(x3);
        x0 = std::rotl(x0, 1) ^ (t0 + t1 + K[k - 1]);
        x1 = std::rotr(x1 ^ (t0 + 2 * t1 + K[k]), 1);
        t0 = Fe32_0(x0);
        t1 = Fe32_3(x1);
        x2 = std::rotl(x2, 1) ^ (t0 + t1 + K[k - 3]);
        x3 = std::rotr(x3 ^ (t0 + 2 * t1 + K[k - 2]), 1);
    }
    Pack::storeLE32(x0 ^ K[INPUT_WHITEN], out);
    Pack::storeLE32(x1 ^ K[INPUT_WHITEN + 1], out + 4);
    Pack::storeLE32(x2 ^ K[INPUT_WHITEN + 2], out + 8);
    Pack::storeLE32(x3 ^ K[INPUT_WHITEN + 3], out + 12);
}

// The widths the whole-block paths use, instantiated here where the rounds are defined.
template void TwofishEngine::processLanes<1>(const std::int8_t* const*,
                                             std::int8_t* const*) const noexcept;
template void TwofishEngine::processLanes<2>(const std::int8_t* const*,
                                             std::int8_t* const*) const noexcept;
template void TwofishEngine::processLanes<4>(const std::int8_t* const*,
                                             std::int8_t* const*) const noexcept;

}  // namespace encengine
