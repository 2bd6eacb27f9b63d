// The Salsa20 stream cipher (Bernstein, "The Salsa20 family of stream ciphers") with a chosen
// number of rounds, a 64-bit block counter that can be moved both ways, and a byte limit per IV.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "encengine/foundation/SkippingStreamCipher.h"
#include "encengine/foundation/Types.h"

namespace encengine {

class Salsa20Engine : public SkippingStreamCipher {
public:
    static constexpr int DEFAULT_ROUNDS = 20;
    static constexpr int STATE_SIZE = 16;
    // The constants of the state for 32-byte ("expand 32-byte k") and 16-byte keys.
    static constexpr std::array<std::int8_t, 16> sigma = {'e', 'x', 'p', 'a', 'n', 'd', ' ', '3',
                                                          '2', '-', 'b', 'y', 't', 'e', ' ', 'k'};
    static constexpr std::array<std::int8_t, 16> tau = {'e', 'x', 'p', 'a', 'n', 'd', ' ', '1',
                                                        '6', '-', 'b', 'y', 't', 'e', ' ', 'k'};

    Salsa20Engine();
    // rounds must be positive and even.
    explicit Salsa20Engine(int rounds);
    Salsa20Engine(const Salsa20Engine&) = delete;
    Salsa20Engine& operator=(const Salsa20Engine&) = delete;
    ~Salsa20Engine() override;

    // A ParametersWithIV with an 8-byte IV over a 16- or 32-byte KeyParameter, or over null
    // to change only the IV of the key already set. The direction does not matter.
    void init(bool forEncryption, const CipherParametersPtr& params) override;
    std::string getAlgorithmName() const override;
    std::int8_t returnByte(std::int8_t in) override;
    int processBytes(const ByteArray& in, int inOff, int len, ByteArray& out, int outOff) override;
    // Back to the start of the key stream of the current key and IV.
    void reset() override;

    std::int64_t skip(std::int64_t numberOfBytes) override;
    std::int64_t seekTo(std::int64_t position) override;
    std::int64_t getPosition() const override;

    // The Salsa20 core: rounds / 2 double rounds over input, then the input added word by
    // word. Both arrays must hold 16 words and rounds must be even.
    static void salsaCore(int rounds, const IntArray& input, IntArray& x);
    // The same on fixed-size word blocks, for callers that keep their words unsigned.
    static void salsaCore(int rounds, std::span<const std::uint32_t, 16> input,
                          std::span<std::uint32_t, 16> x) noexcept;
    static constexpr std::int32_t rotl(std::int32_t x, int y) noexcept {
        return static_cast<std::int32_t>(std::rotl(static_cast<std::uint32_t>(x), y & 31));
    }

protected:
    virtual int getNonceSize() const { return 8; }

    // The block counter: word 9 high, word 8 low.
    std::int64_t getCounter() const;
    void resetCounter();
    void advanceCounter();
    void advanceCounter(std::int64_t diff);
    // Both raise InvalidStateError "attempt to reduce counter past zero." and then change nothing.
    void retreatCounter();
    void retreatCounter(std::int64_t diff);

    // keyBytes null keeps the key (and constants) already in the state.
    void setKey(const ByteArray* keyBytes, const ByteArray& ivBytes);
    void generateKeyStream(std::array<std::int8_t, 64>& output);

    void resetLimitCounter();
    // Count one byte, or len bytes; true once 2^69 bytes have gone since the last reset.
    bool limitExceeded();
    bool limitExceeded(int len);

    int rounds;
    int index = 0;
    std::array<std::uint32_t, STATE_SIZE> engineState{};
    std::array<std::uint32_t, STATE_SIZE> x{};
    std::array<std::int8_t, 64> keyStream{};
    bool initialised = false;
    // Bytes since the last reset: cW0 the low word, cW1 its carries, cW2 the carries of cW1.
    std::int32_t cW0 = 0;
    std::int32_t cW1 = 0;
    std::int32_t cW2 = 0;

private:
    void setCounter(std::uint64_t counter) noexcept;
};

}  // namespace encengine
