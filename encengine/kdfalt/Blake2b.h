// The BLAKE2b library of the Argon2 implementation: RFC 7693 BLAKE2b with the full parameter
// block of the BLAKE2 paper (fanout, depth, leaf length, node offset, node depth, inner length,
// salt, personalisation), keyed digests and a tree-node factory. The compression function and
// counters are the engine's one BLAKE2b core (Blake2bCore); this library adds its own parameter
// block with its chain value, the block buffering and the names its callers use.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "encengine/foundation/Blake2bCore.h"
#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/Types.h"

namespace encengine {

class Blake2b {
public:
    virtual ~Blake2b() = default;

    virtual void update(const ByteArray& input) = 0;
    virtual void update(std::int8_t b) = 0;
    virtual void update(const ByteArray& input, int offset, int length) = 0;
    // Each digest form finishes the computation and then resets the engine.
    virtual ByteArray digest() = 0;
    virtual ByteArray digest(const ByteArray& input) = 0;
    // The first length bytes of the digest at output[offset...].
    virtual void digest(ByteArray& output, int offset, int length) = 0;
    virtual void reset() = 0;

    // Sizes and limits; none of the limits is checked at run time.
    struct Spec {
        static constexpr int param_bytes = Blake2bCore::PARAMETER_BLOCK_BYTES;
        static constexpr int block_bytes = Blake2bCore::BLOCK_BYTES;
        static constexpr int max_digest_bytes = Blake2bCore::MAX_DIGEST_BYTES;
        static constexpr int max_key_bytes = Blake2bCore::MAX_KEY_BYTES;
        static constexpr int max_salt_bytes = Blake2bCore::SALT_BYTES;
        static constexpr int max_personalization_bytes = Blake2bCore::PERSONALIZATION_BYTES;
        static constexpr int state_space_len = 8;
        static constexpr int max_tree_fantout = 255;
        static constexpr int max_tree_depth = 255;
        static constexpr std::int32_t max_tree_leaf_length = -1;  // 0xFFFFFFFF
        static constexpr std::int64_t max_node_offset = -1;       // 0xFFFFFFFFFFFFFFFF
        static constexpr int max_tree_inner_length = 255;
        static constexpr const std::array<std::uint64_t, 8>& IV = Blake2bCore::IV;
        static constexpr const std::array<std::array<std::uint8_t, 16>, 12>& sigma = Blake2bCore::SIGMA;
    };

    class Param;
    // Engines keep their parameter block by reference: later changes reach them at reset.
    using ParamPtr = std::shared_ptr<Param>;
    class Engine;
    class Digest;
    class Mac;
    class Tree;
};

// The 64-byte parameter block (all fields little-endian) and the chain value derived from it.
class Blake2b::Param {
public:
    // Byte offsets of the fields.
    struct Xoff {
        static constexpr int digest_length = 0;
        static constexpr int key_length = 1;
        static constexpr int fanout = 2;
        static constexpr int depth = 3;
        static constexpr int leaf_length = 4;
        static constexpr int node_offset = 8;
        static constexpr int node_depth = 16;
        static constexpr int inner_length = 17;
        static constexpr int reserved = 18;
        static constexpr int salt = 32;
        static constexpr int personal = 48;
    };
    // Field values of the default block.
    struct Default {
        static constexpr std::int8_t digest_length = 64;
        static constexpr std::int8_t key_length = 0;
        static constexpr std::int8_t fanout = 1;
        static constexpr std::int8_t depth = 1;
        static constexpr std::int32_t leaf_length = 0;
        static constexpr std::int64_t node_offset = 0;
        static constexpr std::int8_t node_depth = 0;
        static constexpr std::int8_t inner_length = 0;
    };

    Param();
    Param(const Param& other) = default;
    Param& operator=(const Param& other) = default;
    ~Param();

    // The chain value itself (IV XOR the block's words), read at every engine (re)start.
    const std::array<std::uint64_t, 8>& initialized_H() const noexcept { return h; }
    // A copy of the block.
    ByteArray getBytes();
    std::int8_t getByteParam(int offset) const;
    std::int32_t getIntParam(int offset) const;
    std::int64_t getLongParam(int offset) const;

    // The one-byte fields read back unsigned (0 to 255).
    int getDigestLength() const { return u8(getByteParam(Xoff::digest_length)); }
    Param& setDigestLength(int digestLength);
    int getKeyLength() const { return u8(getByteParam(Xoff::key_length)); }
    int getFanout() const { return u8(getByteParam(Xoff::fanout)); }
    Param& setFanout(int fanout);
    int getDepth() const { return u8(getByteParam(Xoff::depth)); }
    Param& setDepth(int depth);
    std::int32_t getLeafLength() const { return getIntParam(Xoff::leaf_length); }
    Param& setLeafLength(int leafLength);
    std::int64_t getNodeOffset() const { return getLongParam(Xoff::node_offset); }
    Param& setNodeOffset(std::int64_t nodeOffset);
    int getNodeDepth() const { return u8(getByteParam(Xoff::node_depth)); }
    Param& setNodeDepth(int nodeDepth);
    int getInnerLength() const { return u8(getByteParam(Xoff::inner_length)); }
    Param& setInnerLength(int innerLength);
    bool hasKey() const noexcept { return hasKey_; }
    // An independent copy: block, chain value and key block.
    ParamPtr clone() const { return std::make_shared<Param>(*this); }
    void lazyInitBytes();
    // The key (up to 128 bytes; IndexError beyond) becomes a zero-padded 128-byte first block.
    Param& setKey(const KeyParameter& key) { return setKey(key.getKey()); }
    Param& setKey(const ByteArray& key);
    // Up to 16 bytes each, zero-padded (IndexError beyond).
    Param& setSalt(const ByteArray& salt);
    Param& setPersonal(const ByteArray& personal);

private:
    friend class Blake2b::Engine;
    using BlockBytes = std::array<std::int8_t, Spec::param_bytes>;

    static const BlockBytes& default_bytes();
    static const std::array<std::uint64_t, 8>& default_h();
    const BlockBytes& block() const { return bytes ? *bytes : default_bytes(); }
    // h[first .. first + count) from the block words they cover.
    void updateChainWords(std::size_t first, std::size_t count);

    std::array<std::uint64_t, 8> h;
    bool hasKey_ = false;
    std::optional<std::array<std::int8_t, Spec::block_bytes>> key_bytes;
    // Absent while the block still holds the defaults.
    std::optional<BlockBytes> bytes;
};

// The BLAKE2b state machine. A block is compressed only once at least one more byte follows
// it, so the last block of the message is always in the buffer when the digest is finished.
class Blake2b::Engine : public Blake2b {
public:
    // Indices of the two finalisation flag words.
    struct flag {
        static constexpr int last_block = 0;
        static constexpr int last_node = 1;
    };
    class Debug;
    class Assert;
    class LittleEndian;

    Engine(const Engine&) = default;
    Engine& operator=(const Engine&) = default;
    ~Engine() override;

    void reset() override;
    void update(const ByteArray& input, int offset, int length) override { update(&input, offset, length); }
    // A null input raises InvalidArgumentError "input buffer (b) is null"; a length of 0 or
    // below does nothing.
    void update(const ByteArray* input, int offset, int length);
    void update(std::int8_t b) override;
    void update(const ByteArray& input) override;
    void digest(ByteArray& output, int offset, int length) override;
    ByteArray digest() override;
    ByteArray digest(const ByteArray& input) override;

protected:
    Engine();
    explicit Engine(ParamPtr param);

private:
    friend class Debug;
    void initialize();
    void absorb(const std::int8_t* in, std::size_t length);
    void hashout(ByteArray& output, int offset, int length);
    void compress(const std::int8_t* block);

    Blake2bCore core;  // chain value h, counter t and flags f
    std::array<std::int8_t, Spec::block_bytes> buffer{};
    ParamPtr param;
    int outlen;
    bool last_node = false;
    int buflen = 0;
    std::int8_t oneByte = 0;
};

class Blake2b::Digest final : public Blake2b::Engine {
public:
    // 64 bytes over a default block.
    static Digest newInstance() { return Digest(std::make_shared<Param>()); }
    static Digest newInstance(int digestLength);
    // Over the given block, kept by reference.
    static Digest newInstance(ParamPtr param) { return Digest(std::move(param)); }

private:
    explicit Digest(ParamPtr param) : Engine(std::move(param)) {}
};

// Keyed digests (RFC 7693, 2.5).
class Blake2b::Mac final : public Blake2b::Engine {
public:
    static Mac newInstance(const ByteArray& key);
    static Mac newInstance(const ByteArray& key, int digestLength);
    static Mac newInstance(const KeyParameter& key, int digestLength) {
        return newInstance(key.getKey(), digestLength);
    }
    static Mac newInstance(ParamPtr param) { return Mac(std::move(param)); }

private:
    explicit Mac(ParamPtr param) : Engine(std::move(param)) {}
};

// Node digests for tree hashing; the caller walks the tree and passes digests upward.
class Blake2b::Tree {
public:
    Tree(int depth, int fanout, int leaf_length, int inner_length, int digest_length)
        : depth(depth), fanout(fanout), leaf_length(leaf_length), inner_length(inner_length),
          digest_length(digest_length) {}

    Digest getNode(int depth, int offset) const;
    Digest getRoot() const;

private:
    ParamPtr treeParam() const;

    int depth;
    int fanout;
    int leaf_length;
    int inner_length;
    int digest_length;
};

// Dumps of an engine's registers and of byte buffers, for debugging.
class Blake2b::Engine::Debug {
public:
    Debug() = delete;
    // To standard output.
    static void dumpState(const Engine& engine, const std::string& mark);
    static void dumpArray(const std::string& label, const LongArray& words);
    // To the given stream; an absent label is left out.
    static void dumpBuffer(std::ostream& out, const std::optional<std::string>& label, const ByteArray& bytes);
    static void dumpBuffer(std::ostream& out, const ByteArray& bytes) { dumpBuffer(out, std::nullopt, bytes); }
    static void dumpBuffer(std::ostream& out, const ByteArray& bytes, int offset, int length) {
        dumpBuffer(out, std::nullopt, bytes, offset, length);
    }
    static void dumpBuffer(std::ostream& out, const std::optional<std::string>& label, const ByteArray& bytes,
                           int offset, int length);
};

// Messages for parameter values out of range.
class Blake2b::Engine::Assert final {
public:
    Assert() = delete;
    static constexpr const char* exclusiveUpperBound = "'%s' %d is >= %d";
    static constexpr const char* inclusiveUpperBound = "'%s' %d is > %d";
    static constexpr const char* exclusiveLowerBound = "'%s' %d is <= %d";
    static constexpr const char* inclusiveLowerBound = "'%s' %d is < %d";

    // Notes the failure on the error console and answers format filled with name, value, bound.
    static std::string assertFail(const std::string& name, std::int64_t value, const char* format,
                                  std::int64_t bound);
};

class Blake2b::Engine::LittleEndian {
public:
    LittleEndian() = delete;
    static constexpr const char* hex_digits = "0123456789abcdef";
    static constexpr const char* HEX_digits = "0123456789ABCDEF";

    static std::int32_t readInt(const ByteArray& bytes, int offset);
    static std::int64_t readLong(const ByteArray& bytes, int offset);
    static void writeLong(std::int64_t value, ByteArray& bytes, int offset);
    static void writeInt(std::int32_t value, ByteArray& bytes, int offset);
    static std::string toHexStr(const ByteArray& bytes) { return toHexStr(bytes, false); }
    static std::string toHexStr(const ByteArray& bytes, bool upperCase);
};

}  // namespace encengine
