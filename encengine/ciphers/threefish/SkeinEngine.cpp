/*
 * Computes Skein by chaining Threefish blocks. init builds the initial chain from the key, the
 * configuration block and the pre-message parameters, or takes a cached chain. update streams the
 * message through the UBI buffer into chain, and doFinal closes it, applies the post-message
 * parameters, runs the output transform and resets. The UBI helper keeps the partial block and its
 * tweak and keys the cipher with its engine's chain. A saved initialState lets each new message
 * skip the key and configuration work.
 */
#include "encengine/ciphers/threefish/SkeinEngine.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Pack.h"

namespace encengine {

namespace {

using u64 = std::uint64_t;

// Checks the output size before the cipher rejects a state size, so that a bad output size is
// the error reported when both are wrong.
int checkedStateSize(int blockSizeBits, int outputSizeBits) {
    // With C++ remainder a negative multiple of 8 passes this test, so -8 reaches the sign check
    // below, while 100 fails here because 100 % 8 is 4.
    if (outputSizeBits % 8 != 0) {
        throw InvalidArgumentError("Output size must be a multiple of 8 bits. :" +
                                   std::to_string(outputSizeBits));
    }
    if (outputSizeBits < 0) {
        throw InvalidArgumentError("Output size must not be negative: " +
                                   std::to_string(outputSizeBits));
    }
    return blockSizeBits;
}

// The initial chaining values of Skein 1.3 for the common unkeyed variants: the configuration
// UBI over a zero chain, published with the standard, so init can skip that block.
const std::map<std::int64_t, LongArray>& initialStates() {
    static const std::map<std::int64_t, LongArray> states = [] {
        std::map<std::int64_t, LongArray> table;
        const auto put = [&table](int blockSizeBits, int outputSizeBits,
                                  std::initializer_list<u64> chain) {
            LongArray words;
            for (u64 w : chain)
                words.push_back(static_cast<std::int64_t>(w));
            // Keyed by sizes in bytes, e.g. Skein-256-256 is 32 | (32 << 16) = 2097184.
            table[SkeinEngine::variantIdentifier(blockSizeBits / 8, outputSizeBits / 8)] =
                std::move(words);
        };
        put(256, 128,
            {0xE1111906964D7260ULL, 0x883DAAA77C8D811CULL, 0x10080DF491960F7AULL,
             0xCCF7DDE5B45BC1C2ULL});
        put(256, 160,
            {0x1420231472825E98ULL, 0x2AC4E9A25A77E590ULL, 0xD47A58568838D63EULL,
             0x2DD2E4968586AB7DULL});
        put(256, 224,
            {0xC6098A8C9AE5EA0BULL, 0x876D568608C5191CULL, 0x99CB88D7D7F53884ULL,
             0x384BDDB1AEDDB5DEULL});
        put(256, 256,
            {0xFC9DA860D048B449ULL, 0x2FCA66479FA7D833ULL, 0xB33BC3896656840FULL,
             0x6A54E920FDE8DA69ULL});
        put(512, 128,
            {0xA8BC7BF36FBF9F52ULL, 0x1E9872CEBD1AF0AAULL, 0x309B1790B32190D3ULL,
             0xBCFBB8543F94805CULL, 0x0DA61BCD6E31B11BULL, 0x1A18EBEAD46A32E3ULL,
             0xA2CC5B18CE84AA82ULL, 0x6982AB289D46982DULL});
        put(512, 160,
            {0x28B81A2AE013BD91ULL, 0xC2F11668B5BDF78FULL, 0x1760D8F3F6A56F12ULL,
             0x4FB747588239904FULL, 0x21EDE07F7EAF5056ULL, 0xD908922E63ED70B8ULL,
             0xB8EC76FFECCB52FAULL, 0x01A47BB8A3F27A6EULL});
        put(512, 224,
            {0xCCD0616248677224ULL, 0xCBA65CF3A92339EFULL, 0x8CCD69D652FF4B64ULL,
             0x398AED7B3AB890B4ULL, 0x0F59D1B1457D2BD0ULL, 0x6776FE6575D4EB3DULL,
             0x99FBC70E997413E9ULL, 0x9E2CFCCFE1C41EF7ULL});
        put(512, 384,
            {0xA3F6C6BF3A75EF5FULL, 0xB0FEF9CCFD84FAA4ULL, 0x9D77DD663D770CFEULL,
             0xD798CBF3B468FDDAULL, 0x1BC4A6668A0E4465ULL, 0x7ED7D434E5807407ULL,
             0x548FC1ACD4EC44D6ULL, 0x266E17546AA18FF8ULL});
        put(512, 512,
            {0x4903ADFF749C51CEULL, 0x0D95DE399746DF03ULL, 0x8FD1934127C79BCEULL,
             0x9A255629FF352CB1ULL, 0x5DB62599DF6CA7B0ULL, 0xEABE394CA9D5C3F4ULL,
             0x991112C71A75B523ULL, 0xAE18A40B660FCC33ULL});
        return table;
    }();
    return states;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

SkeinEngine::Configuration::Configuration(std::int64_t outputSizeBits) : bytes(32) {
    // Schema identifier "SHA3", version 1.
    bytes[0] = 'S';
    bytes[1] = 'H';
    bytes[2] = 'A';
    bytes[3] = '3';
    bytes[4] = 1;
    bytes[5] = 0;
    // The output length in bits goes little-endian into bytes 8..15; for 256 bits byte 8 is 0x00
    // and byte 9 is 0x01. Bytes 6 and 7 stay zero from construction.
    Pack::storeLE64(static_cast<u64>(outputSizeBits), bytes.data() + 8);
    // Bytes 16..31: tree leaf size, fan-out and maximum height all zero.
}

// ---------------------------------------------------------------------------------------------

void SkeinEngine::UbiTweak::reset(const UbiTweak& other) {
    tweak[0] = other.tweak[0];
    tweak[1] = other.tweak[1];
    extendedPosition = other.extendedPosition;
}

void SkeinEngine::UbiTweak::reset() {
    tweak[0] = 0;
    tweak[1] = 0;
    extendedPosition = false;
    // Type 0 for now; UBI::reset sets the real type right after.
    setFirst(true);
}

std::int64_t SkeinEngine::UbiTweak::getType() const noexcept {
    // The type sits in bits 56..61 of the second word, i.e. bits 120..125 of the tweak.
    return static_cast<std::int64_t>((static_cast<u64>(tweak[1]) >> 56) & 0x3F);
}

void SkeinEngine::UbiTweak::setType(int type) noexcept {
    // Only the six type bits are replaced, so the high position bits and the First and Final flags
    // survive; type 48 puts 0x30 there.
    constexpr u64 typeBits = 0x3FULL << 56;
    const u64 t1 =
        (static_cast<u64>(tweak[1]) & ~typeBits) | ((static_cast<u64>(type) & 0x3F) << 56);
    tweak[1] = static_cast<std::int64_t>(t1);
}

void SkeinEngine::UbiTweak::setFirst(bool first) noexcept {
    tweak[1] = first ? tweak[1] | T1_FIRST : tweak[1] & ~T1_FIRST;
}

void SkeinEngine::UbiTweak::setFinal(bool last) noexcept {
    tweak[1] = last ? tweak[1] | T1_FINAL : tweak[1] & ~T1_FINAL;
}

void SkeinEngine::UbiTweak::advancePosition(int n) noexcept {
    // While t0 is at most LOW_RANGE the position fits in t0 alone; once it goes beyond, every
    // later call takes the limb path.
    if (!extendedPosition) {
        // n is at most 2^31 - 1, so t0 cannot pass 2^63 - 1 here.
        tweak[0] = static_cast<std::int64_t>(static_cast<u64>(tweak[0]) +
                                             static_cast<u64>(static_cast<std::int64_t>(n)));
        if (tweak[0] > LOW_RANGE) extendedPosition = true;
        return;
    }
    // Three 32-bit limbs: low and high half of t0, low half of t1; the high half of t1 holds the
    // type and the flags and is kept.
    const u64 t0 = static_cast<u64>(tweak[0]), t1 = static_cast<u64>(tweak[1]);
    u64 limbs[3] = {t0 & 0xFFFFFFFFULL, t0 >> 32, t1 & 0xFFFFFFFFULL};
    // n enters as the first carry; e.g. a low limb of 0xFFFFFFF0 plus n = 32 leaves 0x10 and
    // carries 1 into the next limb.
    u64 carry = static_cast<u64>(static_cast<std::int64_t>(n));
    for (u64& limb : limbs) {
        carry += limb;
        limb = carry & 0xFFFFFFFFULL;
        carry >>= 32;
    }
    tweak[0] = static_cast<std::int64_t>(limbs[1] << 32 | limbs[0]);
    tweak[1] = static_cast<std::int64_t>((t1 & 0xFFFFFFFF00000000ULL) | limbs[2]);
}

std::string SkeinEngine::UbiTweak::toString() const {
    return std::to_string(getType()) + " first: " + (isFirst() ? "true" : "false") +
           ", final: " + (isFinal() ? "true" : "false");
}

// ---------------------------------------------------------------------------------------------

SkeinEngine::UBI::UBI(SkeinEngine& engine, int blockSize)
    : engine(engine), currentBlock(static_cast<std::size_t>(blockSize)) {}

SkeinEngine::UBI::~UBI() {
    // The buffered block may hold key or message bytes, so it is wiped before its storage is
    // freed.
    secureWipe(currentBlock);
}

void SkeinEngine::UBI::reset(const UBI& other) {
    // The engine reference is not copied: the restored UBI keeps chaining with its own engine's
    // chain.
    currentBlock = other.currentBlock;
    currentOffset = other.currentOffset;
    tweak.reset(other.tweak);
}

void SkeinEngine::UBI::reset(int type) {
    tweak.reset();
    tweak.setType(type);
    // Old bytes may stay in currentBlock; update overwrites them before any block is processed,
    // and doFinal zero-fills from currentOffset, so they never reach the cipher.
    currentOffset = 0;
}

void SkeinEngine::UBI::update(const ByteArray& value, int offset, int len, LongArray& output) {
    if (len <= 0) return;
    checkRange(value, offset, len);
    const auto blockSize = static_cast<int>(currentBlock.size());
    while (len > 0) {
        // A full block is processed only once more input arrives: the last block of any input
        // is left for doFinal, which marks it Final.
        if (currentOffset == blockSize) {
            processBlock(currentBlock, 0, output);
            tweak.setFirst(false);
            currentOffset = 0;
        }
        // Whole blocks followed by more input go straight from the caller's array.
        while (currentOffset == 0 && len > blockSize) {
            // The position counts bytes up to and including this block, so it is advanced before
            // the block is encrypted.
            tweak.advancePosition(blockSize);
            processBlock(value, offset, output);
            tweak.setFirst(false);
            offset += blockSize;
            len -= blockSize;
        }
        // count is at least 1 here, since len is positive and the flush above leaves currentOffset
        // below blockSize. E.g. with 32-byte blocks, 64 fresh bytes send the first 32 directly and
        // leave the last 32 buffered at position 64.
        const int count = std::min(len, blockSize - currentOffset);
        std::memcpy(currentBlock.data() + currentOffset, value.data() + offset,
                    static_cast<std::size_t>(count));
        currentOffset += count;
        offset += count;
        len -= count;
        tweak.advancePosition(count);
    }
}

void SkeinEngine::UBI::doFinal(LongArray& output) {
    // For an empty input the whole block is zeros and is processed at position 0 with both First
    // and Final set.
    std::fill(currentBlock.begin() + currentOffset, currentBlock.end(), 0);
    tweak.setFinal(true);
    processBlock(currentBlock, 0, output);
}

void SkeinEngine::UBI::processBlock(const ByteArray& block, int off, LongArray& output) {
    // The chain is the key, whichever array receives the result: output = E(m) XOR m.
    engine.threefish.encryptFeedForward(engine.chain, tweak.getWords(), block, off, output);
}

// ---------------------------------------------------------------------------------------------

SkeinEngine::SkeinEngine(int blockSizeBits, int outputSizeBits)
    : threefish(checkedStateSize(blockSizeBits, outputSizeBits)),
      outputSizeBytes(outputSizeBits / 8),
      ubi(*this, threefish.getBlockSize()),
      outputWords(static_cast<std::size_t>(threefish.getBlockSize() / 8)) {}

SkeinEngine::SkeinEngine(const SkeinEngine& engine)
    : SkeinEngine(engine.getBlockSize() * 8, engine.getOutputSize() * 8) {
    copyIn(engine);
}

SkeinEngine::~SkeinEngine() {
    // Chain, key and derived states are wiped before their storage is released; the UBI member
    // wipes its own block.
    secureWipe(chain);
    secureWipe(initialState);
    secureWipe(key);
    secureWipe(outputWords);
}

namespace {

// Assigns a secret: a copy of another length first wipes the old one, which would otherwise
// stay behind in storage the assignment keeps or frees.
template <typename T>
void assignSecret(std::vector<T>& to, const std::vector<T>& from) {
    if (to.size() != from.size()) secureWipe(to);
    to = from;
}

}  // namespace

void SkeinEngine::copyIn(const SkeinEngine& engine) {
    // Vectors of equal length are copied into the existing storage, so restoring a saved state
    // (as HMAC does for every message) allocates nothing.
    ubi.reset(engine.ubi);
    assignSecret(chain, engine.chain);
    assignSecret(initialState, engine.initialState);
    assignSecret(key, engine.key);
    // Parameter objects are immutable, so the lists share them. The output scratch is not copied
    // because each output call rewrites it.
    preMessageParameters = engine.preMessageParameters;
    postMessageParameters = engine.postMessageParameters;
}

std::unique_ptr<Memoable> SkeinEngine::copy() const {
    return std::make_unique<SkeinEngine>(*this);
}

void SkeinEngine::reset(const Memoable& other) {
    const auto* engine = dynamic_cast<const SkeinEngine*>(&other);
    if (!engine) throw ClassCastError();
    // Sizes must match exactly: e.g. a Skein-512-512 state is refused by a Skein-512-256 engine,
    // whose cipher and buffers were sized at construction.
    if (getBlockSize() != engine->getBlockSize() || outputSizeBytes != engine->outputSizeBytes) {
        throw InvalidArgumentError("Incompatible parameters in provided SkeinEngine.");
    }
    copyIn(*engine);
}

// The block sizes of 32, 64 and 128 bytes fit in the low 16 bits, so the two fields never overlap.
std::int64_t SkeinEngine::variantIdentifier(int blockSizeBytes, int outputSizeBytes) noexcept {
    // 64 bits wide, so that no output size can wrap onto the identifier of a cached variant.
    return static_cast<std::int64_t>(blockSizeBytes) |
           (static_cast<std::int64_t>(outputSizeBytes) << 16);
}

const LongArray* SkeinEngine::cachedInitialState(int blockSizeBytes, int outputSizeBytes) {
    const auto& states = initialStates();
    const auto it = states.find(variantIdentifier(blockSizeBytes, outputSizeBytes));
    return it == states.end() ? nullptr : &it->second;
}

void SkeinEngine::init(const SkeinParameters* params) {
    const ByteArray* newKey = params ? params->getKey() : nullptr;
    // The key length is checked before anything is cleared, so a short key leaves the previous
    // state in place. E.g. 15 bytes throws, 16 is accepted.
    if (newKey && newKey->size() < 16)
        throw InvalidArgumentError("Skein key must be at least 128 bits.");

    secureWipe(chain);
    chain.clear();
    secureWipe(key);
    key.clear();
    preMessageParameters.clear();
    postMessageParameters.clear();
    if (params) initParams(params->getParameters());
    createInitialState();
    ubiInit(PARAM_TYPE_MESSAGE);
}

void SkeinEngine::initParams(const SkeinParameters::Table& parameters) {
    // The table is ordered by type, so both lists come out sorted by ascending type.
    for (const auto& [type, value] : parameters) {
        if (type == PARAM_TYPE_KEY) {
            // The key goes to its own field rather than a list, so createInitialState can process
            // it before the configuration block.
            key = value;
        } else if (type < PARAM_TYPE_MESSAGE) {
            // Types below 48 go before the message; 48 itself and higher go after it, in doFinal
            // before the output transform.
            preMessageParameters.push_back(std::make_shared<const Parameter>(type, value));
        } else {
            postMessageParameters.push_back(std::make_shared<const Parameter>(type, value));
        }
    }
}

void SkeinEngine::createInitialState() {
    // The cache is used only with no key and a listed variant; e.g. Skein-512-256 has no entry and
    // is computed from the zero chain.
    const LongArray* cached =
        key.empty() ? cachedInitialState(getBlockSize(), outputSizeBytes) : nullptr;
    if (cached) {
        chain = *cached;
    } else {
        chain.assign(static_cast<std::size_t>(getBlockSize() / 8), 0);
        // Key first, then configuration, each a complete UBI chained into the same chain.
        if (!key.empty()) ubiComplete(PARAM_TYPE_KEY, key);
        ubiComplete(PARAM_TYPE_CONFIG,
                    Configuration(static_cast<std::int64_t>(outputSizeBytes) * 8).getBytes());
    }
    // Pre-message parameters are applied in both branches, on top of the cached or computed chain.
    for (const auto& parameter : preMessageParameters)
        ubiComplete(parameter->getType(), parameter->getValue());
    // Saved so that reset and doFinal restart from here without repeating the key and
    // configuration blocks.
    initialState = chain;
}

void SkeinEngine::ubiComplete(int type, const ByteArray& value) {
    ubiInit(type);
    // The UBI reads chain as the cipher key and writes its result back into chain.
    ubi.update(value, 0, static_cast<int>(value.size()), chain);
    ubiFinal();
}

void SkeinEngine::ubiInit(int type) {
    ubi.reset(type);
}

void SkeinEngine::ubiFinal() {
    ubi.doFinal(chain);
}

void SkeinEngine::checkInitialised() const {
    // chain is empty only before the first init, because createInitialState always leaves it
    // filled.
    if (chain.empty()) throw InvalidArgumentError("Skein engine is not initialised.");
}

void SkeinEngine::update(std::int8_t in) {
    singleByte[0] = in;
    update(singleByte, 0, 1);
}

void SkeinEngine::update(const ByteArray& in, int inOff, int len) {
    checkInitialised();
    ubi.update(in, inOff, len, chain);
}

int SkeinEngine::doFinal(ByteArray& out, int outOff) {
    checkInitialised();
    if (static_cast<std::int64_t>(out.size()) <
        static_cast<std::int64_t>(outOff) + outputSizeBytes) {
        throw DataLengthException("Output buffer is too short to hold output of " +
                                  std::to_string(outputSizeBytes) + " bytes");
    }
    checkRange(out, outOff, outputSizeBytes);

    // Closes the message into chain; post-message parameters then chain on top in ascending type.
    ubiFinal();
    for (const auto& parameter : postMessageParameters)
        ubiComplete(parameter->getType(), parameter->getValue());

    // Output transform: block i is UBI(G, counter i, type 63), all from the same final chain G.
    const int blockSize = getBlockSize();
    // Rounds up: e.g. a 48-byte output from a 32-byte state gives two blocks, the second writing
    // 16 bytes.
    const int blocks = (outputSizeBytes + blockSize - 1) / blockSize;
    for (int i = 0; i < blocks; ++i) {
        const int toWrite = std::min(blockSize, outputSizeBytes - i * blockSize);
        output(i, out, outOff + i * blockSize, toWrite);
    }
    // Restores initialState, so the next message uses the same key and parameters; a zero-byte
    // output writes nothing but still resets.
    reset();
    return outputSizeBytes;
}

void SkeinEngine::output(std::int64_t outputSequence, ByteArray& out, int outOff, int outputBytes) {
    // Each output block is its own UBI over a little-endian 64-bit counter, written into
    // outputWords, so chain stays the same final value for every block.
    Pack::storeLE64(static_cast<u64>(outputSequence), counterBytes.data());
    ubiInit(PARAM_TYPE_OUTPUT);
    // Eight bytes never fill more than a block, so update only buffers them and doFinal encrypts
    // them as one block with First and Final.
    ubi.update(counterBytes, 0, static_cast<int>(counterBytes.size()), outputWords);
    ubi.doFinal(outputWords);

    std::int8_t* dst = out.data() + outOff;
    // Words are stored little-endian. A partial last word goes through a local buffer so no byte
    // past outputBytes is written; e.g. 20 bytes take two whole words and 4 bytes of the third.
    const int words = (outputBytes + 7) / 8;
    for (int j = 0; j < words; ++j) {
        const int remaining = outputBytes - 8 * j;
        const u64 word = static_cast<u64>(outputWords[static_cast<std::size_t>(j)]);
        if (remaining >= 8) {
            Pack::storeLE64(word, dst + 8 * j);
        } else {
            std::int8_t bytes[8];
            Pack::storeLE64(word, bytes);
            std::memcpy(dst + 8 * j, bytes, static_cast<std::size_t>(remaining));
        }
    }
}

void SkeinEngine::reset() {
    if (chain.empty()) return;
    chain = initialState;
    // The UBI restarts at position 0 with type 48 and First set, dropping any buffered message
    // bytes.
    ubiInit(PARAM_TYPE_MESSAGE);
}

}  // namespace encengine
