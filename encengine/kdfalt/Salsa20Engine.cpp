/*
 * Salsa20 keeps a 16-word state and turns it through salsaCore into keyStream, the 64 bytes of the
 * current block, with index as the next unused byte. The state holds constants in words 0, 5, 10
 * and 15, the key in 1–4 and 11–14, the IV in 6 and 7, and the block counter in 8 and 9. init sets
 * key and IV, then calls reset, which zeroes position, counter and byte count and makes block 0.
 * Processing and skipping then only move counter and index and rebuild the block; processed bytes
 * are counted in cW0–cW2, skipped ones are not.
 */
#include "encengine/kdfalt/Salsa20Engine.h"

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/Pack.h"
#include "encengine/foundation/ParametersWithIV.h"

namespace encengine {

namespace {

constexpr std::uint32_t rotl32(std::uint32_t v, int n) noexcept {
    return std::rotl(v, n);
}

// Wrap-around increment of a signed 32-bit counter word.
constexpr std::int32_t incremented(std::int32_t word) noexcept {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(word) + 1U);
}

const char* const reducePastZero = "attempt to reduce counter past zero.";

}  // namespace

// Delegates so that the default engine passes the same rounds check.
Salsa20Engine::Salsa20Engine() : Salsa20Engine(DEFAULT_ROUNDS) {}

Salsa20Engine::Salsa20Engine(int rounds) : rounds(rounds) {
    // rounds & 1 rejects odd counts such as 7, since salsaCore works in double rounds.
    if (rounds <= 0 || (rounds & 1) != 0) {
        throw InvalidArgumentError("'rounds' must be a positive, even number");
    }
}

Salsa20Engine::~Salsa20Engine() {
    secureWipe(engineState.data(), sizeof engineState);
    secureWipe(x.data(), sizeof x);
    secureWipe(keyStream.data(), sizeof keyStream);
}

void Salsa20Engine::init(bool /*forEncryption*/, const CipherParametersPtr& params) {
    const auto ivParams = std::dynamic_pointer_cast<ParametersWithIV>(params);
    if (!ivParams)
        throw InvalidArgumentError(getAlgorithmName() + " Init parameters must include an IV");

    const ByteArray& iv = ivParams->getIV();
    // The IV is checked before anything changes, so a wrong length leaves key, IV and position as
    // they were.
    if (iv.size() != static_cast<std::size_t>(getNonceSize())) {
        throw InvalidArgumentError(getAlgorithmName() + " requires exactly " +
                                   std::to_string(getNonceSize()) + " bytes of IV");
    }

    const CipherParametersPtr& keyParam = ivParams->getParameters();
    if (!keyParam) {
        // A null key is accepted only after an earlier init, because setKey(nullptr, ...) keeps
        // the constants and key words already in the state, and before the first init there are
        // none.
        if (!initialised) {
            throw InvalidStateError(getAlgorithmName() +
                                    " KeyParameter can not be null for first initialisation");
        }
        setKey(nullptr, iv);
    } else if (const auto key = std::dynamic_pointer_cast<KeyParameter>(keyParam)) {
        setKey(&key->getKey(), iv);
    } else {
        throw InvalidArgumentError(
            getAlgorithmName() +
            " Init parameters must contain a KeyParameter (or null for re-init)");
    }

    // setKey leaves the counter words alone, so reset is needed to start the new key stream at
    // block 0. initialised is set last, so an init that throws never enables processing.
    reset();
    initialised = true;
}

std::string Salsa20Engine::getAlgorithmName() const {
    // For example, 12 rounds gives "Salsa20/12".
    return rounds == DEFAULT_ROUNDS ? "Salsa20" : "Salsa20/" + std::to_string(rounds);
}

std::int8_t Salsa20Engine::returnByte(std::int8_t in) {
    // Without a key the state is all zero and its key stream public; refuse as processBytes does.
    if (!initialised) throw InvalidStateError(getAlgorithmName() + " not initialised");
    // The byte is counted before it is read, so a refused byte leaves index and key stream
    // unchanged.
    if (limitExceeded()) throw MaxBytesExceededException("2^70 byte limit per IV; Change IV");

    const auto out = static_cast<std::int8_t>(keyStream[static_cast<std::size_t>(index)] ^ in);
    // At index 63 the next value is 0: the block is used up, so the counter steps on and the next
    // 64 bytes are made before the following call.
    index = (index + 1) & 63;
    if (index == 0) {
        advanceCounter();
        generateKeyStream(keyStream);
    }
    return out;
}

int Salsa20Engine::processBytes(const ByteArray& in, int inOff, int len, ByteArray& out,
                                int outOff) {
    if (!initialised) throw InvalidStateError(getAlgorithmName() + " not initialised");
    // Offset and length are added as 64-bit values, so a sum past the int range, such as inOff
    // 2147483640 plus len 20, cannot wrap to a small value and pass.
    if (static_cast<std::int64_t>(inOff) + len > static_cast<std::int64_t>(in.size())) {
        throw DataLengthException("input buffer too short");
    }
    if (static_cast<std::int64_t>(outOff) + len > static_cast<std::int64_t>(out.size())) {
        throw OutputLengthException("output buffer too short");
    }
    checkRange(in, inOff, len);
    checkRange(out, outOff, len);
    // The whole length is counted before any byte is written, so a refused call leaves out
    // untouched.
    if (limitExceeded(len)) {
        throw MaxBytesExceededException("2^70 byte limit per IV would be exceeded; Change IV");
    }

    // Byte by byte in ascending order, so that overlapping in and out behave as the
    // one-byte form would.
    const std::int8_t* src = in.data() + inOff;
    std::int8_t* dst = out.data() + outOff;
    for (int i = 0; i < len; ++i) {
        dst[i] = static_cast<std::int8_t>(keyStream[static_cast<std::size_t>(index)] ^ src[i]);
        index = (index + 1) & 63;
        if (index == 0) {
            advanceCounter();
            generateKeyStream(keyStream);
        }
    }
    return len;
}

void Salsa20Engine::reset() {
    // Clearing index together with the counter restarts the position at 0. The limit count is
    // cleared too, since it counts bytes since the last reset.
    index = 0;
    resetLimitCounter();
    resetCounter();
    generateKeyStream(keyStream);
}

std::int64_t Salsa20Engine::skip(std::int64_t numberOfBytes) {
    // Whole blocks go straight into the counter; the remainder moves index, and a wrap past 63
    // costs one more block. Example: index 60, skip 10 gives 0 blocks, and index becomes 70 & 63 =
    // 6, below 60, so the counter advances once.
    if (numberOfBytes >= 0) {
        auto remaining = static_cast<std::uint64_t>(numberOfBytes);
        if (remaining >= 64) {
            advanceCounter(static_cast<std::int64_t>(remaining / 64));
            remaining %= 64;
        }
        const int oldIndex = index;
        index = (index + static_cast<int>(remaining)) & 63;
        if (index < oldIndex) advanceCounter();
    } else {
        // The magnitude in unsigned arithmetic, so that the most negative value is a real move.
        const std::uint64_t magnitude = 0U - static_cast<std::uint64_t>(numberOfBytes);
        const std::uint64_t blocks = magnitude / 64;
        const int rest = static_cast<int>(magnitude % 64);
        // A borrow means the remainder reaches back into the previous block. Example: counter 1,
        // index 3, skip −5 gives blocks 0 and rest 5 with a borrow, so the counter becomes 0 and
        // index (3 − 5) & 63 = 62, position 67 − 5 = 62.
        const bool borrow = index < rest;
        // The whole move is checked first: a refused skip leaves position and key stream alone.
        const auto counter = static_cast<std::uint64_t>(getCounter());
        // Refused when the blocks exceed the counter, or when a borrow would take it below zero;
        // from position 0 every negative skip fails.
        if (counter < blocks || (borrow && counter - blocks == 0))
            throw InvalidStateError(reducePastZero);
        setCounter(counter - blocks - (borrow ? 1U : 0U));
        index = (index - rest) & 63;
    }
    // The block is rebuilt after every skip, even within one block, because the counter may have
    // changed.
    generateKeyStream(keyStream);
    return numberOfBytes;
}

std::int64_t Salsa20Engine::seekTo(std::int64_t position) {
    // reset also clears the byte-limit count. A negative position then fails in skip, which leaves
    // the engine at position 0.
    reset();
    return skip(position);
}

std::int64_t Salsa20Engine::getPosition() const {
    // Unsigned 64-bit arithmetic wraps, instead of overflowing, once counter × 64 reaches 2^64.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(getCounter()) * 64U +
                                     static_cast<std::uint64_t>(index));
}

std::int64_t Salsa20Engine::getCounter() const {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(engineState[9]) << 32) |
                                     engineState[8]);
}

void Salsa20Engine::setCounter(std::uint64_t counter) noexcept {
    engineState[8] = static_cast<std::uint32_t>(counter);
    engineState[9] = static_cast<std::uint32_t>(counter >> 32);
}

void Salsa20Engine::resetCounter() {
    engineState[8] = engineState[9] = 0;
}

void Salsa20Engine::advanceCounter() {
    // Carry into the high word: a low word of 0xFFFFFFFF becomes 0 and word 9 gains one.
    if (++engineState[8] == 0) ++engineState[9];
}

void Salsa20Engine::advanceCounter(std::int64_t diff) {
    setCounter(static_cast<std::uint64_t>(getCounter()) + static_cast<std::uint64_t>(diff));
}

void Salsa20Engine::retreatCounter() {
    // Tested before the change, so a refused step leaves the counter as it was.
    if (engineState[8] == 0 && engineState[9] == 0) throw InvalidStateError(reducePastZero);
    setCounter(static_cast<std::uint64_t>(getCounter()) - 1U);
}

void Salsa20Engine::retreatCounter(std::int64_t diff) {
    // One unsigned 64-bit comparison decides before anything changes.
    const auto counter = static_cast<std::uint64_t>(getCounter());
    if (counter < static_cast<std::uint64_t>(diff)) throw InvalidStateError(reducePastZero);
    setCounter(counter - static_cast<std::uint64_t>(diff));
}

void Salsa20Engine::setKey(const ByteArray* keyBytes, const ByteArray& ivBytes) {
    if (keyBytes != nullptr) {
        const std::size_t keyLength = keyBytes->size();
        // Checked before any word is written, so a wrong key length leaves the old key in place.
        if (keyLength != 16 && keyLength != 32) {
            throw InvalidArgumentError(getAlgorithmName() + " requires 128 bit or 256 bit key");
        }
        const std::int8_t* key = keyBytes->data();
        // A 16-byte key fills both key halves of the state.
        const std::int8_t* key2 = keyLength == 32 ? key + 16 : key;
        // The four constant words go to indices 0, 5, 10 and 15 (5 * i).
        const std::int8_t* constants = keyLength == 32 ? sigma.data() : tau.data();
        for (int i = 0; i < 4; ++i) {
            engineState[static_cast<std::size_t>(1 + i)] = Pack::loadLE32(key + 4 * i);
            engineState[static_cast<std::size_t>(11 + i)] = Pack::loadLE32(key2 + 4 * i);
            engineState[static_cast<std::size_t>(5 * i)] = Pack::loadLE32(constants + 4 * i);
        }
    }
    // IV words 6 and 7 are rewritten on every call, also when the key is kept; counter words 8 and
    // 9 are not touched.
    engineState[6] = Pack::loadLE32(ivBytes.data());
    engineState[7] = Pack::loadLE32(ivBytes.data() + 4);
}

void Salsa20Engine::generateKeyStream(std::array<std::int8_t, 64>& output) {
    // The result goes to x and is then stored word by word little-endian; engineState itself is
    // not changed.
    salsaCore(rounds, engineState, x);
    for (std::size_t i = 0; i < STATE_SIZE; ++i)
        Pack::storeLE32(x[i], output.data() + 4 * i);
}

void Salsa20Engine::resetLimitCounter() {
    cW0 = cW1 = cW2 = 0;
}

bool Salsa20Engine::limitExceeded() {
    // A carry reaches cW1 only when cW0 wraps to 0, and cW2 only when cW1 does. The result is
    // tested just at that carry and is true when the new cW2 has bit 0x20 set, i.e. has reached 32
    // (32 × 2^64 bytes).
    cW0 = incremented(cW0);
    if (cW0 == 0) {
        cW1 = incremented(cW1);
        if (cW1 == 0) {
            cW2 = incremented(cW2);
            return (cW2 & 0x20) != 0;
        }
    }
    return false;
}

bool Salsa20Engine::limitExceeded(int len) {
    const std::int32_t before = cW0;
    cW0 = static_cast<std::int32_t>(static_cast<std::uint32_t>(cW0) +
                                    static_cast<std::uint32_t>(len));
    // For a non-negative int len, cW0 can wrap at most once, and a wrap shows as the sign bit
    // going from set to clear. Example: cW0 −16 (0xFFFFFFF0) plus 32 gives 16, so cW1 is
    // incremented.
    if (before < 0 && cW0 >= 0) {
        cW1 = incremented(cW1);
        if (cW1 == 0) {
            cW2 = incremented(cW2);
            return (cW2 & 0x20) != 0;
        }
    }
    return false;
}

void Salsa20Engine::salsaCore(int rounds, const IntArray& input, IntArray& x) {
    // Only this form checks the sizes and the rounds; the span form checks nothing.
    if (input.size() != STATE_SIZE || x.size() != STATE_SIZE) throw InvalidArgumentError();
    if (rounds % 2 != 0) throw InvalidArgumentError("Number of rounds must be even");
    // Signed and unsigned 32-bit words may alias each other.
    salsaCore(rounds,
              std::span<const std::uint32_t, 16>(
                  reinterpret_cast<const std::uint32_t*>(input.data()), 16),
              std::span<std::uint32_t, 16>(reinterpret_cast<std::uint32_t*>(x.data()), 16));
}

void Salsa20Engine::salsaCore(int rounds, std::span<const std::uint32_t, 16> input,
                              std::span<std::uint32_t, 16> x) noexcept {
    std::uint32_t x00 = input[0], x01 = input[1], x02 = input[2], x03 = input[3];
    std::uint32_t x04 = input[4], x05 = input[5], x06 = input[6], x07 = input[7];
    std::uint32_t x08 = input[8], x09 = input[9], x10 = input[10], x11 = input[11];
    std::uint32_t x12 = input[12], x13 = input[13], x14 = input[14], x15 = input[15];

    // Each pass is one column round and one row round, so 20 rounds take ten passes. With rounds 0
    // the loop is skipped and each output word is twice its input word.
    for (int i = rounds; i > 0; i -= 2) {
        // Column round: quarter rounds on (0,4,8,12), (5,9,13,1), (10,14,2,6), (15,3,7,11).
        x04 ^= rotl32(x00 + x12, 7);
        x08 ^= rotl32(x04 + x00, 9);
        x12 ^= rotl32(x08 + x04, 13);
        x00 ^= rotl32(x12 + x08, 18);
        x09 ^= rotl32(x05 + x01, 7);
        x13 ^= rotl32(x09 + x05, 9);
        x01 ^= rotl32(x13 + x09, 13);
        x05 ^= rotl32(x01 + x13, 18);
        x14 ^= rotl32(x10 + x06, 7);
        x02 ^= rotl32(x14 + x10, 9);
        x06 ^= rotl32(x02 + x14, 13);
        x10 ^= rotl32(x06 + x02, 18);
        x03 ^= rotl32(x15 + x11, 7);
        x07 ^= rotl32(x03 + x15, 9);
        x11 ^= rotl32(x07 + x03, 13);
        x15 ^= rotl32(x11 + x07, 18);
        // Row round: quarter rounds on (0,1,2,3), (5,6,7,4), (10,11,8,9), (15,12,13,14).
        x01 ^= rotl32(x00 + x03, 7);
        x02 ^= rotl32(x01 + x00, 9);
        x03 ^= rotl32(x02 + x01, 13);
        x00 ^= rotl32(x03 + x02, 18);
        x06 ^= rotl32(x05 + x04, 7);
        x07 ^= rotl32(x06 + x05, 9);
        x04 ^= rotl32(x07 + x06, 13);
        x05 ^= rotl32(x04 + x07, 18);
        x11 ^= rotl32(x10 + x09, 7);
        x08 ^= rotl32(x11 + x10, 9);
        x09 ^= rotl32(x08 + x11, 13);
        x10 ^= rotl32(x09 + x08, 18);
        x12 ^= rotl32(x15 + x14, 7);
        x13 ^= rotl32(x12 + x15, 9);
        x14 ^= rotl32(x13 + x12, 13);
        x15 ^= rotl32(x14 + x13, 18);
    }

    // Each word is read from input before the same index of x is written, so x may be input.
    x[0] = x00 + input[0];
    x[1] = x01 + input[1];
    x[2] = x02 + input[2];
    x[3] = x03 + input[3];
    x[4] = x04 + input[4];
    x[5] = x05 + input[5];
    x[6] = x06 + input[6];
    x[7] = x07 + input[7];
    x[8] = x08 + input[8];
    x[9] = x09 + input[9];
    x[10] = x10 + input[10];
    x[11] = x11 + input[11];
    x[12] = x12 + input[12];
    x[13] = x13 + input[13];
    x[14] = x14 + input[14];
    x[15] = x15 + input[15];
}

}  // namespace encengine
