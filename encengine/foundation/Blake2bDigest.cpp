/*
 * Streams bytes into a Blake2bCore through a 128-byte buffer. The constructors check the digest
 * length, salt, personalization and key, and init builds the parameter block from them to seed the
 * core. A key fills the first block on its own, zero-padded. update compresses only blocks known
 * not to be the last, so doFinal can set the last-block flag, count the buffered bytes and
 * compress the buffer as the final block. doFinal then copies out the digest and calls reset,
 * which brings back the keyed starting state for reuse.
 */
#include "encengine/foundation/Blake2bDigest.h"

#include <algorithm>
#include <cstring>

#include "encengine/foundation/Exceptions.h"

namespace encengine {

namespace {

template <std::size_t N>
std::array<std::uint8_t, N> fieldOf(const ByteArray& bytes, const char* message) {
    // Any size other than exactly N is rejected before anything is copied.
    if (bytes.size() != N) throw InvalidArgumentError(message);
    std::array<std::uint8_t, N> field;
    std::memcpy(field.data(), bytes.data(), N);
    return field;
}

}  // namespace

Blake2bDigest::Blake2bDigest() {
    init();
}

Blake2bDigest::Blake2bDigest(int digestLength) {
    if (digestLength != 160 && digestLength != 256 && digestLength != 384 && digestLength != 512) {
        throw InvalidArgumentError("Blake2b digest restricted to one of [160, 256, 384, 512]");
    }
    // This constructor takes bits, so for example 256 becomes 32 bytes; the four-argument one
    // takes bytes.
    this->digestLength = digestLength / 8;
    init();
}

Blake2bDigest::Blake2bDigest(const ByteArray& key) {
    // setKey must run before init, because init writes keyLength into the parameter block.
    setKey(key);
    init();
}

Blake2bDigest::Blake2bDigest(const std::optional<ByteArray>& key, int digestLength,
                             const std::optional<ByteArray>& salt,
                             const std::optional<ByteArray>& personalization) {
    if (digestLength < 1 || digestLength > Blake2bCore::MAX_DIGEST_BYTES) {
        throw InvalidArgumentError("Invalid digest length (required: 1 - 64)");
    }
    this->digestLength = digestLength;
    if (salt) {
        this->salt =
            fieldOf<Blake2bCore::SALT_BYTES>(*salt, "salt length must be exactly 16 bytes");
    }
    if (personalization) {
        this->personalization = fieldOf<Blake2bCore::PERSONALIZATION_BYTES>(
            *personalization, "personalization length must be exactly 16 bytes");
    }
    if (key) setKey(*key);
    init();
}

Blake2bDigest::~Blake2bDigest() {
    if (key) secureWipe(*key);
    if (salt) secureWipe(salt->data(), salt->size());
    if (personalization) secureWipe(personalization->data(), personalization->size());
    secureWipe(buffer.data(), buffer.size());
    core.wipe();
}

void Blake2bDigest::setKey(const ByteArray& key) {
    if (key.size() > static_cast<std::size_t>(Blake2bCore::MAX_KEY_BYTES)) {
        throw InvalidArgumentError("Keys > 64 are not supported");
    }
    // RFC 7693 keys with 1 to 64 bytes; an empty key is the unkeyed hash.
    if (key.empty()) return;
    this->key = key;
    keyLength = static_cast<int>(key.size());
    std::memcpy(buffer.data(), key.data(), key.size());
    // A full buffer holds the key block back. The next update compresses it as an ordinary block,
    // or doFinal hashes it alone as the final block with a counter of 128.
    bufferPos = BLOCK_LENGTH_BYTES;
}

void Blake2bDigest::init() {
    const auto block =
        Blake2bCore::parameterBlock(digestLength, keyLength, salt ? salt->data() : nullptr,
                                    personalization ? personalization->data() : nullptr);
    core.initialize(block.data());
}

void Blake2bDigest::update(std::int8_t b) {
    // A full block is compressed only once another byte arrives, so the last block always stays
    // buffered for doFinal.
    if (bufferPos == BLOCK_LENGTH_BYTES) {
        core.compressBlocks(buffer.data(), 1);
        // Zeroing keeps the unused tail of the final block as zero padding.
        buffer.fill(0);
        bufferPos = 0;
    }
    buffer[static_cast<std::size_t>(bufferPos++)] = static_cast<std::uint8_t>(b);
}

void Blake2bDigest::update(const ByteArray& message, int offset, int len) {
    // A zero length returns before the range check.
    if (len == 0) return;
    checkRange(message, offset, len);
    const std::uint8_t* in = reinterpret_cast<const std::uint8_t*>(message.data()) + offset;
    std::size_t length = static_cast<std::size_t>(len);
    if (bufferPos != 0) {
        const std::size_t remaining = static_cast<std::size_t>(BLOCK_LENGTH_BYTES - bufferPos);
        // Input that exactly fills the buffer stays there, since it may be the last block.
        if (length <= remaining) {
            std::memcpy(buffer.data() + bufferPos, in, length);
            bufferPos += len;
            return;
        }
        // Here length > remaining, so the filled block is known not to be the last one.
        std::memcpy(buffer.data() + bufferPos, in, remaining);
        core.compressBlocks(buffer.data(), 1);
        bufferPos = 0;
        buffer.fill(0);
        in += remaining;
        length -= remaining;
    }
    // Whole blocks straight from the caller's bytes, all but the last: the last block of the
    // input, full or not, waits in the buffer so that doFinal can compress it as the final one.
    const std::size_t blocks = (length - 1) / BLOCK_LENGTH_BYTES;
    core.compressBlocks(in, blocks);
    in += blocks * BLOCK_LENGTH_BYTES;
    length -= blocks * BLOCK_LENGTH_BYTES;
    std::memcpy(buffer.data(), in, length);
    bufferPos = static_cast<int>(length);
}

int Blake2bDigest::doFinal(ByteArray& out, int outOffset) {
    core.f[0] = Blake2bCore::FLAG_SET;
    // The counter must include the 0..128 buffered bytes before the final compression. For
    // example, 200 bytes give 128 + 72 = 200.
    core.addToCounter(static_cast<std::uint64_t>(bufferPos));
    core.compress(buffer.data());
    buffer.fill(0);
    std::uint8_t digest[Blake2bCore::MAX_DIGEST_BYTES];
    core.writeOutput(digest, digestLength);
    try {
        // Word by word, as far as the output has room.
        for (int i = 0; i < digestLength; i += 8) {
            const int n = std::min(8, digestLength - i);
            // The offset is widened so that outOffset + i cannot overflow int. A chunk that fails
            // leaves the earlier chunks already written to out.
            checkRange(out, static_cast<std::int64_t>(outOffset) + i, n);
            std::memcpy(out.data() + outOffset + i, digest + i, static_cast<std::size_t>(n));
        }
    } catch (const IndexError&) {
        secureWipe(digest, sizeof digest);
        throw;
    }
    secureWipe(digest, sizeof digest);
    // reset re-seeds the core through init, so the wiped registers never reach another digest.
    core.wipe();
    reset();
    return digestLength;
}

void Blake2bDigest::reset() {
    bufferPos = 0;
    buffer.fill(0);
    if (key) {
        // The key goes back to the start of the zeroed buffer, the same as in setKey.
        std::memcpy(buffer.data(), key->data(), key->size());
        bufferPos = BLOCK_LENGTH_BYTES;
    }
    init();
}

void Blake2bDigest::clearKey() {
    if (!key) return;
    secureWipe(*key);
    key.reset();
    keyLength = 0;
    secureWipe(buffer.data(), buffer.size());
    reset();
}

void Blake2bDigest::clearSalt() {
    // The zeroed salt reaches the core only when init runs next, through reset or doFinal.
    if (salt) salt->fill(0);
}

}  // namespace encengine
