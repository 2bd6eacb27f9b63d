/*
 * Keeps a BLAKE2b parameter block and the chain value derived from it in step. A block starts with
 * no bytes of its own and reads a shared, lazily built default. The first setter copies that
 * default in, and every setter writes its field through store, which recomputes only the 64-bit
 * chain words the field touches. The key is held apart as a zero-padded 128-byte block, wiped on
 * replacement and destruction.
 */
#include "encengine/foundation/Blake2bParameterBlock.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "encengine/foundation/Pack.h"

namespace encengine {

namespace {

const std::uint8_t* unsignedBytes(const ByteArray& bytes) noexcept {
    return reinterpret_cast<const std::uint8_t*>(bytes.data());
}

// A field of 16 bytes, zero-padded; a longer value runs on into the following bytes.
std::vector<std::uint8_t> padded16(const ByteArray& value) {
    // A 10-byte salt gives 16 bytes, the last 6 zero; a 20-byte one gives 20 bytes, which at the
    // salt offset 32 reach into the personalisation, and at offset 48 end at 68 and make store
    // raise IndexError.
    std::vector<std::uint8_t> out(std::max<std::size_t>(16, value.size()), 0);
    std::memcpy(out.data(), value.data(), value.size());
    return out;
}

}  // namespace

const ByteArray& Blake2bParameterBlock::default_bytes() {
    // Built once on first use; every field not set here is zero.
    static const ByteArray block = [] {
        ByteArray b(Spec::param_bytes, 0);
        b[Xoff::digest_length] = Default::digest_length;
        b[Xoff::key_length] = Default::key_length;
        b[Xoff::fanout] = Default::fanout;
        b[Xoff::depth] = Default::depth;
        return b;
    }();
    return block;
}

const std::array<std::uint64_t, 8>& Blake2bParameterBlock::default_h() {
    static const std::array<std::uint64_t, 8> chain = [] {
        std::array<std::uint64_t, 8> h{};
        for (std::size_t i = 0; i < 8; ++i)
            h[i] = Spec::IV[i] ^ Pack::loadLE64(unsignedBytes(default_bytes()) + 8 * i);
        return h;
    }();
    return chain;
}

Blake2bParameterBlock::Blake2bParameterBlock() : h(default_h()) {}

// block() yields the default when other has no bytes, so the copy always owns its bytes; the key
// block is copied too, and the chain value is taken as is.
Blake2bParameterBlock::Blake2bParameterBlock(const Blake2bParameterBlock& other)
    : hasKey_(other.hasKey_), key_bytes(other.key_bytes), bytes(other.block()), h(other.h) {}

Blake2bParameterBlock::~Blake2bParameterBlock() {
    secureWipe(key_bytes);
}

void Blake2bParameterBlock::lazyInitBytes() {
    // A copy of the shared default, so writes never change it.
    if (!bytes) bytes = default_bytes();
}

ByteArray Blake2bParameterBlock::getBytes() {
    lazyInitBytes();
    return *bytes;
}

std::int8_t Blake2bParameterBlock::getByteParam(int offset) const {
    checkIndex(Spec::param_bytes, offset);
    // Read signed; the typed getters turn it back into 0 to 255.
    return block()[static_cast<std::size_t>(offset)];
}

std::int32_t Blake2bParameterBlock::getIntParam(int offset) const {
    checkRange(static_cast<std::size_t>(Spec::param_bytes), offset, 4);
    return static_cast<std::int32_t>(Pack::loadLE32(unsignedBytes(block()) + offset));
}

std::int64_t Blake2bParameterBlock::getLongParam(int offset) const {
    checkRange(static_cast<std::size_t>(Spec::param_bytes), offset, 8);
    return static_cast<std::int64_t>(Pack::loadLE64(unsignedBytes(block()) + offset));
}

void Blake2bParameterBlock::store(int offset, const std::uint8_t* data, int length) {
    // Checked before the first write, so an out-of-range field leaves both bytes and h unchanged.
    checkRange(static_cast<std::size_t>(Spec::param_bytes), offset, length);
    lazyInitBytes();
    std::memcpy(bytes->data() + offset, data, static_cast<std::size_t>(length));
    // The chain words covering the field: h[i] = IV[i] XOR little-endian word i of the block.
    for (int i = offset / 8; length > 0 && i <= (offset + length - 1) / 8; ++i) {
        // For a salt at 32 with 16 bytes, i runs 4 to 5; a one-byte field at 17 touches only word
        // 2.
        h[static_cast<std::size_t>(i)] =
            Spec::IV[static_cast<std::size_t>(i)] ^ Pack::loadLE64(unsignedBytes(*bytes) + 8 * i);
    }
}

Blake2bParameterBlock& Blake2bParameterBlock::setDigestLength(int length) {
    // Only the low 8 bits are kept: 300 is stored as 44.
    const auto b = static_cast<std::uint8_t>(length);
    store(Xoff::digest_length, &b, 1);
    return *this;
}

Blake2bParameterBlock& Blake2bParameterBlock::setKey(const KeyParameter& key) {
    return setKey(key.getKey());
}

Blake2bParameterBlock& Blake2bParameterBlock::setKey(const ByteArray& key) {
    // The key block is the first message block, so a key must fit its 128 bytes.
    checkRange(static_cast<std::size_t>(Spec::block_bytes), 0,
               static_cast<std::int64_t>(key.size()));
    // The key is copied into a zeroed 128-byte block; the previous key block is wiped before it is
    // replaced.
    ByteArray block(Spec::block_bytes, 0);
    std::copy(key.begin(), key.end(), block.begin());
    secureWipe(key_bytes);
    key_bytes = std::move(block);
    // The key_length field gets the key's size reduced to 8 bits.
    const auto length = static_cast<std::uint8_t>(key.size());
    store(Xoff::key_length, &length, 1);
    hasKey_ = true;
    return *this;
}

Blake2bParameterBlock& Blake2bParameterBlock::setFanout(int fanout) {
    const auto b = static_cast<std::uint8_t>(fanout);
    store(Xoff::fanout, &b, 1);
    return *this;
}

Blake2bParameterBlock& Blake2bParameterBlock::setDepth(int depth) {
    const auto b = static_cast<std::uint8_t>(depth);
    store(Xoff::depth, &b, 1);
    return *this;
}

Blake2bParameterBlock& Blake2bParameterBlock::setLeafLength(int leafLength) {
    std::uint8_t b[4];
    // Leaf length fills bytes 4 to 7, so only chain word 0 changes.
    Pack::storeLE32(static_cast<std::uint32_t>(leafLength), b);
    store(Xoff::leaf_length, b, 4);
    return *this;
}

Blake2bParameterBlock& Blake2bParameterBlock::setNodeOffset(std::int64_t nodeOffset) {
    std::uint8_t b[8];
    // Node offset fills bytes 8 to 15, exactly chain word 1; a negative value is stored as its
    // two's-complement bits.
    Pack::storeLE64(static_cast<std::uint64_t>(nodeOffset), b);
    store(Xoff::node_offset, b, 8);
    return *this;
}

Blake2bParameterBlock& Blake2bParameterBlock::setNodeDepth(int nodeDepth) {
    const auto b = static_cast<std::uint8_t>(nodeDepth);
    store(Xoff::node_depth, &b, 1);
    return *this;
}

Blake2bParameterBlock& Blake2bParameterBlock::setInnerLength(int innerLength) {
    const auto b = static_cast<std::uint8_t>(innerLength);
    store(Xoff::inner_length, &b, 1);
    return *this;
}

Blake2bParameterBlock& Blake2bParameterBlock::setSalt(const ByteArray& salt) {
    const auto field = padded16(salt);
    store(Xoff::salt, field.data(), static_cast<int>(field.size()));
    return *this;
}

Blake2bParameterBlock& Blake2bParameterBlock::setPersonal(const ByteArray& personal) {
    const auto field = padded16(personal);
    store(Xoff::personal, field.data(), static_cast<int>(field.size()));
    return *this;
}

Blake2bParameterBlock::Ptr Blake2bParameterBlock::withDigestLength(int digestLength) {
    auto param = std::make_shared<Blake2bParameterBlock>();
    param->setDigestLength(digestLength);
    return param;
}

Blake2bParameterBlock::Ptr Blake2bParameterBlock::withKey(const ByteArray& key) {
    auto param = std::make_shared<Blake2bParameterBlock>();
    param->setKey(key);
    return param;
}

Blake2bParameterBlock::Ptr Blake2bParameterBlock::withKey(const ByteArray& key, int digestLength) {
    auto param = withKey(key);
    param->setDigestLength(digestLength);
    return param;
}

Blake2bParameterBlock::Ptr Blake2bParameterBlock::treeNode(int depth, int fanout, int leafLength,
                                                           int innerLength, int nodeDepth,
                                                           std::int64_t nodeOffset,
                                                           int digestLength) {
    auto param = std::make_shared<Blake2bParameterBlock>();
    // The fields set here do not overlap, so the order of the setters does not change the result.
    param->setDepth(depth).setFanout(fanout).setLeafLength(leafLength).setInnerLength(innerLength);
    param->setNodeDepth(nodeDepth).setNodeOffset(nodeOffset).setDigestLength(digestLength);
    return param;
}

}  // namespace encengine
