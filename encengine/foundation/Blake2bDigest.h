// BLAKE2b (RFC 7693) in sequential mode: digests of 1 to 64 bytes, an optional key of up to
// 64 bytes, and the optional 16-byte salt and personalisation of the parameter block.
#pragma once

#include <array>
#include <optional>

#include "encengine/foundation/Blake2bCore.h"
#include "encengine/foundation/Digest.h"

namespace encengine {

class Blake2bDigest : public ExtendedDigest {
public:
    static constexpr int BLOCK_LENGTH_BYTES = Blake2bCore::BLOCK_BYTES;

    // 64-byte digest, no key.
    Blake2bDigest();
    // digestLength in bits: 160, 256, 384 or 512 only.
    explicit Blake2bDigest(int digestLength);
    // 64-byte digest keyed with up to 64 bytes; an empty key means no key (RFC 7693).
    explicit Blake2bDigest(const ByteArray& key);
    // digestLength in bytes (1..64); salt and personalization exactly 16 bytes when given; an
    // absent or empty key means no key.
    Blake2bDigest(const std::optional<ByteArray>& key, int digestLength,
                  const std::optional<ByteArray>& salt,
                  const std::optional<ByteArray>& personalization);
    Blake2bDigest(const Blake2bDigest& digest) = default;
    Blake2bDigest& operator=(const Blake2bDigest&) = default;
    ~Blake2bDigest() override;

    std::string getAlgorithmName() const override { return "Blake2b"; }
    int getDigestSize() const override { return digestLength; }
    int getByteLength() const override { return BLOCK_LENGTH_BYTES; }
    void update(std::int8_t b) override;
    // A negative len raises IndexError and changes nothing.
    void update(const ByteArray& message, int offset, int len) override;
    // Writes digestLength bytes at out[outOffset..] and resets. Without room the whole words
    // that fit are written and IndexError is raised; the digest must then be reset.
    int doFinal(ByteArray& out, int outOffset) override;
    // Back to the constructed state with the same key, salt, personalisation and length.
    void reset() override;

    // Wipes the key and forgets it: the digest starts again, unkeyed.
    void clearKey();
    // Zero-fills the salt; the running hash keeps the old salt until the next reset.
    void clearSalt();

private:
    void setKey(const ByteArray& key);
    void init();

    int digestLength = 64;
    int keyLength = 0;
    std::optional<std::array<std::uint8_t, Blake2bCore::SALT_BYTES>> salt;
    std::optional<std::array<std::uint8_t, Blake2bCore::PERSONALIZATION_BYTES>> personalization;
    std::optional<ByteArray> key;
    // The block being collected; after a keyed set-up, the zero-padded key block.
    std::array<std::uint8_t, BLOCK_LENGTH_BYTES> buffer{};
    int bufferPos = 0;
    // Chain value, counter and final flag.
    Blake2bCore core;
};

}  // namespace encengine
