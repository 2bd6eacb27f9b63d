// The BLAKE2b library of the steganography key stream (RFC 7693, with the full parameter block
// of the BLAKE2 paper: fanout, depth, leaf length, node offset, node depth, inner length, salt,
// personalisation), grouped as nested classes of one interface. It is the engine's one BLAKE2b
// machine (Blake2bMachine over Blake2bCore) under this library's names; Blake2bHash::Digest
// also implements the engine's digest interface, so that DigestRandomGenerator can drive it.
#pragma once

#include <memory>
#include <string>

#include "encengine/foundation/Blake2bDiagnostics.h"
#include "encengine/foundation/Blake2bMachine.h"
#include "encengine/foundation/Blake2bParameterBlock.h"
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

    using Spec = Blake2bParameterBlock::Spec;
    // The parameter block and its chain value; engines keep it by reference.
    using Param = Blake2bParameterBlock;
    using ParamPtr = Blake2bParameterBlock::Ptr;
    class Engine;
    class Digest;
    class Mac;
    class Tree;
};

// The BLAKE2b state machine over a parameter block; instances come from Digest and Mac.
class Blake2bHash::Engine : public Blake2bHash {
public:
    using flag = Blake2bMachine::flag;
    class Debug;
    using Assert = Blake2bDiagnostics::Assert;
    using LittleEndian = Blake2bDiagnostics::LittleEndian;

    void reset() override { machine.reset(); }
    // A zero or negative length does nothing; otherwise the range must lie inside input.
    void update(const ByteArray& input, int offset, int length) override {
        machine.update(input, offset, length);
    }
    void update(std::int8_t b) override { machine.update(b); }
    void update(const ByteArray& input) override {
        machine.update(input, 0, static_cast<int>(input.size()));
    }
    // Writes the first `length` bytes of the digest (at most 64; more raises IndexError after
    // the 64 bytes are written).
    void doFinal(ByteArray& output, int offset, int length) override {
        machine.finish(output, offset, length);
    }
    int doFinal(ByteArray& output, int offset) override;
    ByteArray doFinal() override { return machine.finish(); }
    ByteArray doFinal(const ByteArray& input) override;

    // The block's digest length, read at every call.
    int getDigestSize() const { return machine.getParam().getDigestLength(); }
    std::string getAlgorithmName() const { return "Blake2b"; }
    int getByteLength() const { return Spec::block_bytes; }

protected:
    Engine() : Engine(std::make_shared<Param>()) {}
    explicit Engine(ParamPtr param) : machine(std::move(param)) {}

private:
    Blake2bMachine machine;
    friend class Debug;
};

// Plain and parameterised digests; also the engine's ExtendedDigest.
class Blake2bHash::Digest final : public Blake2bHash::Engine, public encengine::ExtendedDigest {
public:
    // 64 bytes, no key: the instance of the steganography key stream.
    static std::shared_ptr<Digest> newInstance() { return std::make_shared<Digest>(Token()); }
    static std::shared_ptr<Digest> newInstance(int digestLength) {
        return newInstance(Param::withDigestLength(digestLength));
    }
    // Over the given block, kept by reference.
    static std::shared_ptr<Digest> newInstance(ParamPtr param) {
        return std::make_shared<Digest>(Token(), std::move(param));
    }

    using Engine::doFinal;
    using Engine::update;
    void update(std::int8_t b) override { Engine::update(b); }
    void update(const ByteArray& input, int offset, int length) override {
        Engine::update(input, offset, length);
    }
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
    static std::shared_ptr<Mac> newInstance(const ByteArray& key) {
        return newInstance(Param::withKey(key));
    }
    static std::shared_ptr<Mac> newInstance(const ByteArray& key, int digestLength) {
        return newInstance(Param::withKey(key, digestLength));
    }
    // A null key object raises NullReferenceError.
    static std::shared_ptr<Mac> newInstance(const KeyParameterPtr& key, int digestLength);
    static std::shared_ptr<Mac> newInstance(ParamPtr param) {
        return std::make_shared<Mac>(Token(), std::move(param));
    }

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
    Tree(int depth, int fanout, int leaf_length, int inner_length, int digest_length)
        : depth(depth),
          fanout(fanout),
          leaf_length(leaf_length),
          inner_length(inner_length),
          digest_length(digest_length) {}

    std::shared_ptr<Digest> getNode(int nodeDepth, int offset) const {
        return Digest::newInstance(Param::treeNode(depth, fanout, leaf_length, inner_length,
                                                   nodeDepth, offset, inner_length));
    }
    std::shared_ptr<Digest> getRoot() const {
        return Digest::newInstance(
            Param::treeNode(depth, fanout, leaf_length, inner_length, depth - 1, 0, digest_length));
    }

private:
    int depth;
    int fanout;
    int leaf_length;
    int inner_length;
    int digest_length;
};

// State and buffer dumps for diagnostics; nothing in the digest path calls them.
class Blake2bHash::Engine::Debug : public Blake2bDiagnostics::Debug {
public:
    using Blake2bDiagnostics::Debug::dumpState;
    // To standard output.
    static void dumpState(const Engine& engine, const std::string& mark) {
        dumpState(engine.machine, mark);
    }
};

}  // namespace encengine
