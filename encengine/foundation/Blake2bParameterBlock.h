// The BLAKE2b parameter block of the BLAKE2 paper (64 bytes, multi-byte fields little-endian:
// digest and key length, fanout, depth, leaf length, node offset, node depth, inner length,
// salt, personalisation) with the chain value derived from it, for the engine's BLAKE2b
// libraries that expose the whole block (Blake2bHash, Blake2b). Mutable and shareable: an
// engine keeps its block by reference and reads it again at every reset.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "encengine/foundation/Blake2bCore.h"
#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/Types.h"

namespace encengine {

class Blake2bParameterBlock {
public:
    // Sizes and limits. The limits are the callers' to keep; nothing checks them at run time.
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
        static constexpr const std::array<std::array<std::uint8_t, 16>, 12>& sigma =
            Blake2bCore::SIGMA;
    };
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
    // The fields of the default block.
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
    using Ptr = std::shared_ptr<Blake2bParameterBlock>;

    Blake2bParameterBlock();
    ~Blake2bParameterBlock();
    Blake2bParameterBlock(const Blake2bParameterBlock& other);
    Blake2bParameterBlock& operator=(const Blake2bParameterBlock&) = delete;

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
    Ptr clone() const { return std::make_shared<Blake2bParameterBlock>(*this); }
    void lazyInitBytes();

    // Setters store the value reduced to the field's width and update the chain words that
    // cover the field; they return the block so that calls chain. A key longer than 128 bytes,
    // or a salt or personalisation that runs past the block, raises IndexError.
    Blake2bParameterBlock& setDigestLength(int length);
    Blake2bParameterBlock& setKey(const KeyParameter& key);
    Blake2bParameterBlock& setKey(const ByteArray& key);
    Blake2bParameterBlock& setFanout(int fanout);
    Blake2bParameterBlock& setDepth(int depth);
    Blake2bParameterBlock& setLeafLength(int leafLength);
    Blake2bParameterBlock& setNodeOffset(std::int64_t nodeOffset);
    Blake2bParameterBlock& setNodeDepth(int nodeDepth);
    Blake2bParameterBlock& setInnerLength(int innerLength);
    Blake2bParameterBlock& setSalt(const ByteArray& salt);
    Blake2bParameterBlock& setPersonal(const ByteArray& personal);

    static const ByteArray& default_bytes();
    static const std::array<std::uint64_t, 8>& default_h();

    // The blocks the libraries' factories build: a digest length, a key (with a length), and
    // a node of a tree (depth, fanout, leaf length and inner length, then node depth, node
    // offset and digest length, in that order).
    static Ptr withDigestLength(int digestLength);
    static Ptr withKey(const ByteArray& key);
    static Ptr withKey(const ByteArray& key, int digestLength);
    static Ptr treeNode(int depth, int fanout, int leafLength, int innerLength, int nodeDepth,
                        std::int64_t nodeOffset, int digestLength);

private:
    void store(int offset, const std::uint8_t* data, int length);
    const ByteArray& block() const noexcept { return bytes ? *bytes : default_bytes(); }

    bool hasKey_ = false;
    ByteArray key_bytes;
    std::optional<ByteArray> bytes;  // absent while the block holds the defaults
    std::array<std::uint64_t, 8> h;
};

}  // namespace encengine
