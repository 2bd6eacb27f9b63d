#include "encengine/kdfalt/Blake2b.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Pack.h"

namespace encengine {

namespace {

const std::uint8_t* unsignedBytes(const std::int8_t* p) noexcept { return reinterpret_cast<const std::uint8_t*>(p); }

}  // namespace

// --- Param ------------------------------------------------------------------------------------

const Blake2b::Param::BlockBytes& Blake2b::Param::default_bytes() {
    static const BlockBytes block = [] {
        BlockBytes b{};
        b[Xoff::digest_length] = Default::digest_length;
        b[Xoff::key_length] = Default::key_length;
        b[Xoff::fanout] = Default::fanout;
        b[Xoff::depth] = Default::depth;
        return b;
    }();
    return block;
}

const std::array<std::uint64_t, 8>& Blake2b::Param::default_h() {
    static const std::array<std::uint64_t, 8> chain = [] {
        std::array<std::uint64_t, 8> h{};
        for (std::size_t i = 0; i < 8; ++i) h[i] = Spec::IV[i] ^ Pack::loadLE64(default_bytes().data() + 8 * i);
        return h;
    }();
    return chain;
}

Blake2b::Param::Param() : h(default_h()) {}

Blake2b::Param::~Param() {
    if (key_bytes) secureWipe(key_bytes->data(), key_bytes->size());
}

ByteArray Blake2b::Param::getBytes() {
    lazyInitBytes();
    return ByteArray(bytes->begin(), bytes->end());
}

std::int8_t Blake2b::Param::getByteParam(int offset) const {
    checkIndex(static_cast<std::size_t>(Spec::param_bytes), offset);
    return block()[static_cast<std::size_t>(offset)];
}

std::int32_t Blake2b::Param::getIntParam(int offset) const {
    checkRange(static_cast<std::size_t>(Spec::param_bytes), offset, 4);
    return static_cast<std::int32_t>(Pack::loadLE32(block().data() + offset));
}

std::int64_t Blake2b::Param::getLongParam(int offset) const {
    checkRange(static_cast<std::size_t>(Spec::param_bytes), offset, 8);
    return static_cast<std::int64_t>(Pack::loadLE64(block().data() + offset));
}

void Blake2b::Param::lazyInitBytes() {
    if (!bytes) bytes = default_bytes();
}

void Blake2b::Param::updateChainWords(std::size_t first, std::size_t count) {
    for (std::size_t i = first; i < first + count; ++i) h[i] = Spec::IV[i] ^ Pack::loadLE64(bytes->data() + 8 * i);
}

Blake2b::Param& Blake2b::Param::setDigestLength(int digestLength) {
    lazyInitBytes();
    (*bytes)[Xoff::digest_length] = static_cast<std::int8_t>(digestLength);
    updateChainWords(0, 1);
    return *this;
}

Blake2b::Param& Blake2b::Param::setFanout(int fanout) {
    lazyInitBytes();
    (*bytes)[Xoff::fanout] = static_cast<std::int8_t>(fanout);
    updateChainWords(0, 1);
    return *this;
}

Blake2b::Param& Blake2b::Param::setDepth(int depth) {
    lazyInitBytes();
    (*bytes)[Xoff::depth] = static_cast<std::int8_t>(depth);
    updateChainWords(0, 1);
    return *this;
}

Blake2b::Param& Blake2b::Param::setLeafLength(int leafLength) {
    lazyInitBytes();
    Pack::storeLE32(static_cast<std::uint32_t>(leafLength), bytes->data() + Xoff::leaf_length);
    updateChainWords(0, 1);
    return *this;
}

Blake2b::Param& Blake2b::Param::setNodeOffset(std::int64_t nodeOffset) {
    lazyInitBytes();
    Pack::storeLE64(static_cast<std::uint64_t>(nodeOffset), bytes->data() + Xoff::node_offset);
    updateChainWords(1, 1);
    return *this;
}

Blake2b::Param& Blake2b::Param::setNodeDepth(int nodeDepth) {
    lazyInitBytes();
    (*bytes)[Xoff::node_depth] = static_cast<std::int8_t>(nodeDepth);
    updateChainWords(2, 2);
    return *this;
}

Blake2b::Param& Blake2b::Param::setInnerLength(int innerLength) {
    lazyInitBytes();
    (*bytes)[Xoff::inner_length] = static_cast<std::int8_t>(innerLength);
    updateChainWords(2, 2);
    return *this;
}

Blake2b::Param& Blake2b::Param::setKey(const ByteArray& key) {
    checkRange(static_cast<std::size_t>(Spec::block_bytes), 0, static_cast<std::int64_t>(key.size()));
    std::array<std::int8_t, Spec::block_bytes> keyBlock{};
    std::copy(key.begin(), key.end(), keyBlock.begin());
    if (key_bytes) secureWipe(key_bytes->data(), key_bytes->size());
    key_bytes = keyBlock;
    secureWipe(keyBlock.data(), keyBlock.size());
    lazyInitBytes();
    (*bytes)[Xoff::key_length] = static_cast<std::int8_t>(key.size());
    updateChainWords(0, 1);
    hasKey_ = true;
    return *this;
}

Blake2b::Param& Blake2b::Param::setSalt(const ByteArray& salt) {
    checkRange(static_cast<std::size_t>(Spec::max_salt_bytes), 0, static_cast<std::int64_t>(salt.size()));
    lazyInitBytes();
    std::fill_n(bytes->begin() + Xoff::salt, Spec::max_salt_bytes, std::int8_t{0});
    std::copy(salt.begin(), salt.end(), bytes->begin() + Xoff::salt);
    updateChainWords(4, 2);
    return *this;
}

Blake2b::Param& Blake2b::Param::setPersonal(const ByteArray& personal) {
    checkRange(static_cast<std::size_t>(Spec::max_personalization_bytes), 0, static_cast<std::int64_t>(personal.size()));
    lazyInitBytes();
    std::fill_n(bytes->begin() + Xoff::personal, Spec::max_personalization_bytes, std::int8_t{0});
    std::copy(personal.begin(), personal.end(), bytes->begin() + Xoff::personal);
    updateChainWords(6, 2);
    return *this;
}

// --- Engine -----------------------------------------------------------------------------------

Blake2b::Engine::Engine() : Engine(std::make_shared<Param>()) {}

Blake2b::Engine::Engine(ParamPtr param) : param(std::move(param)) {
    if (!this->param) throw NullReferenceError("param");
    outlen = this->param->getDigestLength();
    // Tree mode: the root and the last node of each level carry the last-node flag.
    const int depth = this->param->getDepth();
    if (depth > 1) {
        last_node = this->param->getNodeDepth() == depth - 1 ||
                    this->param->getNodeOffset() == static_cast<std::int64_t>(this->param->getFanout()) - 1;
    }
    initialize();
}

Blake2b::Engine::~Engine() {
    secureWipe(buffer.data(), buffer.size());
    core.wipe();
}

void Blake2b::Engine::initialize() {
    core.h = param->initialized_H();
    if (param->hasKey()) {
        const auto& key = *param->key_bytes;
        std::copy(key.begin(), key.end(), buffer.begin());
        buflen = Spec::block_bytes;
    }
}

void Blake2b::Engine::reset() {
    buflen = 0;
    secureWipe(buffer.data(), buffer.size());
    core.t = {0, 0};
    core.f = {0, 0};
    initialize();
}

void Blake2b::Engine::update(const ByteArray* input, int offset, int length) {
    if (input == nullptr) throw InvalidArgumentError("input buffer (b) is null");
    if (length <= 0) return;
    checkRange(*input, offset, length);
    absorb(input->data() + offset, static_cast<std::size_t>(length));
}

void Blake2b::Engine::absorb(const std::int8_t* in, std::size_t remaining) {
    while (remaining > 0) {
        if (buflen == Spec::block_bytes) {
            core.addToCounter(Spec::block_bytes);
            compress(buffer.data());
            buflen = 0;
        }
        if (buflen == 0 && remaining > Spec::block_bytes) {
            // Whole blocks straight from the caller's array, keeping at least one byte back.
            const std::size_t blocks = (remaining - 1) / Spec::block_bytes;
            core.compressBlocks(unsignedBytes(in), blocks);
            in += blocks * Spec::block_bytes;
            remaining -= blocks * Spec::block_bytes;
        }
        const std::size_t fill = std::min(static_cast<std::size_t>(Spec::block_bytes - buflen), remaining);
        std::memcpy(buffer.data() + buflen, in, fill);
        buflen += static_cast<int>(fill);
        in += fill;
        remaining -= fill;
    }
}

void Blake2b::Engine::update(std::int8_t b) {
    oneByte = b;
    absorb(&oneByte, 1);
}

void Blake2b::Engine::update(const ByteArray& input) { update(&input, 0, static_cast<int>(input.size())); }

void Blake2b::Engine::digest(ByteArray& output, int offset, int length) {
    std::fill(buffer.begin() + buflen, buffer.end(), std::int8_t{0});
    if (buflen > 0) core.addToCounter(static_cast<std::uint64_t>(buflen));
    core.f[flag::last_block] = Blake2bCore::FLAG_SET;
    core.f[flag::last_node] = last_node ? Blake2bCore::FLAG_SET : 0;
    compress(buffer.data());
    hashout(output, offset, length);
    reset();
}

ByteArray Blake2b::Engine::digest() {
    ByteArray out(static_cast<std::size_t>(outlen));
    digest(out, 0, outlen);
    return out;
}

ByteArray Blake2b::Engine::digest(const ByteArray& input) {
    update(input);
    return digest();
}

void Blake2b::Engine::hashout(ByteArray& output, int offset, int length) {
    if (length <= 0) return;
    const int written = std::min(length, Spec::max_digest_bytes);
    checkRange(output, offset, written);
    core.writeOutput(reinterpret_cast<std::uint8_t*>(output.data() + offset), written);
    // The chain value has no more than 64 bytes to give.
    if (length > written) checkIndex(static_cast<std::size_t>(Spec::max_digest_bytes), length - 1);
}

void Blake2b::Engine::compress(const std::int8_t* block) { core.compress(unsignedBytes(block)); }

// --- Digest, Mac, Tree ------------------------------------------------------------------------

Blake2b::Digest Blake2b::Digest::newInstance(int digestLength) {
    auto param = std::make_shared<Param>();
    param->setDigestLength(digestLength);
    return Digest(std::move(param));
}

Blake2b::Mac Blake2b::Mac::newInstance(const ByteArray& key) {
    auto param = std::make_shared<Param>();
    param->setKey(key);
    return Mac(std::move(param));
}

Blake2b::Mac Blake2b::Mac::newInstance(const ByteArray& key, int digestLength) {
    auto param = std::make_shared<Param>();
    param->setKey(key).setDigestLength(digestLength);
    return Mac(std::move(param));
}

Blake2b::ParamPtr Blake2b::Tree::treeParam() const {
    auto param = std::make_shared<Param>();
    param->setDepth(depth).setFanout(fanout).setLeafLength(leaf_length).setInnerLength(inner_length);
    return param;
}

Blake2b::Digest Blake2b::Tree::getNode(int depth, int offset) const {
    auto param = treeParam();
    param->setNodeDepth(depth).setNodeOffset(offset).setDigestLength(inner_length);
    return Digest::newInstance(std::move(param));
}

Blake2b::Digest Blake2b::Tree::getRoot() const {
    auto param = treeParam();
    param->setNodeDepth(depth - 1).setNodeOffset(0).setDigestLength(digest_length);
    return Digest::newInstance(std::move(param));
}

// --- Debug, Assert, LittleEndian ---------------------------------------------------------------

void Blake2b::Engine::Debug::dumpState(const Engine& engine, const std::string& mark) {
    std::printf("-- MARK == @ %s @ ===========\n", mark.c_str());
    const auto words = [](const auto& a) { return LongArray(a.begin(), a.end()); };
    dumpArray("register t", words(engine.core.t));
    dumpArray("register h", words(engine.core.h));
    dumpArray("register f", words(engine.core.f));
    dumpArray("register offset", LongArray{engine.buflen});
    std::printf("-- END MARK =================\n");
    std::fflush(stdout);
}

void Blake2b::Engine::Debug::dumpArray(const std::string& label, const LongArray& words) {
    std::printf("-- %s -- :\n{\n", label.c_str());
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::printf("    [%2d] : %016" PRIX64 "\n", static_cast<int>(i), static_cast<std::uint64_t>(words[i]));
    }
    std::printf("}\n");
    std::fflush(stdout);
}

void Blake2b::Engine::Debug::dumpBuffer(std::ostream& out, const std::optional<std::string>& label,
                                        const ByteArray& bytes, int offset, int length) {
    checkRange(bytes, offset, length);
    if (label) out << "-- " << *label << " -- :\n";
    out << "{\n    ";
    for (int i = 0; i < length; ++i) {
        const int b = u8(bytes[static_cast<std::size_t>(offset + i)]);
        out << LittleEndian::HEX_digits[b >> 4] << LittleEndian::HEX_digits[b & 15];
        if (i + 1 < length) out << ((i + 1) % 8 == 0 ? "\n    " : " ");
    }
    out << "\n}\n";
}

void Blake2b::Engine::Debug::dumpBuffer(std::ostream& out, const std::optional<std::string>& label,
                                        const ByteArray& bytes) {
    dumpBuffer(out, label, bytes, 0, static_cast<int>(bytes.size()));
}

std::string Blake2b::Engine::Assert::assertFail(const std::string& name, std::int64_t value, const char* format,
                                                std::int64_t bound) {
    // The formats carry %d; the values are passed as long long through the matching %lld.
    std::string pattern(format);
    for (std::size_t at = pattern.find("%d"); at != std::string::npos; at = pattern.find("%d", at + 4)) {
        pattern.replace(at, 2, "%lld");
    }
    char text[512];
    std::snprintf(text, sizeof text, pattern.c_str(), name.c_str(), static_cast<long long>(value),
                  static_cast<long long>(bound));
    std::cerr << "Blake2b assertion failed: " << text << std::endl;
    return text;
}

std::int32_t Blake2b::Engine::LittleEndian::readInt(const ByteArray& bytes, int offset) {
    return Pack::littleEndianToInt(bytes, offset);
}

std::int64_t Blake2b::Engine::LittleEndian::readLong(const ByteArray& bytes, int offset) {
    return Pack::littleEndianToLong(bytes, offset);
}

void Blake2b::Engine::LittleEndian::writeLong(std::int64_t value, ByteArray& bytes, int offset) {
    Pack::longToLittleEndian(value, bytes, offset);
}

void Blake2b::Engine::LittleEndian::writeInt(std::int32_t value, ByteArray& bytes, int offset) {
    Pack::intToLittleEndian(value, bytes, offset);
}

std::string Blake2b::Engine::LittleEndian::toHexStr(const ByteArray& bytes, bool upperCase) {
    const char* digits = upperCase ? HEX_digits : hex_digits;
    std::string text;
    text.reserve(2 * bytes.size());
    for (const std::int8_t b : bytes) {
        text += digits[u8(b) >> 4];
        text += digits[u8(b) & 15];
    }
    return text;
}

}  // namespace encengine
