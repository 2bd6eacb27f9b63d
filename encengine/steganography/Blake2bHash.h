// The BLAKE2b library of the steganography key stream (RFC 7693, with the full parameter block
// of the BLAKE2 paper: fanout, depth, leaf length, node offset, node depth, inner length, salt,
// personalisation), grouped as nested classes of one interface. Its compression runs on the
// engine's Blake2bCore. Blake2bHash::Digest also implements the engine's digest interface, so
// that DigestRandomGenerator can drive it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "encengine/foundation/Blake2bCore.h"
#include "encengine/foundation/Digest.h"
#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/Types.h"

namespace encengine {

class Blake2bHash {
public:
    virtual ~Blake2bHash() = default;

    virtual void update(const ByteArray& input) = 0;
    virtual void update(std::int8_t b) = 0;
    virtual void update(const ByteArray& input, int offset, int length) = 0;
    // Each doFinal finishes the digest and leaves the engine reset for the next one.
    virtual ByteArray doFinal() = 0;
    virtual ByteArray doFinal(const ByteArray& input) = 0;
    virtual int doFinal(ByteArray& output, int offset) = 0;
    virtual void doFinal(ByteArray& output, int offset, int length) = 0;
    virtual void reset() = 0;

    // Sizes and limits. The limits are the callers' to keep; nothing checks them at run time.
    struct Spec {
        static constexpr int param_bytes = 64;
        static constexpr int block_bytes = 128;
        static constexpr int max_digest_bytes = 64;
        static constexpr int max_key_bytes = 64;
        static constexpr int max_salt_bytes = 16;
        static constexpr int max_personalization_bytes = 16;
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
    class Engine;
    class Digest;
    class Mac;
    class Tree;

    using ParamPtr = std::shared_ptr<Param>;
};

// The 64-byte parameter block and the chain value derived from it. Mutable and shareable:
// engines keep it by reference and read it again at every reset.
class Blake2bHash::Param {
public:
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
    ~Param();
    Param(const Param& other);
    Param& operator=(const Param&) = delete;

    // The chain value itself (IV XOR the block), not a copy.
    const std::array<std::uint64_t, 8>& initialized_H() const noexcept { return h; }
    ByteArray getBytes();
    std::int8_t getByteParam(int offset) const;
    std::int32_t getIntParam(int offset) const;
    std::int64_t getLongParam(int offset) const;
    // One-byte fields read back unsigned, 0 ... 255.
    int getDigestLength() const { return u8(getByteParam(Xoff::digest_length)); }
    int getKeyLength() const { return u8(getByteParam(Xoff::key_length)); }
    int getFanout() const { return u8(getByteParam(Xoff::fanout)); }
    int getDepth() const { return u8(getByteParam(Xoff::depth)); }
    std::int32_t getLeafLength() const { return getIntParam(Xoff::leaf_length); }
    std::int64_t getNodeOffset() const { return getLongParam(Xoff::node_offset); }
    int getNodeDepth() const { return u8(getByteParam(Xoff::node_depth)); }
    int getInnerLength() const { return u8(getByteParam(Xoff::inner_length)); }
    bool hasKey() const noexcept { return hasKey_; }
    // The 128-byte block holding the key and zeros after it; empty when no key was set.
    const ByteArray& getKeyBlock() const noexcept { return key_bytes; }

    // An independent copy, key block included.
    ParamPtr clone() const { return std::make_shared<Param>(*this); }
    void lazyInitBytes();

    // Setters store the value reduced to the field's width and update the chain words that
    // cover the field; they return the block so that calls chain. A key longer than 128 bytes,
    // or a salt or personalisation that runs past the block, raises IndexError.
    Param& setDigestLength(int length);
    Param& setKey(const KeyParameter& key);
    Param& setKey(const ByteArray& key);
    Param& setFanout(int fanout);
    Param& setDepth(int depth);
    Param& setLeafLength(int leafLength);
    Param& setNodeOffset(std::int64_t nodeOffset);
    Param& setNodeDepth(int nodeDepth);
    Param& setInnerLength(int innerLength);
    Param& setSalt(const ByteArray& salt);
    Param& setPersonal(const ByteArray& personal);

    static const ByteArray& default_bytes();
    static const std::array<std::uint64_t, 8>& default_h();

private:
    void store(int offset, const std::uint8_t* data, int length);
    const ByteArray& block() const noexcept { return bytes ? *bytes : default_bytes(); }

    bool hasKey_ = false;
    ByteArray key_bytes;
    std::optional<ByteArray> bytes;  // absent while the block holds the defaults
    std::array<std::uint64_t, 8> h;
};

// The BLAKE2b state machine over a parameter block; instances come from Digest and Mac.
class Blake2bHash::Engine : public Blake2bHash {
public:
    struct flag {
        static constexpr int last_block = 0;
        static constexpr int last_node = 1;
    };

    class Debug;
    class Assert;
    class LittleEndian;

    ~Engine() override;

    void reset() override;
    // A zero or negative length does nothing; otherwise the range must lie inside input.
    void update(const ByteArray& input, int offset, int length) override;
    void update(std::int8_t b) override;
    void update(const ByteArray& input) override;
    // Writes the first `length` bytes of the digest (at most 64; more raises IndexError after
    // the 64 bytes are written).
    void doFinal(ByteArray& output, int offset, int length) override;
    int doFinal(ByteArray& output, int offset) override;
    ByteArray doFinal() override;
    ByteArray doFinal(const ByteArray& input) override;

    // The block's digest length, read at every call.
    int getDigestSize() const { return param->getDigestLength(); }
    std::string getAlgorithmName() const { return "Blake2b"; }
    int getByteLength() const { return Spec::block_bytes; }

protected:
    Engine();
    explicit Engine(ParamPtr param);

private:
    void initialize();
    void hashout(ByteArray& output, int offset, int length);

    Blake2bCore core;  // h, t and f
    bool last_node = false;
    std::array<std::uint8_t, Spec::block_bytes> buffer{};
    int buflen = 0;
    ParamPtr param;
    int outlen;

    friend class Debug;
};

// Plain and parameterised digests; also the engine's ExtendedDigest.
class Blake2bHash::Digest final : public Blake2bHash::Engine, public encengine::ExtendedDigest {
public:
    // 64 bytes, no key: the instance of the steganography key stream.
    static std::shared_ptr<Digest> newInstance();
    static std::shared_ptr<Digest> newInstance(int digestLength);
    // Over the given block, kept by reference.
    static std::shared_ptr<Digest> newInstance(ParamPtr param);

    using Engine::doFinal;
    using Engine::update;
    void update(std::int8_t b) override { Engine::update(b); }
    void update(const ByteArray& input, int offset, int length) override { Engine::update(input, offset, length); }
    int doFinal(ByteArray& output, int offset) override { return Engine::doFinal(output, offset); }
    void reset() override { Engine::reset(); }
    std::string getAlgorithmName() const override { return Engine::getAlgorithmName(); }
    int getDigestSize() const override { return Engine::getDigestSize(); }
    int getByteLength() const override { return Engine::getByteLength(); }

    // Construction only through newInstance: nothing else can make a Token.
    class Token {
        Token() = default;
        friend class Digest;
    };
    explicit Digest(Token) : Engine() {}
    Digest(Token, ParamPtr param) : Engine(std::move(param)) {}
};

// Keyed digests (RFC 7693, 2.5).
class Blake2bHash::Mac final : public Blake2bHash::Engine {
public:
    static std::shared_ptr<Mac> newInstance(const ByteArray& key);
    static std::shared_ptr<Mac> newInstance(const ByteArray& key, int digestLength);
    // A null key object raises NullReferenceError.
    static std::shared_ptr<Mac> newInstance(const KeyParameterPtr& key, int digestLength);
    static std::shared_ptr<Mac> newInstance(ParamPtr param);

    class Token {
        Token() = default;
        friend class Mac;
    };
    Mac(Token, ParamPtr param) : Engine(std::move(param)) {}
};

// Factory of node digests for tree hashing; the caller feeds the leaves and passes the node
// digests upward.
class Blake2bHash::Tree {
public:
    Tree(int depth, int fanout, int leaf_length, int inner_length, int digest_length);

    std::shared_ptr<Digest> getNode(int depth, int offset) const;
    std::shared_ptr<Digest> getRoot() const;

private:
    ParamPtr treeParam() const;

    int depth;
    int fanout;
    int leaf_length;
    int inner_length;
    int digest_length;
};

class Blake2bHash::Engine::LittleEndian {
public:
    static std::int32_t readInt(const ByteArray& bytes, int offset);
    static std::int64_t readLong(const ByteArray& bytes, int offset);
    static void writeLong(std::int64_t value, ByteArray& bytes, int offset);
    static void writeInt(std::int32_t value, ByteArray& bytes, int offset);
    static std::string toHexStr(const ByteArray& bytes);
    static std::string toHexStr(const ByteArray& bytes, bool upperCase);

    static constexpr std::array<char, 16> hex_digits{'0', '1', '2', '3', '4', '5', '6', '7',
                                                     '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    static constexpr std::array<char, 16> HEX_digits{'0', '1', '2', '3', '4', '5', '6', '7',
                                                     '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
};

// State and buffer dumps for diagnostics; nothing in the digest path calls them.
class Blake2bHash::Engine::Debug {
public:
    // To standard output.
    static void dumpState(const Engine& engine, const std::string& mark);
    static void dumpArray(const std::string& label, const std::uint64_t* words, std::size_t count);
    // To the given stream; a null label prints no title.
    static void dumpBuffer(std::ostream& out, const char* label, const ByteArray& bytes);
    static void dumpBuffer(std::ostream& out, const ByteArray& bytes);
    static void dumpBuffer(std::ostream& out, const ByteArray& bytes, int offset, int length);
    static void dumpBuffer(std::ostream& out, const char* label, const ByteArray& bytes, int offset, int length);
};

// Messages for parameter-range failures.
class Blake2bHash::Engine::Assert final {
public:
    static constexpr const char* exclusiveUpperBound = "'%s' %d is >= %d";
    static constexpr const char* inclusiveUpperBound = "'%s' %d is > %d";
    static constexpr const char* exclusiveLowerBound = "'%s' %d is <= %d";
    static constexpr const char* inclusiveLowerBound = "'%s' %d is < %d";

    // Reports the failure on the error console and returns the format filled with name,
    // value and bound.
    static std::string assertFail(const std::string& name, std::int64_t value, const std::string& format,
                                  std::int64_t bound);
};

}  // namespace encengine
