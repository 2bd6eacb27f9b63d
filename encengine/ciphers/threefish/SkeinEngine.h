// The Skein hash function family (The Skein Hash Function Family, version 1.3), sequential
// form: Unique Block Iteration (UBI) over Threefish with 256-, 512- or 1024-bit state, the
// configuration block, an optional key, typed parameters before and after the message, and an
// output transform that yields any whole number of bytes.
//
// SkeinDigest and SkeinMac are the public faces; this engine does the work for both.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "encengine/ciphers/threefish/SkeinParameters.h"
#include "encengine/ciphers/threefish/ThreefishEngine.h"
#include "encengine/foundation/Memoable.h"
#include "encengine/foundation/Types.h"

namespace encengine {

class SkeinEngine final : public Memoable {
public:
    static constexpr int SKEIN_256 = ThreefishEngine::BLOCKSIZE_256;
    static constexpr int SKEIN_512 = ThreefishEngine::BLOCKSIZE_512;
    static constexpr int SKEIN_1024 = ThreefishEngine::BLOCKSIZE_1024;

    static constexpr int PARAM_TYPE_KEY = 0;
    static constexpr int PARAM_TYPE_CONFIG = 4;
    static constexpr int PARAM_TYPE_MESSAGE = 48;
    static constexpr int PARAM_TYPE_OUTPUT = 63;

    // One typed parameter block; never changed once built, so copies of an engine share it.
    class Parameter {
    public:
        Parameter(int type, ByteArray value) : type(type), value(std::move(value)) {}
        int getType() const noexcept { return type; }
        const ByteArray& getValue() const noexcept { return value; }

    private:
        const int type;
        const ByteArray value;
    };

    // The 32-byte configuration block for an output of outputSizeBits: schema "SHA3", version 1,
    // the output length, and zero tree parameters (sequential hashing).
    class Configuration {
    public:
        explicit Configuration(std::int64_t outputSizeBits);
        const ByteArray& getBytes() const noexcept { return bytes; }

    private:
        ByteArray bytes;
    };

    // The 128-bit UBI tweak: a 96-bit position, the block type in bits 120..125, First (126) and
    // Final (127).
    class UbiTweak {
    public:
        static constexpr std::int64_t LOW_RANGE = 0x7FFFFFFF80000000LL;
        static constexpr std::int64_t T1_FINAL = static_cast<std::int64_t>(0x8000000000000000ULL);
        static constexpr std::int64_t T1_FIRST = 0x4000000000000000LL;

        UbiTweak() { reset(); }
        void reset(const UbiTweak& tweak);
        // Position 0, no type, First set.
        void reset();
        std::int64_t getType() const noexcept;
        void setType(int type) noexcept;
        bool isFirst() const noexcept { return (tweak[1] & T1_FIRST) != 0; }
        void setFirst(bool first) noexcept;
        bool isFinal() const noexcept { return (tweak[1] & T1_FINAL) != 0; }
        void setFinal(bool last) noexcept;
        // Advances the position by n bytes, counting up to 2^96.
        void advancePosition(int n) noexcept;
        const LongArray& getWords() const noexcept { return tweak; }
        std::string toString() const;

    private:
        LongArray tweak = LongArray(2);
        // Set once the position outgrows t0 and is carried into the low half of t1.
        bool extendedPosition = false;
    };

    // The UBI state of the block being filled. Keys the owning engine's cipher with its chain.
    class UBI {
    public:
        UBI(SkeinEngine& engine, int blockSize);
        UBI(const UBI&) = delete;
        UBI& operator=(const UBI&) = delete;
        ~UBI();

        void reset(const UBI& ubi);
        void reset(int type);
        // Feeds value[offset, offset + len) into the UBI; blocks that are complete and followed
        // by more input are chained into output. A length of 0 or less does nothing.
        void update(const ByteArray& value, int offset, int len, LongArray& output);
        // Pads and processes the last block, with Final set, into output.
        void doFinal(LongArray& output);

    private:
        // Chains the block at block[off] into output, keyed with the engine's chain.
        void processBlock(const ByteArray& block, int off, LongArray& output);

        SkeinEngine& engine;
        UbiTweak tweak;
        ByteArray currentBlock;
        int currentOffset = 0;
    };

    // blockSizeBits: 256, 512 or 1024; outputSizeBits: a multiple of 8, 0 allowed.
    SkeinEngine(int blockSizeBits, int outputSizeBits);
    SkeinEngine(const SkeinEngine& engine);
    SkeinEngine& operator=(const SkeinEngine&) = delete;
    ~SkeinEngine() override;

    // Sets key and parameters (null: none), computes the initial chain and starts a message.
    // A failed init changes nothing.
    void init(const SkeinParameters* params);

    void update(std::int8_t in);
    void update(const ByteArray& in, int inOff, int len);
    // Writes getOutputSize() bytes at outOff, then starts the next message under the same key.
    int doFinal(ByteArray& out, int outOff);
    // Back to the initial chain with an empty message; nothing happens before the first init.
    void reset();

    int getOutputSize() const noexcept { return outputSizeBytes; }
    int getBlockSize() const { return threefish.getBlockSize(); }

    std::unique_ptr<Memoable> copy() const override;
    // Takes over the whole state of a SkeinEngine of the same sizes.
    void reset(const Memoable& other) override;

    // The cached initial chain of an unkeyed variant, or null when that variant is computed.
    static const LongArray* cachedInitialState(int blockSizeBytes, int outputSizeBytes);
    static std::int64_t variantIdentifier(int blockSizeBytes, int outputSizeBytes) noexcept;

private:
    using ParameterList = std::vector<std::shared_ptr<const Parameter>>;

    void copyIn(const SkeinEngine& engine);
    void initParams(const SkeinParameters::Table& parameters);
    void createInitialState();
    void ubiComplete(int type, const ByteArray& value);
    void ubiInit(int type);
    void ubiFinal();
    void checkInitialised() const;
    void output(std::int64_t outputSequence, ByteArray& out, int outOff, int outputBytes);

    ThreefishEngine threefish;
    const int outputSizeBytes;
    // The chaining value; empty until the first init.
    LongArray chain;
    LongArray initialState;
    // Empty when no key is set (a key is at least 16 bytes).
    ByteArray key;
    ParameterList preMessageParameters;
    ParameterList postMessageParameters;
    UBI ubi;
    ByteArray singleByte = ByteArray(1);
    // Scratch of the output transform, kept so that a message allocates nothing.
    ByteArray counterBytes = ByteArray(8);
    LongArray outputWords;
};

}  // namespace encengine
