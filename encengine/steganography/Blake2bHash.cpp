#include "encengine/steganography/Blake2bHash.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Pack.h"

namespace encengine {

// ---- Param --------------------------------------------------------------------------------

const ByteArray& Blake2bHash::Param::default_bytes() {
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

const std::array<std::uint64_t, 8>& Blake2bHash::Param::default_h() {
    static const std::array<std::uint64_t, 8> chain = [] {
        std::array<std::uint64_t, 8> h{};
        const ByteArray& b = default_bytes();
        for (int i = 0; i < 8; ++i) {
            h[i] = Spec::IV[i] ^ Pack::loadLE64(reinterpret_cast<const std::uint8_t*>(b.data()) + 8 * i);
        }
        return h;
    }();
    return chain;
}

Blake2bHash::Param::Param() : h(default_h()) {}

Blake2bHash::Param::Param(const Param& other)
    : hasKey_(other.hasKey_), key_bytes(other.key_bytes), bytes(other.block()), h(other.h) {}

Blake2bHash::Param::~Param() { secureWipe(key_bytes); }

void Blake2bHash::Param::lazyInitBytes() {
    if (!bytes) bytes = default_bytes();
}

ByteArray Blake2bHash::Param::getBytes() {
    lazyInitBytes();
    return *bytes;
}

std::int8_t Blake2bHash::Param::getByteParam(int offset) const {
    checkIndex(Spec::param_bytes, offset);
    return block()[static_cast<std::size_t>(offset)];
}

std::int32_t Blake2bHash::Param::getIntParam(int offset) const {
    checkRange(static_cast<std::size_t>(Spec::param_bytes), offset, 4);
    return static_cast<std::int32_t>(Pack::loadLE32(reinterpret_cast<const std::uint8_t*>(block().data()) + offset));
}

std::int64_t Blake2bHash::Param::getLongParam(int offset) const {
    checkRange(static_cast<std::size_t>(Spec::param_bytes), offset, 8);
    return static_cast<std::int64_t>(Pack::loadLE64(reinterpret_cast<const std::uint8_t*>(block().data()) + offset));
}

void Blake2bHash::Param::store(int offset, const std::uint8_t* data, int length) {
    checkRange(static_cast<std::size_t>(Spec::param_bytes), offset, length);
    lazyInitBytes();
    std::memcpy(bytes->data() + offset, data, static_cast<std::size_t>(length));
    // The chain words covering the field: h[i] = IV[i] XOR little-endian word i of the block.
    for (int i = offset / 8; i <= (offset + length - 1) / 8 && length > 0; ++i) {
        h[i] = Spec::IV[i] ^ Pack::loadLE64(reinterpret_cast<const std::uint8_t*>(bytes->data()) + 8 * i);
    }
}

Blake2bHash::Param& Blake2bHash::Param::setDigestLength(int length) {
    const auto b = static_cast<std::uint8_t>(length);
    store(Xoff::digest_length, &b, 1);
    return *this;
}

Blake2bHash::Param& Blake2bHash::Param::setKey(const KeyParameter& key) { return setKey(key.getKey()); }

Blake2bHash::Param& Blake2bHash::Param::setKey(const ByteArray& key) {
    // The key block is the first message block, so a key must fit its 128 bytes.
    checkRange(static_cast<std::size_t>(Spec::block_bytes), 0, static_cast<std::int64_t>(key.size()));
    ByteArray block(Spec::block_bytes, 0);
    std::copy(key.begin(), key.end(), block.begin());
    secureWipe(key_bytes);
    key_bytes = std::move(block);
    const auto length = static_cast<std::uint8_t>(key.size());
    store(Xoff::key_length, &length, 1);
    hasKey_ = true;
    return *this;
}

Blake2bHash::Param& Blake2bHash::Param::setFanout(int fanout) {
    const auto b = static_cast<std::uint8_t>(fanout);
    store(Xoff::fanout, &b, 1);
    return *this;
}

Blake2bHash::Param& Blake2bHash::Param::setDepth(int depth) {
    const auto b = static_cast<std::uint8_t>(depth);
    store(Xoff::depth, &b, 1);
    return *this;
}

Blake2bHash::Param& Blake2bHash::Param::setLeafLength(int leafLength) {
    std::uint8_t b[4];
    Pack::storeLE32(static_cast<std::uint32_t>(leafLength), b);
    store(Xoff::leaf_length, b, 4);
    return *this;
}

Blake2bHash::Param& Blake2bHash::Param::setNodeOffset(std::int64_t nodeOffset) {
    std::uint8_t b[8];
    Pack::storeLE64(static_cast<std::uint64_t>(nodeOffset), b);
    store(Xoff::node_offset, b, 8);
    return *this;
}

Blake2bHash::Param& Blake2bHash::Param::setNodeDepth(int nodeDepth) {
    const auto b = static_cast<std::uint8_t>(nodeDepth);
    store(Xoff::node_depth, &b, 1);
    return *this;
}

Blake2bHash::Param& Blake2bHash::Param::setInnerLength(int innerLength) {
    const auto b = static_cast<std::uint8_t>(innerLength);
    store(Xoff::inner_length, &b, 1);
    return *this;
}

namespace {

// A field of 16 bytes, zero-padded; a longer value runs on into the following bytes.
std::vector<std::uint8_t> padded16(const ByteArray& value) {
    std::vector<std::uint8_t> out(std::max<std::size_t>(16, value.size()), 0);
    std::memcpy(out.data(), value.data(), value.size());
    return out;
}

}  // namespace

Blake2bHash::Param& Blake2bHash::Param::setSalt(const ByteArray& salt) {
    const auto field = padded16(salt);
    store(Xoff::salt, field.data(), static_cast<int>(field.size()));
    return *this;
}

Blake2bHash::Param& Blake2bHash::Param::setPersonal(const ByteArray& personal) {
    const auto field = padded16(personal);
    store(Xoff::personal, field.data(), static_cast<int>(field.size()));
    return *this;
}

// ---- Engine -------------------------------------------------------------------------------

Blake2bHash::Engine::Engine() : Engine(std::make_shared<Param>()) {}

Blake2bHash::Engine::Engine(ParamPtr p) : param(std::move(p)) {
    if (!param) throw NullReferenceError("Blake2bHash parameter block is null");
    outlen = param->getDigestLength();
    // Tree mode: the root (node depth = depth - 1) and the last node of its level
    // (offset = fanout - 1) carry the last-node flag.
    const int depth = param->getDepth();
    if (depth > 1) {
        last_node = param->getNodeDepth() == depth - 1 || param->getNodeOffset() == param->getFanout() - 1;
    }
    initialize();
}

Blake2bHash::Engine::~Engine() {
    core.wipe();
    secureWipe(buffer.data(), buffer.size());
}

void Blake2bHash::Engine::initialize() {
    core.h = param->initialized_H();
    // A key is the first message block (RFC 7693, 2.5); it stays buffered until more follows.
    if (param->hasKey()) update(param->getKeyBlock(), 0, Spec::block_bytes);
}

void Blake2bHash::Engine::reset() {
    buflen = 0;
    buffer.fill(0);
    core.t = {0, 0};
    core.f = {0, 0};
    initialize();
}

void Blake2bHash::Engine::update(const ByteArray& input, int offset, int length) {
    if (length <= 0) return;
    checkRange(input, offset, length);
    const auto* in = reinterpret_cast<const std::uint8_t*>(input.data()) + offset;
    while (length > 0) {
        // A block is compressed only once more input follows it, so the last block of the
        // message is always still buffered at finalisation.
        if (buflen == Spec::block_bytes) {
            core.compressBlocks(buffer.data(), 1);
            buflen = 0;
        }
        if (buflen == 0 && length > Spec::block_bytes) {
            const int blocks = (length - 1) / Spec::block_bytes;
            core.compressBlocks(in, static_cast<std::size_t>(blocks));
            in += blocks * Spec::block_bytes;
            length -= blocks * Spec::block_bytes;
        }
        const int fill = std::min(Spec::block_bytes - buflen, length);
        std::memcpy(buffer.data() + buflen, in, static_cast<std::size_t>(fill));
        buflen += fill;
        in += fill;
        length -= fill;
    }
}

void Blake2bHash::Engine::update(std::int8_t b) {
    if (buflen == Spec::block_bytes) {
        core.compressBlocks(buffer.data(), 1);
        buflen = 0;
    }
    buffer[static_cast<std::size_t>(buflen++)] = static_cast<std::uint8_t>(b);
}

void Blake2bHash::Engine::update(const ByteArray& input) { update(input, 0, static_cast<int>(input.size())); }

void Blake2bHash::Engine::doFinal(ByteArray& output, int offset, int length) {
    checkRange(output, offset, std::min(length, Spec::max_digest_bytes));
    std::fill(buffer.begin() + buflen, buffer.end(), 0);
    if (buflen > 0) core.addToCounter(static_cast<std::uint64_t>(buflen));
    core.f[flag::last_block] = Blake2bCore::FLAG_SET;
    core.f[flag::last_node] = last_node ? Blake2bCore::FLAG_SET : 0;
    core.compress(buffer.data());
    hashout(output, offset, length);
    reset();
}

void Blake2bHash::Engine::hashout(ByteArray& output, int offset, int length) {
    const int n = std::max(0, std::min(length, Spec::max_digest_bytes));
    core.writeOutput(reinterpret_cast<std::uint8_t*>(output.data()) + offset, n);
    if (length > Spec::max_digest_bytes) {
        reset();
        throw IndexError("BLAKE2b digest length " + std::to_string(length) + " is above 64");
    }
}

int Blake2bHash::Engine::doFinal(ByteArray& output, int offset) {
    const int size = getDigestSize();
    doFinal(output, offset, size);
    return size;
}

ByteArray Blake2bHash::Engine::doFinal() {
    ByteArray out(static_cast<std::size_t>(outlen));
    doFinal(out, 0, outlen);
    return out;
}

ByteArray Blake2bHash::Engine::doFinal(const ByteArray& input) {
    update(input);
    return doFinal();
}

// ---- Digest, Mac, Tree --------------------------------------------------------------------

std::shared_ptr<Blake2bHash::Digest> Blake2bHash::Digest::newInstance() {
    return std::make_shared<Digest>(Token());
}

std::shared_ptr<Blake2bHash::Digest> Blake2bHash::Digest::newInstance(int digestLength) {
    auto param = std::make_shared<Param>();
    param->setDigestLength(digestLength);
    return std::make_shared<Digest>(Token(), std::move(param));
}

std::shared_ptr<Blake2bHash::Digest> Blake2bHash::Digest::newInstance(ParamPtr param) {
    return std::make_shared<Digest>(Token(), std::move(param));
}

std::shared_ptr<Blake2bHash::Mac> Blake2bHash::Mac::newInstance(const ByteArray& key) {
    auto param = std::make_shared<Param>();
    param->setKey(key);
    return std::make_shared<Mac>(Token(), std::move(param));
}

std::shared_ptr<Blake2bHash::Mac> Blake2bHash::Mac::newInstance(const ByteArray& key, int digestLength) {
    auto param = std::make_shared<Param>();
    param->setKey(key).setDigestLength(digestLength);
    return std::make_shared<Mac>(Token(), std::move(param));
}

std::shared_ptr<Blake2bHash::Mac> Blake2bHash::Mac::newInstance(const KeyParameterPtr& key, int digestLength) {
    if (!key) throw NullReferenceError("Blake2bHash key is null");
    return newInstance(key->getKey(), digestLength);
}

std::shared_ptr<Blake2bHash::Mac> Blake2bHash::Mac::newInstance(ParamPtr param) {
    return std::make_shared<Mac>(Token(), std::move(param));
}

Blake2bHash::Tree::Tree(int depth, int fanout, int leaf_length, int inner_length, int digest_length)
    : depth(depth), fanout(fanout), leaf_length(leaf_length), inner_length(inner_length),
      digest_length(digest_length) {}

Blake2bHash::ParamPtr Blake2bHash::Tree::treeParam() const {
    auto param = std::make_shared<Param>();
    param->setDepth(depth).setFanout(fanout).setLeafLength(leaf_length).setInnerLength(inner_length);
    return param;
}

std::shared_ptr<Blake2bHash::Digest> Blake2bHash::Tree::getNode(int nodeDepth, int offset) const {
    ParamPtr param = treeParam();
    param->setNodeDepth(nodeDepth).setNodeOffset(offset).setDigestLength(inner_length);
    return Digest::newInstance(std::move(param));
}

std::shared_ptr<Blake2bHash::Digest> Blake2bHash::Tree::getRoot() const {
    ParamPtr param = treeParam();
    param->setNodeDepth(depth - 1).setNodeOffset(0).setDigestLength(digest_length);
    return Digest::newInstance(std::move(param));
}

// ---- LittleEndian, Debug, Assert ----------------------------------------------------------

std::int32_t Blake2bHash::Engine::LittleEndian::readInt(const ByteArray& bytes, int offset) {
    checkRange(bytes, offset, 4);
    return static_cast<std::int32_t>(Pack::loadLE32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + offset));
}

std::int64_t Blake2bHash::Engine::LittleEndian::readLong(const ByteArray& bytes, int offset) {
    checkRange(bytes, offset, 8);
    return static_cast<std::int64_t>(Pack::loadLE64(reinterpret_cast<const std::uint8_t*>(bytes.data()) + offset));
}

void Blake2bHash::Engine::LittleEndian::writeLong(std::int64_t value, ByteArray& bytes, int offset) {
    checkRange(bytes, offset, 8);
    Pack::storeLE64(static_cast<std::uint64_t>(value), reinterpret_cast<std::uint8_t*>(bytes.data()) + offset);
}

void Blake2bHash::Engine::LittleEndian::writeInt(std::int32_t value, ByteArray& bytes, int offset) {
    checkRange(bytes, offset, 4);
    Pack::storeLE32(static_cast<std::uint32_t>(value), reinterpret_cast<std::uint8_t*>(bytes.data()) + offset);
}

std::string Blake2bHash::Engine::LittleEndian::toHexStr(const ByteArray& bytes) { return toHexStr(bytes, false); }

std::string Blake2bHash::Engine::LittleEndian::toHexStr(const ByteArray& bytes, bool upperCase) {
    const std::array<char, 16>& digits = upperCase ? HEX_digits : hex_digits;
    std::string out;
    out.reserve(2 * bytes.size());
    for (std::int8_t b : bytes) {
        out.push_back(digits[static_cast<std::size_t>(u8(b) >> 4)]);
        out.push_back(digits[static_cast<std::size_t>(u8(b) & 0x0F)]);
    }
    return out;
}

void Blake2bHash::Engine::Debug::dumpState(const Engine& engine, const std::string& mark) {
    std::cout << "-- MARK == @ " << mark << " @ ===========\n";
    dumpArray("register t", engine.core.t.data(), engine.core.t.size());
    dumpArray("register h", engine.core.h.data(), engine.core.h.size());
    dumpArray("register f", engine.core.f.data(), engine.core.f.size());
    const std::uint64_t offset = static_cast<std::uint64_t>(engine.buflen);
    dumpArray("register offset", &offset, 1);
    std::cout << "-- END MARK =================\n";
}

void Blake2bHash::Engine::Debug::dumpArray(const std::string& label, const std::uint64_t* words, std::size_t count) {
    std::cout << "-- " << label << " -- :\n{\n";
    char line[48];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, "    [%2d] : %016llX\n", static_cast<int>(i),
                      static_cast<unsigned long long>(words[i]));
        std::cout << line;
    }
    std::cout << "}\n";
}

void Blake2bHash::Engine::Debug::dumpBuffer(std::ostream& out, const char* label, const ByteArray& bytes) {
    dumpBuffer(out, label, bytes, 0, static_cast<int>(bytes.size()));
}

void Blake2bHash::Engine::Debug::dumpBuffer(std::ostream& out, const ByteArray& bytes) {
    dumpBuffer(out, nullptr, bytes, 0, static_cast<int>(bytes.size()));
}

void Blake2bHash::Engine::Debug::dumpBuffer(std::ostream& out, const ByteArray& bytes, int offset, int length) {
    dumpBuffer(out, nullptr, bytes, offset, length);
}

void Blake2bHash::Engine::Debug::dumpBuffer(std::ostream& out, const char* label, const ByteArray& bytes, int offset,
                                            int length) {
    checkRange(bytes, offset, length);
    if (label != nullptr) out << "-- " << label << " -- :\n";
    out << "{\n    ";
    for (int i = 0; i < length; ++i) {
        out << LittleEndian::HEX_digits[static_cast<std::size_t>(u8(bytes[offset + i]) >> 4)]
            << LittleEndian::HEX_digits[static_cast<std::size_t>(u8(bytes[offset + i]) & 0x0F)];
        if (i + 1 < length) out << ((i + 1) % 8 == 0 ? "\n    " : " ");
    }
    out << "\n}\n";
}

std::string Blake2bHash::Engine::Assert::assertFail(const std::string& name, std::int64_t value,
                                                    const std::string& format, std::int64_t bound) {
    // Fill %s with the name, then the two %d with value and bound, in that order.
    std::string out;
    int numbers = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == 'd')) {
            out += format[i + 1] == 's' ? name : std::to_string(numbers++ == 0 ? value : bound);
            ++i;
        } else {
            out += format[i];
        }
    }
    std::cerr << "Blake2bHash::Engine::Assert: " << out << "\n";
    return out;
}

}  // namespace encengine
