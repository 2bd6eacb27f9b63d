#include "encengine/foundation/KeccakDigest.h"

#include <bit>
#include <cstring>

#include "encengine/foundation/CpuFeatures.h"
#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Pack.h"

namespace encengine {

namespace {

// FIPS 202, 3.2.5: the round-constant function rc as the linear feedback shift register with
// polynomial x^8 + x^6 + x^5 + x^4 + 1, one bit out per step.
constexpr bool LFSR86540(std::uint8_t& state) {
    const bool result = (state & 0x01) != 0;
    state = static_cast<std::uint8_t>((state & 0x80) != 0 ? (state << 1) ^ 0x71 : state << 1);
    return result;
}

constexpr std::array<std::uint64_t, 24> keccakInitializeRoundConstants() {
    std::array<std::uint64_t, 24> constants{};
    std::uint8_t lfsr = 0x01;
    for (auto& constant : constants) {
        for (int j = 0; j < 7; ++j) {
            if (LFSR86540(lfsr)) constant ^= std::uint64_t{1} << ((1 << j) - 1);
        }
    }
    return constants;
}

// FIPS 202, 3.2.2: the rho offsets, lane x + 5y.
constexpr std::array<int, 25> keccakInitializeRhoOffsets() {
    std::array<int, 25> offsets{};
    int x = 1, y = 0;
    for (int t = 0; t < 24; ++t) {
        offsets[static_cast<std::size_t>(x + 5 * y)] = ((t + 1) * (t + 2) / 2) % 64;
        const int newX = y;
        y = (2 * x + 3 * y) % 5;
        x = newX;
    }
    return offsets;
}

constexpr std::array<std::uint64_t, 24> KeccakRoundConstants = keccakInitializeRoundConstants();
constexpr std::array<int, 25> KeccakRhoOffsets = keccakInitializeRhoOffsets();

// One round from the lanes A into E, output row by row: each row of E takes its five lanes
// from A through theta, rho and pi and is finished by chi at once, so only one row of
// intermediate values is live. C holds the column parities of A on entry and those of E on
// return (theta's first step of the next round, gathered while E is written). With every loop
// unrolled all indices and rotation amounts are constants and the lanes live in registers.
[[gnu::always_inline]] inline void keccakRound(const std::uint64_t* A, std::uint64_t* E,
                                               std::uint64_t* C, std::uint64_t roundConstant) {
    std::uint64_t D[5];
#pragma GCC unroll 5
    for (int x = 0; x < 5; ++x)
        D[x] = C[(x + 4) % 5] ^ std::rotl(C[(x + 1) % 5], 1);
#pragma GCC unroll 5
    for (int x = 0; x < 5; ++x)
        C[x] = 0;
#pragma GCC unroll 5
    for (int y = 0; y < 5; ++y) {
        // pi: lane (x, y) of the output comes from lane (x + 3y, x) of the input.
        std::uint64_t B[5];
#pragma GCC unroll 5
        for (int x = 0; x < 5; ++x) {
            const int source = (x + 3 * y) % 5 + 5 * x;
            B[x] = std::rotl(A[source] ^ D[source % 5],
                             KeccakRhoOffsets[static_cast<std::size_t>(source)]);
        }
#pragma GCC unroll 5
        for (int x = 0; x < 5; ++x) {
            std::uint64_t lane = B[x] ^ (~B[(x + 1) % 5] & B[(x + 2) % 5]);
            if (x == 0 && y == 0) lane ^= roundConstant;
            E[x + 5 * y] = lane;
            C[x] ^= lane;
        }
    }
}

[[gnu::always_inline]] inline void permutationBody(std::uint64_t* lanes) {
    std::uint64_t A[25], E[25], C[5];
    std::memcpy(A, lanes, sizeof A);
#pragma GCC unroll 5
    for (int x = 0; x < 5; ++x)
        C[x] = A[x] ^ A[x + 5] ^ A[x + 10] ^ A[x + 15] ^ A[x + 20];
    // Two rounds per step, so that A and E trade places without a copy.
    for (int round = 0; round < 24; round += 2) {
        keccakRound(A, E, C, KeccakRoundConstants[static_cast<std::size_t>(round)]);
        keccakRound(E, A, C, KeccakRoundConstants[static_cast<std::size_t>(round + 1)]);
    }
    std::memcpy(lanes, A, sizeof A);
}

void permutationPortable(std::uint64_t* lanes) {
    permutationBody(lanes);
}

#if defined(__x86_64__)
// The same code with andn for chi and rorx for the rotations.
[[gnu::target("bmi,bmi2")]] void permutationBmi2(std::uint64_t* lanes) {
    permutationBody(lanes);
}
#endif

using PermutationFunction = void (*)(std::uint64_t*);

PermutationFunction selectPermutation() {
#if defined(__x86_64__)
    if (CpuFeatures::get().bmi2) return permutationBmi2;
#endif
    return permutationPortable;
}

}  // namespace

void KeccakDigest::keccakPermutation(std::uint64_t* lanes) {
    static const PermutationFunction selected = selectPermutation();
    selected(lanes);
}

KeccakDigest::KeccakDigest() : KeccakDigest(288) {}

KeccakDigest::KeccakDigest(int bitLength) {
    init(bitLength);
}

KeccakDigest::~KeccakDigest() {
    secureWipe(state.data(), sizeof state);
    secureWipe(dataQueue.data(), dataQueue.size());
}

std::string KeccakDigest::getAlgorithmName() const {
    return "Keccak-" + std::to_string(fixedOutputLength);
}

void KeccakDigest::init(int bitLength) {
    switch (bitLength) {
        case 128:
        case 224:
        case 256:
        case 288:
        case 384:
        case 512:
            initSponge(1600 - 2 * bitLength, 2 * bitLength);
            return;
        default:
            throw InvalidArgumentError("bitLength must be one of 128, 224, 256, 288, 384, or 512.");
    }
}

void KeccakDigest::initSponge(int rate, int capacity) {
    this->rate = rate;
    state.fill(0);
    dataQueue.fill(0);
    bitsInQueue = 0;
    squeezing = false;
    bitsAvailableForSqueezing = 0;
    fixedOutputLength = capacity / 2;
}

void KeccakDigest::reset() {
    init(fixedOutputLength);
}

void KeccakDigest::update(std::int8_t in) {
    const std::uint8_t byte = static_cast<std::uint8_t>(in);
    absorb(&byte, 8);
}

void KeccakDigest::update(const ByteArray& in, int inOff, int len) {
    if (len > 0) checkRange(in, inOff, len);
    absorb(reinterpret_cast<const std::uint8_t*>(in.data()) + (len > 0 ? inOff : 0),
           8 * static_cast<std::int64_t>(len));
}

int KeccakDigest::doFinal(ByteArray& out, int outOff) {
    squeeze(out, outOff, fixedOutputLength);
    reset();
    return getDigestSize();
}

int KeccakDigest::doFinal(ByteArray& out, int outOff, std::int8_t partialByte, int partialBits) {
    // The bits come from the one byte given: more than 8 would be read past it. Refused as the
    // index of the first byte that is not there, before anything is absorbed.
    if (partialBits > 8) checkIndex(1, (static_cast<std::int64_t>(partialBits) - 1) / 8);
    if (partialBits > 0) {
        const std::uint8_t byte = static_cast<std::uint8_t>(partialByte);
        absorb(&byte, partialBits);
    }
    squeeze(out, outOff, fixedOutputLength);
    reset();
    return getDigestSize();
}

void KeccakDigest::xorBlock(const std::uint8_t* block) {
    const int lanes = rate / 64;
    for (int i = 0; i < lanes; ++i)
        state[static_cast<std::size_t>(i)] ^= Pack::loadLE64(block + 8 * i);
    keccakPermutation(state.data());
}

void KeccakDigest::absorbQueue() {
    xorBlock(dataQueue.data());
    bitsInQueue = 0;
}

void KeccakDigest::absorb(const std::uint8_t* data, std::int64_t databitlen) {
    if (squeezing) throw InvalidStateError("attempt to absorb while squeezing.");
    std::int64_t i = 0;
    while (i < databitlen) {
        if (bitsInQueue == 0 && databitlen >= rate && i <= databitlen - rate) {
            // Whole blocks straight from the caller's bytes.
            const std::int64_t wholeBlocks = (databitlen - i) / rate;
            const std::uint8_t* block = data + i / 8;
            for (std::int64_t j = 0; j < wholeBlocks; ++j, block += rate / 8)
                xorBlock(block);
            i += wholeBlocks * rate;
        } else {
            std::int64_t partialBlock = databitlen - i;
            if (partialBlock + bitsInQueue > rate) partialBlock = rate - bitsInQueue;
            const int partialByte = static_cast<int>(partialBlock % 8);
            partialBlock -= partialByte;
            std::memcpy(dataQueue.data() + bitsInQueue / 8, data + i / 8,
                        static_cast<std::size_t>(partialBlock / 8));
            bitsInQueue += static_cast<int>(partialBlock);
            i += partialBlock;
            if (bitsInQueue == rate) absorbQueue();
            if (partialByte > 0) {
                const int mask = (1 << partialByte) - 1;
                dataQueue[static_cast<std::size_t>(bitsInQueue / 8)] =
                    static_cast<std::uint8_t>(data[i / 8] & mask);
                bitsInQueue += partialByte;
                i += partialByte;
            }
        }
    }
}

void KeccakDigest::padAndSwitchToSqueezingPhase() {
    // pad10*1: a 1 bit after the message, zeros, and a 1 bit at the end of the block.
    if (bitsInQueue + 1 == rate) {
        dataQueue[static_cast<std::size_t>(bitsInQueue / 8)] |=
            static_cast<std::uint8_t>(1 << (bitsInQueue % 8));
        absorbQueue();
        std::memset(dataQueue.data(), 0, static_cast<std::size_t>(rate / 8));
    } else {
        const int from = (bitsInQueue + 7) / 8;
        std::memset(dataQueue.data() + from, 0, static_cast<std::size_t>(rate / 8 - from));
        dataQueue[static_cast<std::size_t>(bitsInQueue / 8)] |=
            static_cast<std::uint8_t>(1 << (bitsInQueue % 8));
    }
    dataQueue[static_cast<std::size_t>((rate - 1) / 8)] |=
        static_cast<std::uint8_t>(1 << ((rate - 1) % 8));
    absorbQueue();
    extractQueue();
    bitsAvailableForSqueezing = rate;
    squeezing = true;
}

void KeccakDigest::extractQueue() {
    const int lanes = rate / 64;
    for (int i = 0; i < lanes; ++i)
        Pack::storeLE64(state[static_cast<std::size_t>(i)], dataQueue.data() + 8 * i);
}

void KeccakDigest::squeeze(ByteArray& output, int offset, std::int64_t outputLength) {
    if (!squeezing) padAndSwitchToSqueezingPhase();
    checkRange(output, offset, outputLength / 8);
    std::int64_t i = 0;
    while (i < outputLength) {
        if (bitsAvailableForSqueezing == 0) {
            keccakPermutation(state.data());
            extractQueue();
            bitsAvailableForSqueezing = rate;
        }
        const std::int64_t partialBlock =
            std::min<std::int64_t>(bitsAvailableForSqueezing, outputLength - i);
        std::memcpy(output.data() + offset + i / 8,
                    dataQueue.data() + (rate - bitsAvailableForSqueezing) / 8,
                    static_cast<std::size_t>(partialBlock / 8));
        bitsAvailableForSqueezing -= static_cast<int>(partialBlock);
        i += partialBlock;
    }
}

}  // namespace encengine
