// The BLAKE2b library of the Argon2 implementation: RFC 7693 BLAKE2b with the full parameter
// block of the BLAKE2 paper (fanout, depth, leaf length, node offset, node depth, inner length,
// salt, personalisation), keyed digests and a tree-node factory. It is the engine's one BLAKE2b
// machine (Blake2bMachine over Blake2bCore), as in Blake2bHash, under this library's names:
// the finishing operations are called digest, and Digest is no engine Digest.
#pragma once

#include <memory>
#include <string>

#include "encengine/foundation/Blake2bDiagnostics.h"
#include "encengine/foundation/Blake2bMachine.h"
#include "encengine/foundation/Blake2bParameterBlock.h"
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

    using Spec = Blake2bParameterBlock::Spec;
    // The parameter block and its chain value; engines keep it by reference, so later changes
    // reach them at their next reset.
    using Param = Blake2bParameterBlock;
    using ParamPtr = Blake2bParameterBlock::Ptr;
    class Engine;
    class Digest;
    class Mac;
    class Tree;
};

class Blake2b::Engine : public Blake2b {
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
    // A null input raises InvalidArgumentError "input buffer (b) is null", whatever the length.
    void update(const ByteArray* input, int offset, int length);
    void update(std::int8_t b) override { machine.update(b); }
    void update(const ByteArray& input) override {
        machine.update(input, 0, static_cast<int>(input.size()));
    }
    // At most 64 bytes; more raise IndexError after the 64 are written.
    void digest(ByteArray& output, int offset, int length) override {
        machine.finish(output, offset, length);
    }
    ByteArray digest() override { return machine.finish(); }
    ByteArray digest(const ByteArray& input) override;

protected:
    Engine() : Engine(std::make_shared<Param>()) {}
    explicit Engine(ParamPtr param) : machine(std::move(param)) {}

private:
    Blake2bMachine machine;
    friend class Debug;
};

class Blake2b::Digest final : public Blake2b::Engine {
public:
    // 64 bytes over a default block.
    static Digest newInstance() { return Digest(std::make_shared<Param>()); }
    static Digest newInstance(int digestLength) {
        return Digest(Param::withDigestLength(digestLength));
    }
    // Over the given block, kept by reference.
    static Digest newInstance(ParamPtr param) { return Digest(std::move(param)); }

private:
    explicit Digest(ParamPtr param) : Engine(std::move(param)) {}
};

// Keyed digests (RFC 7693, 2.5).
class Blake2b::Mac final : public Blake2b::Engine {
public:
    static Mac newInstance(const ByteArray& key) { return Mac(Param::withKey(key)); }
    static Mac newInstance(const ByteArray& key, int digestLength) {
        return Mac(Param::withKey(key, digestLength));
    }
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
        : depth(depth),
          fanout(fanout),
          leaf_length(leaf_length),
          inner_length(inner_length),
          digest_length(digest_length) {}

    Digest getNode(int nodeDepth, int offset) const {
        return Digest::newInstance(Param::treeNode(depth, fanout, leaf_length, inner_length,
                                                   nodeDepth, offset, inner_length));
    }
    Digest getRoot() const {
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

// State and buffer dumps, for debugging.
class Blake2b::Engine::Debug : public Blake2bDiagnostics::Debug {
public:
    using Blake2bDiagnostics::Debug::dumpState;
    // To standard output.
    static void dumpState(const Engine& engine, const std::string& mark) {
        dumpState(engine.machine, mark);
    }
};

}  // namespace encengine
